// The three file names of an assembler run.
#include "assembler/filenames.h"

namespace brant {

FileNames derive_names(const std::string& argument) {
    FileNames n;
    n.source = argument;
    std::size_t point = argument.find('.');
    if (point == std::string::npos) {
        point = argument.size();
        n.source += ".RDC";
    }
    n.object = argument.substr(0, point) + ".MRS";
    n.listing = argument.substr(0, point) + ".LST";
    return n;
}

std::string upper_case(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

}  // namespace brant

// The three file names of an assembler run.
#include "assembler/filenames.h"

#include "common/ascii.h"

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
    for (char& c : s) c = static_cast<char>(to_upper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace brant

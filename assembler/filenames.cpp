// The three file names of an assembler run.
#include "assembler/filenames.h"

namespace brant {

FileNames derive_names(const std::string& argument) {
    FileNames n;
    n.source = argument;
    // Only the last component can hold the extension: a point in a directory part, as in
    // "../X", belongs to the directory.
    std::size_t slash = argument.rfind('/');
    std::size_t point = argument.find('.', slash == std::string::npos ? 0 : slash + 1);
    if (point == std::string::npos) {
        point = argument.size();
        n.source += ".RDC";
    }
    n.object = argument.substr(0, point) + ".MRS";
    n.listing = argument.substr(0, point) + ".LST";
    return n;
}

}  // namespace brant

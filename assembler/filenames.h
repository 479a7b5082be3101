// Deriving the source, object and listing file names from the command-line argument.
#pragma once

#include <string>

namespace brant {

// The longest argument taken as a source name: a DOS name of eight characters, a point and
// three more.
constexpr std::size_t kMaxArgument = 12;

struct FileNames {
    std::string source, object, listing;
};

// From the argument, already in upper case: the source name gets ".RDC" when the last
// component of the argument holds no '.'; the object and listing names are the argument up
// to the first '.' of its last component followed by ".MRS" and ".LST", so all three files
// lie in the same directory.
FileNames derive_names(const std::string& argument);

}  // namespace brant

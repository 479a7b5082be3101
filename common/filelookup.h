// Finding a named file on a file system that tells upper from lower case, as a case-blind one would.
#pragma once

#include <cstdio>
#include <string>

namespace brant {

// The path to use for `path`: the path itself when it exists; otherwise each component is
// looked up in its directory ignoring ASCII case (an exact match first, else the first match
// in byte order). Components from the first that matches nothing on are kept as given.
std::string resolve_path(const std::string& path);

// Opens an existing file for reading in binary mode, through resolve_path.
// A name that designates a directory, or nothing, gives nullptr, with errno saying why.
std::FILE* open_existing(const std::string& path);

// The file name of `path` without its directories and without its extension (from its last
// point on): "../dir/IMP.MRS" gives "IMP". The name a program goes by.
std::string base_name(const std::string& path);

// True when the file name of `path`, its last component, holds a point: "dir/mice.rdc" and
// "x.y/IMP.MRS" have an extension, "../mice" has none.
bool has_extension(const std::string& path);

// True when both paths exist and designate the same file.
bool same_file(const std::string& a, const std::string& b);

}  // namespace brant

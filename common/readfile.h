// Reading a whole file into memory, for the three programs.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace brant {

// Appends the rest of `in` to `bytes`, stopping once `bytes` holds at least `limit` bytes (it may
// then hold up to one block more). Returns false after a read error, whose errno is left set.
bool read_file(std::FILE* in, std::string& bytes, std::size_t limit = std::string::npos);

}  // namespace brant

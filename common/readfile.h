// Reading a whole file into memory, for the three programs, and reading a program file: opened
// without waiting on it, refused unless it is a regular file, and read up to a limit.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace brant {

// Appends the rest of `in` to `bytes`, stopping once `bytes` holds at least `limit` bytes (it may
// then hold up to one block more). Returns false after a read error, whose errno is left set.
bool read_file(std::FILE* in, std::string& bytes, std::size_t limit = std::string::npos);

// The most bytes a program file (a source, a load file, an object) may hold: an endless file
// (a device, a stream that never ends) stops being read there.
constexpr std::size_t kProgramFileMiB = 16;
constexpr std::size_t kProgramFileLimit = kProgramFileMiB << 20;

// Opens the program file `path` (through resolve_path) for reading, without waiting: a named
// pipe with no writer, a device or a socket is refused at once, as is a directory. On failure
// returns nullptr, with errno saying why (ENOENT when nothing has the name) and `why` the reason
// ("Is a directory", "No such file or directory", "not a regular file (a named pipe)").
std::FILE* open_program_input(const std::string& path, std::string& why);

// Reads the rest of `in` into `bytes`: a file opened by open_program_input, or a stream such as
// standard input (the name "-"), read to its end. Refuses more than kProgramFileLimit bytes.
// On failure returns false with `why` the reason to print after "NAME: " ("larger than 16 MiB",
// "cannot be read: ..."); `in` stays open either way, and after a read error its error indicator
// and errno are left set.
bool read_program_input(std::FILE* in, std::string& bytes, std::string& why);

}  // namespace brant

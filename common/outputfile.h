// Output files that replace their old version whole or not at all.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace brant {

// One output: written to a new file beside its target, renamed over the target once complete.
// The stream writes through the object, which therefore stays in place: it is neither copied
// nor moved. An output that was not committed when the object ends is discarded, so every way
// out of a run that fails leaves the target as it was.
struct OutputFile {
    std::string target;           // the file to replace, symbolic links followed
    std::string temp;             // the new file; empty when there is none
    std::FILE* stream = nullptr;  // open on `temp` until close_output
    int fd = -1;                  // the descriptor under `stream`
    int write_error = 0;          // the error number of the first failed write or close, or 0
    int slot = -1;                // its place among the files removed on a signal

    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();
};

// Finds the file that `path` designates, following symbolic links, and checks that it can be
// replaced: it must be nothing yet or a regular file that may be written. Then creates the new
// file in the target's directory, with the old file's permissions when there is one, and opens
// it with the stdio `mode`. Until it is committed or discarded, the new file is removed if the
// program is ended by SIGINT, SIGTERM, SIGHUP or SIGPIPE; SIGXFSZ is ignored from then on, so
// that a write past the file size limit fails instead of ending the program.
// Returns "" on success, or why the output cannot be written.
std::string open_output(OutputFile& f, const std::string& path, const char* mode);

// Flushes and closes the new file. Returns "" or why its contents may be incomplete.
std::string close_output(OutputFile& f);

// Closes the new file if it is open and removes it; the target stays as it was.
void discard_output(OutputFile& f);

// True when the two outputs would replace the same file.
bool same_output(const OutputFile& a, const OutputFile& b);

// Renames each closed new file over its target, in order. Signals wait meanwhile, and the
// first target's directory is locked, so that runs finishing at the same time replace the
// outputs one run after the other. Returns "" or why the rename of files[failed] failed; the
// files before it are in place, it and those after it are discarded.
std::string commit_outputs(OutputFile* const files[], std::size_t count, std::size_t& failed);

}  // namespace brant

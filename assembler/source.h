// Reading the source line by line: the file, its read-ahead block, one pushed-back character
// and the end of the source.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

namespace brant {

// Room of a line buffer: getline keeps at most 254 characters of a line and a terminator,
// and uses one byte more while it reads.
constexpr int kLineSize = 256;

// Bytes read from the source at a time.
constexpr std::size_t kBlockSize = 1 << 16;

// The source of one run, read twice (rewind_source between the passes).
struct SourceReader {
    std::FILE* file = nullptr;  // opened by the caller, which also closes it
    // Bytes read ahead of the line in hand: block[pos..len) are still to be read.
    // Left uninitialised: every byte is read into before it is used.
    std::unique_ptr<unsigned char[]> block = std::make_unique_for_overwrite<unsigned char[]>(kBlockSize);
    std::size_t pos = 0;
    std::size_t len = 0;
    int pushback = -1;      // the look-ahead character given back by getline, or -1
    bool eof = false;       // the end of the source was read (end of file or Ctrl-Z)
    bool overlong = false;  // the last line read had not ended within 254 characters
    bool colon = false;     // the last line read was ended by a colon, not by a newline or the end
    // The number of the file's own line that the last line read began on, from 1. A colon ends
    // a line but not the file's line, so the lines that getline returns can run ahead of it.
    long file_line = 0;
    long newlines = 0;  // newlines read so far in this pass, the pushed-back one excepted
    int read_error = 0;     // the error number of a failed read of the source, or 0
};

// Reads the next line into `ptr` (kLineSize bytes): a newline or a colon ends it and is
// dropped; a failed read ends the source like its end, and sets read_error; CR LF reads as a
// newline and Ctrl-Z as the end of the source. Returns the number
// of characters kept, or -1 when there is no further line (an empty line right before the end
// of the source is none). A line that has not ended within 254 characters keeps those, sets
// `overlong`, and the rest of its physical line is skipped. Sets `colon` and `file_line` for
// the line returned.
int getline(SourceReader& in, char* ptr);

// Starts the source again from its first byte, for a new pass.
void rewind_source(SourceReader& in);

// Moves the source to its end (END): the pass ends after the current line.
void skip_to_end(SourceReader& in);

}  // namespace brant

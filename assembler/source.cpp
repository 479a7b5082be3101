// The line reader: one character at a time as the format defines lines, with a fast path for
// the runs of ordinary characters between the characters that end or change a line.
#include "assembler/source.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace brant {

namespace {

constexpr int kCtrlZ = 0x1A;

// The next byte of the source, or EOF; refills the block when it is used up.
int getbyte(SourceReader& in) {
    if (in.pos == in.len) {
        in.len = std::fread(in.block.get(), 1, kBlockSize, in.file);
        in.pos = 0;
        if (in.len == 0) {
            // A failed read ends the source like its end would; the driver then stops the run.
            if (std::ferror(in.file) && in.read_error == 0) in.read_error = errno ? errno : EIO;
            return EOF;
        }
    }
    return in.block[in.pos++];
}

// Finishes reading a character just taken from the source: CR LF reads as a newline, Ctrl-Z
// as the end of the file.
int settle(SourceReader& in, int c) {
    if (c == EOF || c == kCtrlZ) {
        in.eof = true;
        return EOF;
    }
    if (c == '\r') {
        int next = getbyte(in);
        if (next == '\n') return '\n';
        if (next != EOF) --in.pos;  // left for the next read
    }
    return c;
}

// One character of the source, the pushed-back one first.
int readchar(SourceReader& in) {
    if (in.pushback >= 0) {
        int c = in.pushback;
        in.pushback = -1;
        return c;
    }
    if (in.eof) return EOF;
    return settle(in, getbyte(in));
}

// The characters that end a line or need settle(): end of file, Ctrl-Z, CR, LF and ':'.
// Everything above ':' is ordinary.
bool special(int c) {
    constexpr uint64_t kMask = (uint64_t{1} << kCtrlZ) | (uint64_t{1} << '\r') | (uint64_t{1} << '\n') |
                               (uint64_t{1} << ':');
    return c < 0 || (c <= ':' && ((kMask >> c) & 1) != 0);
}

}  // namespace

// Read as the format defines it, a line is: characters up to a newline, a colon, the end of
// the source or the 255th character; the last one read is dropped; then one character is read
// ahead and pushed back, so that an empty line right before the end is no line.
//
// The fast path gives the same result without a call per character. After the first
// character (which may be the pushed-back one), nothing is pushed back, so the rest of the line
// can be taken straight from the block: each run of ordinary characters (special() is false)
// is copied whole with memcpy, and only the character after a run goes through settle(), which
// deals with CR LF, Ctrl-Z and the end of the file. A run also stops at the end of the block,
// whose next byte then comes from getbyte()'s refill.
int getline(SourceReader& in, char* ptr) {
    in.overlong = false;
    in.colon = false;
    if (in.eof) return -1;
    in.file_line = in.newlines + 1;
    int count = 0;
    int c = readchar(in);
    ptr[count++] = static_cast<char>(c);
    if (c != '\n' && c != ':' && !in.eof) {
        while (count < kLineSize - 1) {
            const unsigned char* p = in.block.get() + in.pos;
            std::size_t room = std::min(in.len - in.pos, static_cast<std::size_t>(kLineSize - 1 - count));
            std::size_t k = 0;
            while (k < room && !special(p[k])) ++k;
            std::memcpy(ptr + count, p, k);
            count += static_cast<int>(k);
            in.pos += k;
            if (count == kLineSize - 1) {
                c = static_cast<unsigned char>(ptr[kLineSize - 2]);
                break;
            }
            // The character after the run: one that ends the line, or needs settle(), or the
            // first of the next block.
            c = settle(in, getbyte(in));
            ptr[count++] = static_cast<char>(c);
            if (c == '\n' || c == ':' || in.eof) break;
        }
    }
    // Whatever ended the line (the newline, the colon, the end, or the 255th character) is dropped.
    ptr[--count] = '\0';
    if (count == kLineSize - 2 && c != '\n' && c != ':' && !in.eof) {
        // 255 characters and no end: the line is over-long; the rest of its physical line goes.
        in.overlong = true;
        do c = readchar(in);
        while (c != '\n' && !in.eof);
    }
    if (c == '\n') ++in.newlines;
    in.colon = c == ':';
    c = readchar(in);
    if (in.eof && count == 0) return -1;
    if (!in.eof) in.pushback = c;
    return count;
}

void rewind_source(SourceReader& in) {
    std::rewind(in.file);
    in.eof = false;
    in.pushback = -1;
    in.pos = in.len = 0;
    in.newlines = 0;
}

void skip_to_end(SourceReader& in) {
    in.eof = true;
    in.pushback = -1;
}

}  // namespace brant

// Reading source lines, running the passes, and closing the run with its warnings and summary.
#include "assembler/driver.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "assembler/diagnostics.h"
#include "assembler/evaluator.h"
#include "assembler/listing.h"
#include "assembler/statement.h"

namespace brant {

namespace {

constexpr int kCtrlZ = 0x1A;

// The next byte of the source, or EOF. The source is read in blocks; getline copies runs of
// ordinary characters straight out of the block.
int getbyte(Assembler& a) {
    if (a.inpos == a.inlen) {
        a.inlen = std::fread(a.inbuf.data(), 1, a.inbuf.size(), a.source);
        a.inpos = 0;
        if (a.inlen == 0) {
            // A failed read ends the source like its end would; the driver then stops the run.
            if (std::ferror(a.source) && a.read_error == 0) a.read_error = errno ? errno : EIO;
            return EOF;
        }
    }
    return a.inbuf[a.inpos++];
}

// Finishes reading a character just taken from the source: CR LF reads as a newline, Ctrl-Z
// as the end of the file.
int settle(Assembler& a, int c) {
    if (c == EOF || c == kCtrlZ) {
        a.src_eof = true;
        return EOF;
    }
    if (c == '\r') {
        int next = getbyte(a);
        if (next == '\n') return '\n';
        if (next != EOF) --a.inpos;  // left for the next read
    }
    return c;
}

// One character of the source, the pushed-back one first.
int readchar(Assembler& a) {
    if (a.pushback >= 0) {
        int c = a.pushback;
        a.pushback = -1;
        return c;
    }
    if (a.src_eof) return EOF;
    return settle(a, getbyte(a));
}

// The characters that end a line or need settle(): end of file, Ctrl-Z, CR, LF and ':'.
// Everything above ':' is ordinary.
bool special(int c) {
    constexpr uint64_t kMask = (uint64_t{1} << kCtrlZ) | (uint64_t{1} << '\r') | (uint64_t{1} << '\n') |
                               (uint64_t{1} << ':');
    return c < 0 || (c <= ':' && ((kMask >> c) & 1) != 0);
}

void run_pass(Assembler& a) {
    a.curline = 1;
    while (!a.src_eof && a.errors < kErrorCutoff && !a.too_many) {
        if (getline(a) < 0) break;
        if (a.overlong) report(a, 0);
        assemble_line(a);
        ++a.curline;
    }
}

}  // namespace

int getline(Assembler& a) {
    a.overlong = false;
    if (a.src_eof) return -1;
    int count = 0;
    int c = readchar(a);
    a.line[count++] = static_cast<char>(c);
    if (c != '\n' && c != ':' && !a.src_eof) {
        // Nothing is pushed back now: the rest of the line comes from the block read ahead,
        // each run of ordinary characters copied whole.
        char* line = a.line;
        while (count < 255) {
            const unsigned char* p = a.inbuf.data() + a.inpos;
            std::size_t room = std::min(a.inlen - a.inpos, static_cast<std::size_t>(255 - count));
            std::size_t k = 0;
            while (k < room && !special(p[k])) ++k;
            std::memcpy(line + count, p, k);
            count += static_cast<int>(k);
            a.inpos += k;
            if (count == 255) {
                c = static_cast<unsigned char>(line[254]);
                break;
            }
            // The character after the run: one that ends the line, or needs settle(), or the
            // first of the next block.
            c = settle(a, getbyte(a));
            line[count++] = static_cast<char>(c);
            if (c == '\n' || c == ':' || a.src_eof) break;
        }
    }
    a.line[--count] = '\0';
    if (count == 254 && c != '\n' && c != ':' && !a.src_eof) {
        a.overlong = true;
        do c = readchar(a);
        while (c != '\n' && !a.src_eof);
    }
    c = readchar(a);
    if (a.src_eof && count == 0) return -1;
    if (!a.src_eof) a.pushback = c;
    return count;
}

void rewind_source(Assembler& a) {
    std::rewind(a.source);
    a.src_eof = false;
    a.pushback = -1;
    a.inpos = a.inlen = 0;
}

void assemble(Assembler& a) {
    write_header(a);
    a.progptr = 1;
    for (a.pass = 0; a.errors < kErrorCutoff && a.pass < 2; ++a.pass) {
        std::fprintf(a.console, "Pass %d\n", a.pass + 1);
        rewind_source(a);
        a.curloc = 0;
        run_pass(a);
        if (a.read_error != 0 || a.too_many) return;  // the run is refused: no end of run
    }
    if (a.errors >= kErrorCutoff) report(a, 7);
    int start = evaluate(a, "start", 0);
    a.start_assumed = start == kUndefined;
    if (a.start_assumed) {
        std::fputs("Warning: no start indicator, first instruction word assumed\n", a.console);
        start = 0;
    }
    a.program[0] = static_cast<uint16_t>(start);
    if (a.curloc == 0) std::fputs("Warning: no code was assembled - program length is zero\n", a.console);
    write_end_blocks(a);
    long lines = a.curline - 1;
    std::fprintf(a.console, "\n%ld line%sassembled : %d error%c\n", lines, lines == 1 ? " " : "s ", a.errors,
                 a.errors == 1 ? ' ' : 's');
}

std::size_t object_words(const Assembler& a) { return std::size_t(a.curloc) * 3 + 1; }

}  // namespace brant

// Reading source lines, running the passes, and closing the run with its warnings and summary.
#include "assembler/driver.h"

#include "assembler/diagnostics.h"
#include "assembler/evaluator.h"
#include "assembler/listing.h"
#include "assembler/statement.h"

namespace brant {

namespace {

constexpr int kCtrlZ = 0x1A;

// One character of the source: CR LF reads as a newline, Ctrl-Z as the end of the file.
int readchar(Assembler& a) {
    if (a.pushback >= 0) {
        int c = a.pushback;
        a.pushback = -1;
        return c;
    }
    if (a.src_eof) return EOF;
    int c = getc_unlocked(a.source);
    if (c == EOF || c == kCtrlZ) {
        a.src_eof = true;
        return EOF;
    }
    if (c == '\r') {
        int next = getc_unlocked(a.source);
        if (next == '\n') return '\n';
        if (next != EOF) ungetc(next, a.source);
    }
    return c;
}

void run_pass(Assembler& a) {
    a.curline = 1;
    while (!a.src_eof && a.errors < kErrorCutoff) {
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
    int c;
    do {
        c = readchar(a);
        a.line[count++] = static_cast<char>(c);
    } while (c != '\n' && c != ':' && !a.src_eof && count < 255);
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
}

void assemble(Assembler& a) {
    write_header(a);
    a.progptr = 1;
    for (a.pass = 0; a.errors < kErrorCutoff && a.pass < 2; ++a.pass) {
        std::fprintf(a.console, "Pass %d\n", a.pass + 1);
        rewind_source(a);
        a.curloc = 0;
        run_pass(a);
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

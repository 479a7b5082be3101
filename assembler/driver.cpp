// Running the passes over the source, each line's work, and closing the run with its warnings
// and summary.
#include "assembler/driver.h"

#include "assembler/evaluator.h"
#include "assembler/listing.h"

namespace brant {

namespace {

void run_pass(Assembler& a) {
    a.diag.curline = 1;
    while (!a.source.eof && a.diag.errors < kErrorCutoff && !a.ps.too_many) {
        if (getline(a.source, a.line) < 0) break;
        if (a.source.overlong) report(a.diag, kLineTooLong);
        assemble_line(a);
        ++a.diag.curline;
    }
}

// A colon ends a line wherever it stands, even within a comment: a habit of other dialects
// (";strategy: ..." comments, "start:" labels) then turns the rest of the file's line into a line
// of its own, and the line numbers of reports run ahead of the file's. Warns of such a colon
// when something follows it; a colon between statements is this dialect's own use.
void warn_colon(Assembler& a, const Statement& st) {
    if (st.comment) a.comment_line = a.source.file_line;
    if (!a.diag.warnings || !a.source.colon || a.source.eof) return;
    const char* where = nullptr;
    if (st.comment || a.comment_line == a.source.file_line)
        where = "in a comment";
    else if (st.scanned == 1 && !st.label.empty())
        where = "after a label";
    else
        return;
    const long next = a.diag.curline + 1;
    warn(a.diag,
         "a colon ends a line, even %s: the rest of line %ld of the file is line %ld, and later line numbers run "
         "%ld ahead of the file's",
         where, a.source.file_line, next, next - a.source.file_line);
}

}  // namespace

void assemble_line(Assembler& a) {
    Statement st = parse_line(a.line, a.ps, a.symbols, a.diag);
    if (a.ps.pass == 0) {
        if (st.opc == EQU) mark_equate(a.symbols, a.diag, st.wasloc);
        if (st.opc == END) skip_to_end(a.source);
        return;
    }
    warn_line(st, a.symbols, a.diag);
    if (is_instruction(st.opc)) {
        place_operands(st);
        check_operands(st, a.diag);
    } else if (st.opc == EQU) {
        give_equate(a.symbols, a.diag.curline, st.values[0]);
    } else if (st.opc == END) {
        skip_to_end(a.source);
    }
    warn_colon(a, st);
    // A line that drew error 8 or 9 keeps its fields in the listing, but stores no record.
    list_line(a.listline, a.diag.curline, st, a.line);
    std::fwrite(a.listline.data(), 1, a.listline.size(), a.listing);
    if (st.stored) append(a.image, encode(st));
}

void assemble(Assembler& a) {
    write_header(a.listing);
    a.image.program.assign(1, 0);  // the start word; the second pass appends the records
    a.image.progptr = 1;
    for (a.ps.pass = 0; a.diag.errors < kErrorCutoff && a.ps.pass < 2; ++a.ps.pass) {
        std::fprintf(a.diag.console, "Pass %d\n", a.ps.pass + 1);
        rewind_source(a.source);
        a.ps.curloc = 0;
        run_pass(a);
        if (a.source.read_error != 0 || a.ps.too_many) return;  // the run is refused: no end of run
    }
    if (a.diag.errors >= kErrorCutoff) report(a.diag, kTooManyErrors);
    int start = evaluate(a.symbols, "start", 0);
    a.start_assumed = start == kUndefined;
    if (a.start_assumed) {
        std::fputs("Warning: no start indicator, first instruction word assumed\n", a.diag.console);
        start = 0;
    }
    a.image.program[0] = static_cast<uint16_t>(start);
    pad(a.image, object_words(a.ps.curloc));
    if (a.ps.curloc == 0)
        std::fputs("Warning: no code was assembled - program length is zero\n", a.diag.console);
    write_end_blocks(a.listing, a.ps.curloc, a.image.program[0], a.start_assumed, a.symbols);
    long lines = a.diag.curline - 1;
    std::fprintf(a.diag.console, "\n%ld line%sassembled : %d error%c\n", lines, lines == 1 ? " " : "s ",
                 a.diag.errors, a.diag.errors == 1 ? ' ' : 's');
}

}  // namespace brant

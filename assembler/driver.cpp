// Running the passes over the source, each line's work, and closing the run with its warnings
// and summary.
#include "assembler/driver.h"

#include <string>
#include <string_view>

#include "assembler/evaluator.h"
#include "assembler/listing.h"

namespace brant {

namespace {

// Under -w, after a line that drew an error while colons have put the line numbers ahead of the
// file's: names the file's own line, so that the error can be found.
void name_file_line(const Assembler& a) {
    const long ahead = a.diag.curline - a.source.file_line;
    if (ahead == 0 || a.explained) return;
    warn(a.diag,
         "this is line %ld of the file: a colon ends a line, even in a comment or after a label, and the colons "
         "before put the line numbers %ld ahead",
         a.source.file_line, ahead);
}

void run_pass(Assembler& a) {
    a.diag.curline = 1;
    a.cut = ColonCut::none;
    a.comment_line = 0;
    while (!a.source.eof && a.diag.errors < kErrorCutoff && !a.ps.too_many) {
        if (getline(a.source, a.line) < 0) break;
        const int before = a.diag.errors;
        a.explained = false;
        if (a.source.overlong) report(a.diag, kLineTooLong);
        assemble_line(a);
        if (a.diag.warnings && a.diag.errors != before) name_file_line(a);
        ++a.diag.curline;
    }
}

// The line without the blanks around it.
std::string trimmed(const char* line) {
    std::string_view text(line);
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

// A colon ends a line wherever it stands, even in a comment. Where other dialects read on, it
// cuts the file's line in two, and the rest is a line of its own. That matters when the rest of
// a comment holds words, which are then assembled, and when the rest after a label alone draws
// an error, whose line number is not the file's. A comment's rest that is a comment again
// (";strategy:; ...") and an instruction or EQU after "start:" assemble as they read, and draw
// nothing. Second pass; `errors` tells whether the line drew one.
void warn_colon(Assembler& a, const Statement& st, bool errors) {
    const bool rest = a.cut != ColonCut::none && a.cut_line == a.source.file_line;
    if (rest && a.cut == ColonCut::in_comment && st.scanned > 0) {
        warn(a.diag,
             "\"%s\" is read as a line of its own: a colon ends a line, even in a comment, and cut line %ld of the "
             "file before it",
             trimmed(a.line).c_str(), a.source.file_line);
        a.explained = true;
    } else if (rest && a.cut == ColonCut::after_label && errors) {
        warn(a.diag,
             "this is the rest of line %ld of the file, after the label \"%s\": a colon ends a line, even after a "
             "label",
             a.source.file_line, a.cut_label.c_str());
        a.explained = true;
    }
    // How this line ended, for the next.
    if (st.comment) a.comment_line = a.source.file_line;
    a.cut = ColonCut::none;
    if (!a.source.colon) return;
    a.cut_line = a.source.file_line;
    if (st.comment || a.comment_line == a.source.file_line) {
        a.cut = ColonCut::in_comment;
    } else if (st.scanned == 1 && !st.label.empty()) {
        a.cut = ColonCut::after_label;
        a.cut_label = std::string(st.label);
    }
}

}  // namespace

void assemble_line(Assembler& a) {
    const int before = a.diag.errors;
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
    if (a.diag.warnings) warn_colon(a, st, a.diag.errors != before);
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
        run_warning(a.diag, "Warning: no start indicator, first instruction word assumed");
        start = 0;
    }
    a.image.program[0] = static_cast<uint16_t>(start);
    pad(a.image, object_words(a.ps.curloc));
    if (a.ps.curloc == 0)
        run_warning(a.diag, "Warning: no code was assembled - program length is zero");
    write_end_blocks(a.listing, a.ps.curloc, a.image.program[0], a.start_assumed, a.symbols);
    long lines = a.diag.curline - 1;
    std::fprintf(a.diag.console, "\n%ld line%sassembled : %d error%c\n", lines, lines == 1 ? " " : "s ",
                 a.diag.errors, a.diag.errors == 1 ? ' ' : 's');
}

}  // namespace brant

// The assembler's run over an open source: the two passes, each line's work, and the end of
// the run.
#pragma once

#include <cstdio>
#include <string>

#include "assembler/diagnostics.h"
#include "assembler/image.h"
#include "assembler/source.h"
#include "assembler/statement.h"
#include "assembler/symbols.h"

namespace brant {

// A colon that ended a line where other dialects read on: in a comment, or right after a label
// alone.
enum class ColonCut { none, in_comment, after_label };

// One run of the assembler: the state of each phase, and what the driver keeps itself. The
// caller opens the files and fills in diag.ipfile, diag.console, source.file and listing.
struct Assembler {
    Diagnostics diag;              // console, source name, line number and error count
    SourceReader source;           // the source, read once in each pass
    std::FILE* listing = nullptr;  // the assembly listing, written in the second pass and at the end
    SymbolTable symbols;           // labels and equates: defined in the first pass, valued in the second
    PassState ps;                  // pass, location counter and the mode carried between words
    Image image;                   // start word and the stored records
    char line[kLineSize] = {};     // text of the current source line
    bool start_assumed = false;    // no symbol named start: the start word is 0
    std::string listline;          // the listing line being built (kept to reuse its room)
    // What the colons did, for the warnings: a colon ends a line but not the file's line.
    long comment_line = 0;                // the file's line on which the last comment began, or 0
    ColonCut cut = ColonCut::none;        // where a colon ended the last line, if it matters
    long cut_line = 0;                    // the file's line that colon stands on
    std::string cut_label;                // the label before it, for ColonCut::after_label
    bool explained = false;               // a warning on the current line already names its file line
};

// Statement assembly of the line in a.line, in the pass a.ps.pass: the word scan, then the
// end of the line (equates, END, and in the second pass the listing line and the record).
// With warnings on, the second pass also warns of a line that a colon in a comment or after a
// label cut from the file's line, where that changes what is assembled.
void assemble_line(Assembler& a);

// Writes the listing header, runs the passes and the end of the run up to the closing line.
// The object image is then a.image.program, of object_words(a) words. A read error on the
// source (a.source.read_error) or more than kMaxInstructions instructions (a.ps.too_many) stop
// the run where they are met, before the end of the run; nothing of it is then to be kept.
void assemble(Assembler& a);

// Number of words of the object image to write.
inline std::size_t object_words(const Assembler& a) { return object_words(a.ps.curloc); }

}  // namespace brant

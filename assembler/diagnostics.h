// Error reports: the numbered messages, the report line and the count of a run; and the
// warnings a user can ask for, which are neither counted nor change what is assembled.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace brant {

// The error numbers, as reports print them. Each has its message in `errormsg`.
enum Error : int {
    kLineTooLong = 0,        // a source line had not ended within 254 characters
    kInvalidOpcode = 1,      // an indented word that evaluates to nothing, before any opcode
    kBadExpression = 2,      // an operand that evaluates to nothing, after an opcode or directive
    kBadMode = 3,            // a word that begins with a character of no addressing mode
    kDoubleDefinition = 4,   // a label word that evaluates already
    kStartMissing = 5,       // never reported: a missing start label is a warning
    kOutOfSpace = 6,         // a label for a full symbol table
    kTooManyErrors = 7,      // the cut-off was reached
    kTooFewOperands = 8,
    kImmediateRefused = 9,   // an immediate operand where the instruction takes none
    kGarbledLine = 10,       // a second opcode word, or a third operand
    kEquateWithoutLabel = 11,
    kNoPromises = 12,        // never reported
    kErrorCount
};

// The message of each error, indexed by its number.
extern const std::array<const char*, kErrorCount> errormsg;

// Reading stops once this many errors have been reported.
constexpr int kErrorCutoff = 16;

// One error or warning of a run, as the console shows it.
struct Report {
    bool error = false;  // an error, counted; else a warning, which changes nothing
    std::string text;    // its lines, each ending in a newline: the report, then any note on it
};

// Where reports go and what they count. One per run; every phase that reports is handed it.
struct Diagnostics {
    std::FILE* console = stdout;  // reports, notes, pass lines and warnings
    std::string ipfile;           // source name as reports show it
    long curline = 0;             // the line that reports name: the number of the line in its pass, from 1
    int errors = 0;               // reports so far in the whole run, both passes; never lowered
    bool warnings = false;        // the user asked for warnings about code that assembles into something else
    std::vector<Report>* kept = nullptr;  // when set, every error and warning is also kept here
};

// Prints error `n` on the console for the current line and counts it. What the report does to
// the line is the caller's business: statement assembly cancels the line's opcode.
void report(Diagnostics& d, Error n);

// Prints a line that belongs to the last report (`"word" not evaluated.`), from `format` as printf
// makes it, without its newline.
void note(Diagnostics& d, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Prints a warning of the whole run, which no -w asks for ("Warning: no start indicator ..."):
// `text` and a newline.
void run_warning(Diagnostics& d, const char* text);

// When warnings are on, prints "Warning in <source> line <n> : <message>" for the current line,
// the message made from `format` as printf makes it. A warning is not counted and changes
// nothing else: not the line, not the object, not the listing, not the exit status.
void warn(const Diagnostics& d, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace brant

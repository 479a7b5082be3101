// What the assembler of the hills' dialect tells of a program: its errors and warnings, each
// with the line it is about, in this project's words, gathered as the reference MARS gathers them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brant::dialect {

enum class Severity { error, warning };

// A word of the source as a report shows it, between double quotes.
std::string quoted(std::string_view word);

struct Report {
    Severity severity = Severity::error;
    long line = 0;  // the file's line (the first of a line continued with `\`); 0: the whole program
    std::string text;
};

// Each kind of fault the assembler finds. The same kind on the same line is told once.
enum class Fault {
    label_without_equate,   // EQU with no label before it (warning)
    line_too_long,          // a line grew past kMaxLineText
    bad_append,             // & with no FOR counter after it
    too_many_labels,        // more than kMaxLabelsPerLine labels before one instruction
    rof_without_for,        // ROF with no FOR open
    for_without_rof,        // FOR still open at the end of the source (warning)
    not_in_88,              // what the '88 subset does not take
    no_instructions,        // a program with no instruction (warning)
    labels_discarded,       // labels at the end with no instruction after them (warning)
    bad_token,              // a token where a line's label or opcode should stand
    undefined_symbol,       // a name that is not a label, an equate or a register
    syntax,                 // an instruction that ends where an operand should stand
    too_long,               // more instructions than MAXLENGTH
    expected,               // an opcode, a modifier or an operand that is missing
    recursive,              // an equate met again inside its own expansion
    bad_expression,         // an expression that does not evaluate
    divide_by_zero,         // a division or remainder by zero
    overflow,               // a value that wrapped (warning)
    no_assert,              // no ;assert in the program (warning)
    start_outside,          // the start is not one of the program's instructions (warning)
    end_ignored,            // END's operand where ORG already gave the start (warning)
    bad_assert,             // an ;assert whose expression does not evaluate (warning)
    too_many_instructions,  // more instructions than kMaxInstructions
    extra_token,            // a word after ;trace, ;break or ;debug that means nothing (warning)
    misplaced,              // a token where it cannot stand
    not_88_operands,        // modes that an '88 instruction does not take
    missing_operand,        // an instruction that needs two operands and has one
    redefined,              // a label defined again: its line is dropped (warning)
    assertion_failed,       // an ;assert that is false
    curline_as_label,       // CURLINE where a label should stand
    expansion_too_long,     // FOR and EQU expansions past kMaxExpansionSteps
    too_many_reports,       // as many faults as kMaxReportedLines: the assembly stops
};

// The reports of one assembly, as they are made.
struct Reports {
    std::vector<Report> list;
    int errors = 0;
    bool stopped = false;  // as many faults on lines as kMaxReportedLines: nothing more is read

    // Tells `fault` on `line` (0: the whole program) with `text`, unless the same kind was told
    // on that line already.
    void add(Fault fault, long line, std::string text);

  private:
    struct Told {
        long line;
        Fault fault;
    };
    std::vector<Told> told_;
};

// Whether a fault of this kind is a warning, which leaves the program assembled.
bool is_warning(Fault fault);

// Distinct faults on lines after which the assembly stops, as the reference MARS stops.
constexpr int kMaxReportedLines = 9;

}  // namespace brant::dialect

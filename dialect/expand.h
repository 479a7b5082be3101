// The second phase of the hills' dialect: the lines expanded into instructions. FOR blocks are
// repeated, equates substituted as text, labels defined and, where already known, replaced by
// their distance; `;assert` is judged and the trace switches followed.
#pragma once

#include <string>
#include <vector>

#include "dialect/expression.h"
#include "dialect/report.h"
#include "dialect/settings.h"
#include "dialect/source.h"
#include "dialect/symbols.h"

namespace brant::dialect {

// Bounds of the expansion, each an error when reached (the reference MARS has the first three).
constexpr std::size_t kMaxLineText = 8000;        // bytes of one expanded line or operand
constexpr std::size_t kMaxLabelsPerLine = 7;      // labels before one instruction
constexpr long kMaxInstructions = 1000;           // instructions of a program, whatever MAXLENGTH
constexpr long kMaxExpansionSteps = 2000000;      // tokens read while expanding and encoding
constexpr int kMaxNesting = 200;                  // equates inside equates and FORs inside FORs

// One line as the expansion leaves it: an opcode, then its operands as text.
struct ExpandedLine {
    std::string text;
    long line = 0;        // the source line it came from
    bool traced = false;  // under ;trace, or the instruction after ;break
};

// Where the expansion reads: a line of the source, or of an equate being substituted.
struct Cursor {
    const std::vector<SourceLine>* lines = nullptr;
    std::size_t at = 0;
    bool valid() const { return lines && at < lines->size(); }
    bool has_next() const { return lines && at + 1 < lines->size(); }
    const SourceLine& current() const { return (*lines)[at]; }
};

// The state of the two phases after the source is read: the names, the registers, the
// reports, and the count of work done.
struct Context {
    const Settings& settings;
    Reports& reports;
    Symbols symbols;
    Registers registers{};
    long steps = 0;  // tokens read so far, against kMaxExpansionSteps

    // Counts one token; false once the work is over its bound (told once) or the assembly stopped.
    bool spend();
};

// The expansion's own state.
struct Expansion {
    Cursor cursor;
    std::vector<std::string> pending;  // labels read, waiting for their instruction
    std::vector<ExpandedLine> out;
    long line = 0;      // instructions so far: CURLINE, and the value of a label defined now
    int skipping = 0;   // depth of FOR blocks with a count of 0 or less, read as comments
    bool going = true;  // false after END, or when the expansion cannot go on
    bool asserted = false;
    int nesting = 0;
    enum class Trace { off, on, break_next, break_taken } trace = Trace::off;
    bool debug = true;  // false after `;debug off`: ;trace and ;break are ignored
};

// Adds the predefined constants for `ctx.settings`.
void add_predefined(Context& ctx);

// Expands the source's lines into x.out.
void expand(const Source& source, Context& ctx, Expansion& x);

// Whether the opcode number stands for an instruction, and the pseudo-opcodes' numbers.
constexpr int kOrg = 100, kEnd = 101, kPin = 102;
// The opcode (0..18, as brant::Instruction numbers them) or pseudo-opcode named by `upper`, or -1.
int opcode_named(const std::string& upper);

}  // namespace brant::dialect

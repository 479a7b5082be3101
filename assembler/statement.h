// Statement assembly: one source line taken apart into its label, opcode and operands, and
// the checks, placement and encoding of an instruction.
#pragma once

#include <cstdint>
#include <string_view>

#include "assembler/diagnostics.h"
#include "assembler/image.h"
#include "assembler/symbols.h"
#include "common/opcodes.h"

namespace brant {

// What statement assembly carries from line to line within a run.
struct PassState {
    int pass = 0;         // 0 for the first pass, 1 for the second
    uint16_t curloc = 0;  // location counter: instructions counted so far in this pass
    // The addressing mode of the last word that set one. A word whose first character is no
    // mode character, letter, digit, '+', '-' or '!' keeps it, from an earlier word of the
    // line, from an earlier line, or, on the first lines of the second pass, from the end of
    // the first pass. So it is never reset; the golden files rely on it.
    uint16_t mode = 0;
    bool too_many = false;  // the source holds more than kMaxInstructions instructions: the run stops
};

// One line as the word scan leaves it.
struct Statement {
    uint16_t wasloc = 0;  // location of the line: the location counter before it
    // The instruction or directive in force (DAT..SPL, END, EQU), or NO_OPCODE: none was
    // written, or a report on the line cancelled it and no later word brought one back.
    int opc = NO_OPCODE;
    unsigned curop = 0;       // operands stored, 0..2; the first is A, the second B
    uint16_t modes[2] = {};   // addressing modes of the A and the B operand
    uint16_t values[2] = {};  // their values; both slots are cleared after any report on the line
    bool stored = false;      // an instruction that check_operands let through: its record is appended
    bool reported = false;    // the word scan reported an error on the line
    bool comment = false;     // the scan ended at a comment (a word that begins with ';')
    unsigned scanned = 0;     // words scanned, the comment's excepted
    // Second pass, as written in the line (mode character included): the label, and the word
    // of each stored operand. They point into the line's text.
    std::string_view label;
    std::string_view words[2];
};

// The word scan of one line (at most 254 characters). First pass: counts instructions in
// curloc and defines labels. Second pass: evaluates the operands. Reports errors 1, 2, 3, 4,
// 6 and 10 as it meets them. With warnings on, the second pass also warns of an opcode written
// with a modifier (error 1 or a label already says that it is none).
Statement parse_line(const char* line, PassState& ps, SymbolTable& t, Diagnostics& d);

// Second pass, after the word scan of a line that drew no report: warns about what the line
// writes but does not assemble. Operands with no opcode to take them, the second operand that
// DAT and SPL drop, and an END operand that names another start than the program gets.
void warn_line(const Statement& st, const SymbolTable& t, const Diagnostics& d);

// Puts the operands of an instruction where its record holds them: the single operand of DAT
// and SPL moves from A to B, and A becomes #0. A second operand of DAT or SPL is lost.
void place_operands(Statement& st);

// Checks the operand count (error 8) and, unless that failed, the immediate modes (error 9)
// of a placed instruction; sets `stored` when neither is reported.
void check_operands(Statement& st, Diagnostics& d);

// The record of a placed instruction.
Record encode(const Statement& st);

}  // namespace brant

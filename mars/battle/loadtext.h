// Reading load files: resolved Redcode, one instruction a line, as brantd -l writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/instruction.h"
#include "common/objectfile.h"
#include "mars/engine/ruleset.h"

namespace brant {

// A load file read: what an object file would hold, and each instruction as it was written.
struct LoadText {
    uint16_t start = 0;                     // ORG's offset, as an object's start word holds it
    std::vector<Instruction> instructions;  // one per line, its modifier as written: the '88 rules run these
    std::vector<Record> records;            // record_of each: the '86 rules run these, as an object's
};

// Why a load file was refused: the line, counted from 1, and the reason.
struct LoadTextError {
    std::size_t line = 0;
    std::string reason;
};

// Reads the load file `text`. It holds comments (from ';' to the end of the line: ";redcode" and
// ";name" lines among them), blank lines, at most one ORG with the start's offset, instructions
// such as "MOV.I $0, $1" (opcode, modifier, then each operand as its mode character and a value
// from -32768 to 32767; blanks are allowed between all of these, letters in either case), and
// END, after which nothing is read. Under rules that run instructions (the '88 rules) every
// modifier reads as written; under rules that run records as they stand (the '86 rules, whose
// `instruction_to_cell` is nullptr), an instruction's modifier must be the one to_instruction
// gives its record, as brantd -l writes it. An opcode or a mode
// that the simulator does not run (SLT, or those of later standards) is refused. On failure
// returns false with the first fault in `error`; `out` is then left as it was. The number of
// instructions and the start are the loader's to check, as for an object.
bool read_load_text(std::string_view text, const RuleSet& rules, LoadText& out, LoadTextError& error);

}  // namespace brant

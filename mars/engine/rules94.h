// The ICWS'94 rules as the reference simulator runs them, with P-space: nineteen opcodes, seven
// modifiers, eight modes, operands evaluated into registers, and LDP and STP on each program's
// P-space (mars/engine/pspace.h). The loop that runs them is compiled in mars/engine/loop94.cpp
// (from mars/engine/rules94_loop.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/instruction.h"
#include "mars/engine/core.h"
#include "mars/engine/observer.h"
#include "mars/engine/ruleset.h"
#include "mars/engine/simulator.h"

namespace brant {

// The most tasks one program may have under these rules unless -p gives another limit.
constexpr uint32_t kTaskLimit94 = 8000;

// A cell's instruction under these rules as one number: the B mode in bits 0..2, the A mode in
// bits 3..5, the modifier in bits 6..8 and the opcode (0..18, MarsOpcode) from bit 9 on. Bits 6
// and up, opcode * 8 + modifier, pick the case of the loop's switch. (The '88 rules' cells,
// mars/engine/core.h, have two bits of mode and ten opcodes.)
constexpr uint16_t cell_code94(int opcode, int modifier, int amode, int bmode) {
    return static_cast<uint16_t>((opcode << 9) | (modifier << 6) | (amode << 3) | bmode);
}
constexpr int code94_opcode(uint16_t code) { return code >> 9; }
constexpr int code94_modifier(uint16_t code) { return (code >> 6) & 7; }
constexpr int code94_amode(uint16_t code) { return (code >> 3) & 7; }
constexpr int code94_bmode(uint16_t code) { return code & 7; }
constexpr unsigned code94_opmod(uint16_t code) { return code >> 6; }
// The opcode of a cell that holds a record no instruction stands for, and the first code that
// no instruction has: running a cell of this code or above ends the task.
constexpr int kIllegalOpcode94 = kMarsOpcodeCount;
constexpr uint16_t kIllegalCode94 = cell_code94(kIllegalOpcode94, 0, 0, 0);

// The cell that fills the core before programs are loaded: DAT.F $0, $0.
constexpr Cell kEmptyCell94{0, 0, cell_code94(DAT, static_cast<int>(Modifier::F), DIRECT, DIRECT), 0};

// A full instruction (opcode 0..18, modes 0..7) as a cell of a core of `coresize` cells; one with
// a field out of range as a cell that ends the task, so that no code is above kIllegalCode94.
Cell to_cell94(const Instruction& in, uint32_t coresize);

// An object record as a cell: its instruction, or a cell that ends the task when it runs, with
// the record's bytes in `raw` as under the '88 rules.
Cell record_cell94(const Record& r, uint32_t coresize);

// A cell's instruction back, its values as core addresses; false for a cell that holds none.
bool cell_instruction94(const Cell& c, Instruction& out);

// Whether running a cell of this code can end the task that runs it: a DAT, a DIV or a MOD
// (whose divisor may be zero), and a cell that holds no instruction.
constexpr bool ends_task94(uint16_t code) {
    const int op = code94_opcode(code);
    return code >= kIllegalCode94 || op == DAT || op == DIV || op == MOD || code94_modifier(code) >= kModifierCount;
}

// Whether an instruction runs the same under the '88 rules' loop (mars/engine/simulator.h): one
// of the ten opcodes of an object record, with two of its four modes. A battle whose programs
// are made only of such instructions runs under kRules88's cells and rounds, its fastest loop,
// and no cell of another kind can appear (a move copies a cell that is already in the core);
// without LDP and STP no program sees its P-space.
constexpr bool runs_under_rules88(const Instruction& in) {
    return in.opcode < kInstructionCount && in.amode < kModeCount && in.bmode < kModeCount;
}

// Runs the next task of `program` (which must have one) under these rules.
void step94(Mars& m, std::size_t program);

// Runs one round under these rules, `first` moving first, with the P-space in `m.pspace`, and
// writes the round's result into each program's cell 0 (end_pspace_round). A Mars whose P-space
// was not readied for its number of programs gets fresh spaces of the default size first.
RoundEnd run_round94(Mars& m, std::size_t first, uint64_t cycles);

// The same round, reporting every step to `obs`.
RoundEnd run_round94(Mars& m, std::size_t first, uint64_t cycles, RoundObserver& obs);

// The '94 rules as one value, for a battle to pick.
extern const RuleSet kRules94;

}  // namespace brant

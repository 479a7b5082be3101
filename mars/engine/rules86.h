// The ICWS'86 rules: records run as they stand, both operands read before any decrement, SPL's
// new task at the front of the queue, at most 64 tasks unless -p gives another limit. The loop
// that runs them is compiled in mars/engine/loop.cpp (from mars/engine/rules86_loop.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/instruction.h"
#include "common/opcodes.h"
#include "mars/engine/core.h"
#include "mars/engine/observer.h"
#include "mars/engine/ruleset.h"
#include "mars/engine/simulator.h"

namespace brant {

// The most tasks one program may have under these rules, unless -p gives another limit.
constexpr uint32_t kTaskLimit86 = 64;

// The cell that fills the core before programs are loaded: the zero record, DAT #0, #0.
constexpr Cell kEmptyCell86{0, 0, cell_code(DAT, 0, IMMEDIATE, IMMEDIATE), 0};

// An object record as these rules run it: opcode, modes and values as the record holds them
// (DAT's and SPL's operand in B, JMP's in A), with no modifier. A record that stands for no
// instruction becomes the same cell as under the '88 rules, which ends the task that runs it.
Cell rules86_cell(const Record& r, uint32_t coresize);

// Whether running a cell of this code ends the task that runs it under these rules: a DAT, and a
// cell that holds no instruction.
constexpr bool ends_task86(uint16_t code) { return code >= kIllegalCode || code_opcode(code) == DAT; }

// Runs the next task of `program` (which must have one) under these rules.
void step86(Mars& m, std::size_t program);

// Runs one round under these rules; turns, deaths and the cycle limit are counted by run_turns.
RoundEnd run_round86(Mars& m, std::size_t first, uint64_t cycles);

// The same round, reporting every step to `obs`.
RoundEnd run_round86(Mars& m, std::size_t first, uint64_t cycles, RoundObserver& obs);

// The '86 rules as one value, for a battle to pick.
extern const RuleSet kRules86;

}  // namespace brant

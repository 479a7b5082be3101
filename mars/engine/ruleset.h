// A set of rules as one value: everything that differs between the ICWS'94, '88 and '86 rules, so
// that a battle picks one value and nothing else asks which rules run. Another set of rules is one
// new value in a file of its own (see ARCHITECTURE.md, "How to change it").
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/instruction.h"
#include "mars/engine/core.h"
#include "mars/engine/observer.h"
#include "mars/engine/simulator.h"

namespace brant {

struct RuleSet {
    // The name --rules and the API take for these rules ("94", "88", "86"), which the trace's header shows.
    const char* name;
    // What fills the core before programs are loaded.
    Cell empty_cell;
    // An object record as a cell of a core of `coresize` cells.
    Cell (*record_to_cell)(const Record& record, uint32_t coresize);
    // An instruction as a load file writes it, its modifier included, as a cell; nullptr for rules
    // that run records as they stand, which run the instruction's record (and whose load files
    // may carry only the modifier that record implies).
    Cell (*instruction_to_cell)(const Instruction& in, uint32_t coresize);
    // One round of programs already placed, `first` moving first (see run_round in
    // mars/engine/simulator.h), and the same reporting every step to an observer.
    RoundEnd (*round)(Mars& m, std::size_t first, uint64_t cycles);
    RoundEnd (*observed_round)(Mars& m, std::size_t first, uint64_t cycles, RoundObserver& obs);
    // Runs the next task of one program (which must have one); for tests and tools.
    void (*step)(Mars& m, std::size_t program);
    // Whether a cell's text shows its modifier ("MOV.I" rather than "MOV").
    bool modifiers_shown;
    // The most tasks of one program when -p is not given.
    uint32_t default_task_limit;
    // The name a shard's battle line gives these rules ("--rules NAME"), or nullptr for the
    // default rules, whose line names none.
    const char* shard_name;
    // Whether running a cell of this code ends the task that runs it (and nothing else does).
    bool (*ends_task)(uint16_t code);
};

}  // namespace brant

// The ICWS'88 rules (-8), which the default '94 rules hand programs of '88 instructions alone: cells
// of full instructions with their modifiers, the empty core of DAT.F $0, $0, and the rounds of
// mars/engine/simulator.h.
#pragma once

#include "mars/engine/ruleset.h"

namespace brant {

// The most tasks one program may have under these rules unless -p gives another limit.
constexpr uint32_t kTaskLimit88 = 8000;

// Whether running a cell of this code ends the task that runs it under these rules: a DAT, and a
// cell that holds no instruction (see instance_code in mars/engine/execute.h: a modifier beyond
// the seven is none). The plain round's look for a cell that ends a task reads it, through a table
// of the codes made from it.
constexpr bool ends_task88(uint16_t code) {
    return code >= kIllegalCode || code_opcode(code) == DAT || code_modifier(code) >= kModifierCount;
}

// Whether running a cell of this code can change an A field, or a whole cell and with it a code,
// under these rules: MOV, ADD, SUB and DJN with a modifier that writes A (.A .BA .F .X .I; a
// predecrement writes B only). Where no cell that runs can, the A fields and codes stay as they
// are, and so do the targets of the jumps whose A operand is direct or immediate.
constexpr bool writes_a_or_code88(uint16_t code) {
    if (ends_task88(code)) return false;
    const int op = code_opcode(code);
    const Modifier mod = static_cast<Modifier>(code_modifier(code));
    return (op == MOV || op == ADD || op == SUB || op == DJN) && mod != Modifier::B && mod != Modifier::AB;
}

// The '88 rules as one value, for a battle to pick.
extern const RuleSet kRules88;

}  // namespace brant

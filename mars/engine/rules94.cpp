// The '94 rules as one value: their cells, their rounds and what ends a task.
#include "mars/engine/rules94.h"

namespace brant {

Cell to_cell94(const Instruction& in, uint32_t coresize) {
    Cell c;
    c.a = static_cast<uint16_t>(core_value(in.a, coresize));
    c.b = static_cast<uint16_t>(core_value(in.b, coresize));
    // These checks must come before the packing, since cell_code94 masks nothing: a B mode of 8
    // would set bit 3 and read back as A mode 1.
    const bool runs = in.opcode < kMarsOpcodeCount && static_cast<int>(in.modifier) < kModifierCount &&
                      in.amode < kMarsModeCount && in.bmode < kMarsModeCount;
    c.code = runs ? cell_code94(in.opcode, static_cast<int>(in.modifier), in.amode, in.bmode) : kIllegalCode94;
    return c;
}

Cell record_cell94(const Record& r, uint32_t coresize) {
    Instruction in;
    if (to_instruction(r, in) == RecordFault::none) return to_cell94(in, coresize);
    Cell c = record_cell(r, coresize);
    // record_cell packs its code in the '88 layout, whose bits mean other fields here, so it is
    // replaced; the values and raw bytes stay.
    c.code = kIllegalCode94;
    return c;
}

bool cell_instruction94(const Cell& c, Instruction& out) {
    // ends_task94 also holds for DAT, DIV and MOD, which are real instructions, so the second test
    // lets them through; on false, `out` is left untouched.
    if (ends_task94(c.code) && (c.code >= kIllegalCode94 || code94_modifier(c.code) >= kModifierCount)) return false;
    out.opcode = static_cast<uint8_t>(code94_opcode(c.code));
    out.modifier = static_cast<Modifier>(code94_modifier(c.code));
    out.amode = static_cast<uint8_t>(code94_amode(c.code));
    out.bmode = static_cast<uint8_t>(code94_bmode(c.code));
    out.a = static_cast<int16_t>(c.a);
    out.b = static_cast<int16_t>(c.b);
    return true;
}

// run_round94 fills both round members: each member's pointer type selects the overload, without
// or with an observer.
const RuleSet kRules94{
    .name = "94",
    .empty_cell = kEmptyCell94,
    .record_to_cell = record_cell94,
    .instruction_to_cell = to_cell94,
    .round = run_round94,
    .observed_round = run_round94,
    .step = step94,
    .modifiers_shown = true,
    .default_task_limit = kTaskLimit94,
    .shard_name = nullptr,
    .ends_task = ends_task94,
};

}  // namespace brant

// Cells of the core: packing full instructions and object records into them.
#include "mars/engine/core.h"

namespace brant {

// Reduces signed fields to core locations and packs opcode, modifier and modes into one code;
// record_cell goes through to_cell when its record stands for an instruction.
Cell to_cell(const Instruction& in, uint32_t coresize) {
    Cell c;
    c.a = static_cast<uint16_t>(core_value(in.a, coresize));
    c.b = static_cast<uint16_t>(core_value(in.b, coresize));
    c.code = cell_code(in.opcode, static_cast<int>(in.modifier), in.amode, in.bmode);
    return c;
}

Cell record_cell(const Record& r, uint32_t coresize) {
    Instruction in;
    if (to_instruction(r, in) == RecordFault::none) return to_cell(in, coresize);
    Cell c;
    // The cast brings back the sign before the reduction: 0xFFFF is -1, which becomes 7999 in a
    // core of 8000 cells.
    c.a = static_cast<uint16_t>(core_value(static_cast<int16_t>(r.a), coresize));
    c.b = static_cast<uint16_t>(core_value(static_cast<int16_t>(r.b), coresize));
    c.code = cell_code(kIllegalOpcode, 0, 0, 0);
    c.raw = cell_raw(r);
    return c;
}

}  // namespace brant

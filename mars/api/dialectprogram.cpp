// A program of the hills' dialect as a program ready for battle.
#include "mars/api/dialectprogram.h"

#include <cstdint>
#include <string>

#include "mars/api/sources.h"
#include "mars/engine/rules94.h"

namespace brant {

LoadedProgram loaded_program(const dialect::Program& p) {
    // As the loader takes a text under the '94 rules, which refuse none of its instructions, with
    // no limit on its length (the assembler has applied MAXLENGTH).
    LoadedProgram out;
    std::string error;
    load_text_program(p, kRules94, UINT32_MAX, out, error);
    return out;
}

}  // namespace brant

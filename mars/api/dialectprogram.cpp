// A program of the hills' dialect as a program ready for battle.
#include "mars/api/dialectprogram.h"

namespace brant {

LoadedProgram loaded_program(const dialect::Program& p) {
    return LoadedProgram{.records = {},
                         .instructions = p.instructions,
                         .pin = p.pin,
                         .start = static_cast<uint32_t>(p.start)};
}

}  // namespace brant

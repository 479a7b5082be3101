// The one call the library makes to the load-file reader: a load file's text as a program.
#pragma once

#include <cstdint>
#include <string>

#include "mars/battle/loader.h"
#include "mars/front/options.h"

namespace brant {

// Reads the text of a load file (as `brantd NAME -l` writes it) under `rules`, for a core of
// `coresize` cells and at most `max_length` instructions. On failure returns false with `error`
// saying which line is wrong and why; `out` is then left as it was.
bool read_load_text(const std::string& text, Rules rules, uint32_t coresize, uint32_t max_length, Program& out,
                    std::string& error);

}  // namespace brant

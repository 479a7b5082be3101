// The replay page's template (mars/output/replay.html), carried in the program; the build generates
// its definition.
#pragma once

#include <cstddef>

namespace brant {

extern const char kReplayTemplate[];
extern const std::size_t kReplayTemplateSize;

}  // namespace brant

// P-space: its default size, its spaces shared by PIN, and the results a round leaves in cell 0.
#include "mars/engine/pspace.h"

#include <algorithm>

namespace brant {

// The largest divisor of the core size that the default P-space size takes.
constexpr uint32_t kPSpaceDivisor = 16;

uint32_t default_pspace_size(uint32_t coresize) {
    for (uint32_t d = kPSpaceDivisor; d > 1; --d)
        if (coresize % d == 0) return coresize / d;
    return coresize;
}

void begin_pspace_battle(PSpace& p, uint32_t size, const std::vector<std::optional<int64_t>>& pins,
                         uint32_t coresize) {
    const std::size_t n = pins.size();
    constexpr uint32_t kUnset = UINT32_MAX;
    p.size = size;
    p.space_of.assign(n, kUnset);
    uint32_t spaces = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (p.space_of[i] != kUnset) continue;  // shared with an earlier program's
        p.space_of[i] = spaces;
        if (pins[i])
            for (std::size_t j = i + 1; j < n; ++j)
                if (pins[j].value_or(0) == *pins[i]) p.space_of[j] = spaces;
        ++spaces;
    }
    p.cells.assign(static_cast<std::size_t>(spaces) * size, 0);
    p.result.assign(n, first_pspace_result(coresize));
}

void begin_pspace_battle(PSpace& p, uint32_t size, std::size_t programs, uint32_t coresize) {
    begin_pspace_battle(p, size, std::vector<std::optional<int64_t>>(programs), coresize);
}

void end_pspace_round(PSpace& p, const std::vector<uint32_t>& died_among, uint32_t alive) {
    for (std::size_t i = 0; i < died_among.size() && i < p.result.size(); ++i)
        p.result[i] = static_cast<uint16_t>(died_among[i] == 0 ? alive : 0);
}

}  // namespace brant

// Drawing load positions from a seeded generator, so that every series of rounds can be repeated.
#include "mars/battle/placement.h"

#include <cstddef>

namespace brant {

int32_t next_seed(int32_t seed) {
    // Schrage's method: 16807 * seed modulo 2^31 - 1 without overflow.
    int32_t t = 16807 * (seed % 127773) - 2836 * (seed / 127773);
    return t < 0 ? t + 2147483647 : t;
}

namespace {

constexpr int kRedraws = 20;     // draws of one position before going back to an earlier one
constexpr int kBacktracks = 4;   // times to go back before spreading the programs instead

// The core size and the least distance of a draw.
struct Room {
    uint32_t coresize, distance;
};

// Draws each position in turn at random, at least the distance from those already drawn.
bool draw_apart(Placement& p, Room r, std::size_t programs) {
    std::size_t at = 1;
    int redraws = kRedraws, backtracks = kBacktracks;
    const uint32_t room = r.coresize - 2 * r.distance + 1;
    while (at < programs) {
        p.seed = next_seed(p.seed);
        p.positions[at] = static_cast<uint32_t>(p.seed) % room + r.distance;
        std::size_t i = 1;
        for (; i < at; ++i) {
            int64_t diff = static_cast<int64_t>(p.positions[at]) - p.positions[i];
            if (diff < 0) diff = -diff;
            if (diff < r.distance) break;
        }
        if (i == at) {
            ++at;
        } else if (backtracks == 0) {
            return false;
        } else if (redraws == 0) {
            at = i;
            --backtracks;
            redraws = kRedraws;
        } else {
            --redraws;
        }
    }
    return true;
}

// Draws sorted offsets in the room left over, spaces them by the distance, then shuffles them.
void spread(Placement& p, Room r, std::size_t programs) {
    const uint32_t room = r.coresize - r.distance * static_cast<uint32_t>(programs) + 1;
    std::vector<uint32_t>& pos = p.positions;
    for (std::size_t i = 1; i < programs; ++i) {
        p.seed = next_seed(p.seed);
        uint32_t v = static_cast<uint32_t>(p.seed) % room;
        std::size_t j = i - 1;
        for (; j > 0; --j) {
            if (v > pos[j]) break;
            pos[j + 1] = pos[j];
        }
        pos[j + 1] = v;
    }
    uint32_t add = r.distance;
    for (std::size_t i = 1; i < programs; ++i) {
        pos[i] += add;
        add += r.distance;
    }
    for (std::size_t i = 1; i < programs; ++i) {
        p.seed = next_seed(p.seed);
        std::size_t j = static_cast<uint32_t>(p.seed) % (programs - i) + i;
        std::swap(pos[i], pos[j]);
    }
}

// The next combination of position and order of two programs, drawn from those not yet run.
void draw_permuted(Placement& p, Room r) {
    constexpr uint32_t kOrders = 2;
    if (p.untaken.empty()) {
        p.untaken.resize(static_cast<std::size_t>(r.coresize + 1 - 2 * r.distance) * kOrders);
        for (std::size_t i = 0; i < p.untaken.size(); ++i) p.untaken[i] = static_cast<uint32_t>(i);
    }
    const std::size_t k = static_cast<uint32_t>(p.seed) % p.untaken.size();
    p.positions[1] = r.distance + p.untaken[k] / kOrders;
    p.first = p.untaken[k] % kOrders;
    p.untaken[k] = p.untaken.back();
    p.untaken.pop_back();
    p.seed = next_seed(p.seed);
}

}  // namespace

void draw_positions(Placement& p, const Settings& s, std::size_t programs) {
    const Room r{static_cast<uint32_t>(s.coresize), distance_of(s)};
    p.positions.resize(programs);
    p.positions[0] = 0;
    p.first = static_cast<uint32_t>(p.round++ % programs);
    if (programs == 2 && s.permute) {
        draw_permuted(p, r);
    } else if (programs == 2) {
        p.positions[1] = r.distance + static_cast<uint32_t>(p.seed) % (r.coresize + 1 - 2 * r.distance);
        p.seed = next_seed(p.seed);
    } else if (programs > 2 && !draw_apart(p, r, programs)) {
        spread(p, r, programs);
    }
}

void restart_placement(Placement& p, int32_t seed) {
    p.seed = seed;
    p.positions.clear();
    p.first = 0;
    p.round = 0;
    p.untaken.clear();
}

}  // namespace brant

// The '94 battles that bench/mars94 times while BRANTM cannot yet run the hills' sources: one pair
// of a hill's sources assembled for its settings, their rounds under kRules94 with their P-space,
// printed as -k lines.
//
//   battle94 HILL ROUNDS POSITION FIRST.red SECOND.red
//
// HILL names the settings of one of today's hills (88 94nop 94 94x lp tiny nano).
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dialect/assemble.h"
#include "mars/battle/battle.h"
#include "mars/battle/placement.h"
#include "mars/battle/results.h"
#include "mars/engine/pspace.h"
#include "mars/engine/rules94.h"
#include "mars/engine/simulator.h"

using namespace brant;

namespace {

// Plays one fixed pairing from the command line to its end and prints a line of wins and ties for
// each program. The hill's row supplies the settings twice, once to the assembler and once to the
// simulator, so both work with the same core size and limits. Each source becomes a vector of
// cells once, and the rounds reuse those cells. One machine serves the whole battle: it and its
// P-space are set up before the first round, while positions, core contents and program placement
// are renewed in each round.
struct Hill {
    long coresize, tasks, cycles, length, distance;
    bool icws88;
};

// The keys are the exact, case-sensitive names accepted as HILL, so a new row is enough for main
// to take another hill. Length and distance are equal in every row.
const std::map<std::string, Hill> kHills = {
    {"88", {.coresize = 8000, .tasks = 8000, .cycles = 80000, .length = 100, .distance = 100, .icws88 = true}},
    {"94nop", {.coresize = 8000, .tasks = 8000, .cycles = 80000, .length = 100, .distance = 100, .icws88 = false}},
    {"94", {.coresize = 8000, .tasks = 8000, .cycles = 80000, .length = 100, .distance = 100, .icws88 = false}},
    {"94x", {.coresize = 55440, .tasks = 10000, .cycles = 500000, .length = 200, .distance = 200, .icws88 = false}},
    {"lp", {.coresize = 8000, .tasks = 8, .cycles = 80000, .length = 200, .distance = 200, .icws88 = false}},
    {"tiny", {.coresize = 800, .tasks = 800, .cycles = 8000, .length = 20, .distance = 20, .icws88 = false}},
    {"nano", {.coresize = 80, .tasks = 80, .cycles = 800, .length = 5, .distance = 5, .icws88 = false}},
};

// An unopened file leaves `in` failed and gives false. An empty file gives true with empty text,
// because the failed insertion marks `s`, not `in`.
bool read_text(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return static_cast<bool>(in);
}

}  // namespace

int main(int argc, char** argv) {
    // The count is tested first, so argv[1] is looked up only when present, and the later at()
    // finds its key.
    if (argc != 6 || !kHills.count(argv[1])) {
        std::fputs("usage: battle94 HILL ROUNDS POSITION FIRST.red SECOND.red\n", stderr);
        return 2;
    }
    const Hill h = kHills.at(argv[1]);
    const long rounds = std::stol(argv[2]);
    const long position = std::stol(argv[3]);
    const auto size = static_cast<uint32_t>(h.coresize);
    dialect::Program program[2];
    std::vector<Cell> cells[2];
    for (int i = 0; i < 2; ++i) {
        std::string text;
        const dialect::Settings ds{.core_size = h.coresize, .max_processes = h.tasks, .max_cycles = h.cycles,
                                   .max_length = h.length, .min_distance = h.distance, .rounds = rounds,
                                   .warriors = 2, .icws88 = h.icws88, .first_program = i == 0};
        dialect::Assembly a;
        if (read_text(argv[4 + i], text)) a = dialect::assemble(text, ds);
        if (!a.ok) {
            std::fprintf(stderr, "battle94: cannot assemble %s\n", argv[4 + i]);
            return 1;
        }
        program[i] = a.program;
        for (const Instruction& in : program[i].instructions) cells[i].push_back(to_cell94(in, size));
    }
    Settings s;
    s.coresize = h.coresize;
    s.cycles = h.cycles;
    s.max_length = h.length;
    s.distance = h.distance;
    s.fixed_position = position;
    s.rounds = rounds;
    Placement place;
    // The seed is computed from `s`, so the settings must be filled in before this.
    place.seed = first_seed(s, {});
    Mars m;
    mars_init(m, size, static_cast<uint32_t>(h.tasks), 2, static_cast<uint64_t>(h.cycles));
    begin_pspace_battle(m.pspace, default_pspace_size(size), {program[0].pin, program[1].pin}, size);
    Tally t;
    tally_init(t, 2);
    for (long r = 0; r < rounds; ++r) {
        draw_positions(place, s, 2);
        // Clearing must come before placing: it removes the last round's leftovers, and afterwards
        // it would wipe the new programs.
        clear_core(m, kRules94.empty_cell);
        for (std::size_t i = 0; i < 2; ++i)
            place_program(m, i, cells[i], place.positions[i], static_cast<uint32_t>(program[i].start));
        // The second argument alternates with the round: 0, 1, 0, 1.
        tally_round(t, kRules94.round(m, static_cast<std::size_t>(r % 2), static_cast<uint64_t>(h.cycles)));
    }
    for (std::size_t i = 0; i < 2; ++i)
        std::printf("%llu %llu\n", static_cast<unsigned long long>(wins(t, i)), static_cast<unsigned long long>(ties(t, i)));
    return 0;
}

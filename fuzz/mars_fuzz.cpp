// Fuzz target: the battle simulator on arbitrary object files and small battle settings. Every
// load either refuses the bytes or gives a whole program, and every battle ends with each round
// counted once for each program, without touching memory outside the core and the queues.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzzcheck.h"
#include "mars/api/runs.h"
#include "mars/battle/battle.h"
#include "mars/battle/loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Six bytes of settings, then the programs, each preceded by its length in one byte.
    if (size < 6) return 0;
    brant::Settings o;
    o.coresize = 2 + data[0] % 200;
    o.task_limit = 1 + data[1] % 64;
    o.cycles = 1 + data[2] * 4;
    o.rounds = 1 + data[3] % 3;
    o.max_length = 1 + data[4] % 20;
    o.distance = o.max_length;
    o.seed = data[5];
    o.threads = 1;  // a few rounds: starting threads would cost more than they run
    std::vector<brant::LoadedProgram> programs;
    for (std::size_t at = 6; at < size && programs.size() < 4;) {
        std::size_t length = data[at++];
        if (length > size - at) length = size - at;
        std::string bytes(reinterpret_cast<const char*>(data + at), length);
        at += length;
        brant::LoadedProgram p;
        std::string error;
        if (!brant::load_program(bytes, static_cast<uint32_t>(o.max_length), p, error)) {
            FUZZ_CHECK(!error.empty(), "a refused program has a reason");
            FUZZ_CHECK(p.records.empty(), "a refused program is left empty");
            continue;
        }
        FUZZ_CHECK(!p.records.empty() && p.records.size() <= static_cast<std::size_t>(o.max_length), "a program fits the maximum length");
        FUZZ_CHECK(p.start < p.records.size(), "a program starts within itself");
        FUZZ_CHECK(bytes.size() == 2 + 6 * p.records.size(), "a program is its whole file");
        for (const brant::Cell& c : brant::program_cells(p, *o.rules, static_cast<uint32_t>(o.coresize)))
            FUZZ_CHECK(c.a < o.coresize && c.b < o.coresize, "values are reduced modulo the core size");
        programs.push_back(p);
    }
    if (programs.empty() || *o.distance * static_cast<int64_t>(programs.size()) > o.coresize) return 0;
    brant::Tally t = brant::run_one_battle(o, programs).tally;
    for (std::size_t i = 0; i < programs.size(); ++i)
        FUZZ_CHECK(brant::wins(t, i) + brant::losses(t, i) + brant::ties(t, i) == static_cast<uint64_t>(o.rounds),
                   "program %zu: every round counted once", i);
    return 0;
}

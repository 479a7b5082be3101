// Per-round records: their line, and the records of a battle, in round order and the same for
// every number of threads, agreeing with its tally; a stopped run counts the rounds it ran.
#include "mars/battle/roundrecord.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "common/objectfile.h"
#include "mars/battle/battle.h"
#include "mars/battle/settings.h"
#include "mars/engine/rules86.h"
#include "mars/engine/rules88.h"
#include "testprogram.h"

namespace roundrecord_test {

using namespace brant;
using testutil::code_of;

namespace {

// The measures are held per program but printed per quantity. The second program's {1200, 8, 12,
// 311} is spread over four lists, second in each: cycles_alive=1804,1200, then peak_tasks=1,8, and
// so on. With no measures the four keys are left out, while an empty survivor list still prints
// its key.
TEST(RoundRecord, Line) {
    RoundRecord r;
    r.round = 3;
    r.positions = {0, 4173};
    r.first = 0;
    r.survivors = {0};
    r.cycle = 1804;
    EXPECT_EQ(round_line(r), "round=3 first=0 cycle=1804 positions=0,4173 survivors=0\n");
    r.survivors = {};
    r.measures = {{1804, 1, 0, 0}, {1200, 8, 12, 311}};
    EXPECT_EQ(round_line(r),
              "round=3 first=0 cycle=1804 positions=0,4173 survivors= cycles_alive=1804,1200 peak_tasks=1,8 "
              "spawned=0,12 cells_written=0,311\n");
}

// The modes byte holds the A mode in its high digit and the B mode in its low one: 0 is #, 1
// direct, 2 @. Negative fields are written as 16-bit two's complement, so 0xFFFE is -2.
const Record kImp = {1, 0x11, 0, 1};                 // MOV 0, 1
const Record kBomb = {0, 0x00, 0, 0};                // DAT #0
const Record kDwarfAdd = {2, 0x01, 4, 0xFFFF};       // ADD #4, -1
// Placed third, after the bomb and the ADD, this finds the bomb two cells back and uses its B
// field as the pointer. The ADD raises that field first, from 0 to 4, so the first copy lands four
// cells past the bomb. The JMP then returns to the ADD.
const Record kDwarfMov = {1, 0x12, 0xFFFE, 0xFFFE};  // MOV -2, @-2
const Record kDwarfJmp = {4, 0x10, 0xFFFE, 0};       // JMP -2

struct Ran {
    std::vector<BattleJob> jobs;
    std::vector<std::vector<RoundRecord>> records;  // per job
};

Ran run(const Settings& o, const std::vector<std::vector<const LoadedProgram*>>& battles, unsigned threads, bool measures,
        const std::atomic<bool>* stop = nullptr) {
    Ran ran;
    // Both lists get their full size before the run, since on_round indexes records by job and
    // only the inner lists grow.
    ran.jobs.resize(battles.size());
    ran.records.resize(battles.size());
    for (std::size_t k = 0; k < battles.size(); ++k) {
        ran.jobs[k].programs = battles[k];
        // The seed depends on the battle's index alone, so calls with different thread counts play
        // the same battles.
        ran.jobs[k].seed = static_cast<int32_t>(1000 + k);
    }
    RunHooks hooks;
    hooks.measures = measures;
    hooks.stop = stop;
    // The push takes no lock, so it relies on calls for one job not overlapping. Records stay in
    // the order they arrive, which is what the order checks test.
    hooks.on_round = [&](std::size_t job, RoundRecord&& r) { ran.records[job].push_back(std::move(r)); };
    run_battles(o, ran.jobs, threads, nullptr, hooks);
    return ran;
}

TEST(RoundRecord, InRoundOrderForEveryNumberOfThreadsAndAgreeingWithTheTally) {
    const LoadedProgram dwarf = code_of({kBomb, kDwarfAdd, kDwarfMov, kDwarfJmp}, 1), imp = code_of({kImp});
    Settings o;
    o.rounds = 150;
    o.cycles = 4000;
    o.distance = o.max_length;
    const std::vector<std::vector<const LoadedProgram*>> battles = {{&dwarf, &imp}, {&imp, &dwarf, &dwarf}, {&dwarf, &dwarf}};
    for (bool measures : {false, true}) {
        const Ran one = run(o, battles, 1, measures);
        for (std::size_t k = 0; k < battles.size(); ++k) {
            const std::size_t n = battles[k].size();
            ASSERT_EQ(one.records[k].size(), o.rounds);
            // The rounds each program ended alive in, by how many ended alive: as the tally counts them.
            std::vector<std::vector<uint32_t>> survived(n, std::vector<uint32_t>(n, 0));
            for (std::size_t i = 0; i < one.records[k].size(); ++i) {
                const RoundRecord& r = one.records[k][i];
                EXPECT_EQ(r.round, i + 1);
                // The first move rotates: with three programs, rounds 1 to 4 are begun by 0, 1, 2
                // and 0.
                EXPECT_EQ(r.first, i % n);
                ASSERT_EQ(r.positions.size(), n);
                EXPECT_EQ(r.positions[0], 0u);
                EXPECT_EQ(r.measures.size(), measures ? n : 0);
                EXPECT_GE(r.cycle, 1u);
                EXPECT_LE(r.cycle, o.cycles);
                // Survivors {0, 2} add one to survived[0][1] and survived[2][1]. A round without
                // survivors never enters the loop, so the size less one cannot wrap below zero.
                for (uint32_t p : r.survivors) ++survived[p][r.survivors.size() - 1];
            }
            EXPECT_EQ(survived, one.jobs[k].tally.survived);
            EXPECT_EQ(one.jobs[k].rounds_run, o.rounds);
        }
        for (unsigned threads : {2u, 3u, 8u}) {
            const Ran many = run(o, battles, threads, measures);
            for (std::size_t k = 0; k < battles.size(); ++k) {
                // Must stop the test on a mismatch, as the loop below indexes both lists by the
                // same i.
                ASSERT_EQ(many.records[k].size(), one.records[k].size());
                for (std::size_t i = 0; i < one.records[k].size(); ++i) {
                    const RoundRecord &a = one.records[k][i], &b = many.records[k][i];
                    EXPECT_EQ(round_line(a), round_line(b)) << threads << " threads, battle " << k;
                }
            }
        }
    }
}

// A stop asked for before the run begins no round; one asked for from the progress of the first
// share leaves the rounds of the shares begun, counted.
TEST(RoundRecord, StoppedRunCountsTheRoundsItRan) {
    const LoadedProgram imp = code_of({kImp});
    Settings o;
    o.rounds = 1000;
    o.cycles = 100;
    o.distance = o.max_length;
    std::atomic<bool> stop{true};
    Ran none = run(o, {{&imp, &imp}}, 2, false, &stop);
    EXPECT_EQ(none.jobs[0].rounds_run, 0u);
    EXPECT_TRUE(none.records[0].empty());

    stop = false;
    const std::vector<const LoadedProgram*> pair = {&imp, &imp};
    // Built by hand, because run() offers no progress hook.
    std::vector<BattleJob> jobs(1);
    jobs[0].programs = pair;
    std::vector<RoundRecord> records;
    uint64_t last_done = 0, calls = 0;
    RunHooks hooks;
    hooks.stop = &stop;
    hooks.on_round = [&](std::size_t, RoundRecord&& r) { records.push_back(std::move(r)); };
    // Stops the run from inside its first report. A second call would show up in the count of
    // calls, and the strict comparison with last_done, which starts at 0, requires that at least
    // one round was done.
    hooks.progress = [&](uint64_t done, uint64_t total) {
        EXPECT_EQ(total, 1000u);
        EXPECT_GT(done, last_done);
        last_done = done;
        ++calls;
        stop = true;
    };
    run_battles(o, jobs, 1, nullptr, hooks);
    EXPECT_EQ(calls, 1u);
    EXPECT_GT(jobs[0].rounds_run, 0u);
    EXPECT_LT(jobs[0].rounds_run, 1000u);
    EXPECT_EQ(last_done, jobs[0].rounds_run);
    EXPECT_EQ(records.size(), jobs[0].rounds_run);
    // An imp only ever writes copies of itself, so neither of the two can die and each round run
    // is a tie. The tally must therefore hold just the rounds that were run, not the 1000 asked
    // for.
    EXPECT_EQ(ties(jobs[0].tally, 0), jobs[0].rounds_run);
}

}  // namespace

}  // namespace roundrecord_test

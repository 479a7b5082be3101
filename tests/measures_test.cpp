// Each program's measures of a round, against counts made by hand on small battles, under both
// rules; and a measured round ends as the plain round does.
#include "mars/engine/measures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/objectfile.h"
#include "mars/battle/battle.h"
#include "mars/battle/settings.h"
#include "mars/engine/rules86.h"
#include "mars/engine/rules88.h"
#include "mars/output/recorder.h"
#include "testutil.h"
#include "testprogram.h"

namespace measures_test {

using namespace brant;
using testutil::code_of;

namespace {

// Records: opcode byte, modes byte (A mode high, B mode low: 0 #, 1 $, 2 @, 3 <), A, B.
const Record kBomb = {0, 0x00, 0, 0};           // DAT #0
const Record kImp = {1, 0x11, 0, 1};            // MOV 0, 1
const Record kStill = {1, 0x11, 0, 0};          // MOV 0, 0: stores the cell as it was
const Record kBack = {4, 0x10, 0xFFFF, 0};      // JMP -1
const Record kSplit = {9, 0x01, 0, 0};          // SPL 0
const Record kTestDown = {5, 0x13, 0, 1};       // JMZ 0, <1: lowers the next cell's B, jumps home
const Record kCount = {0, 0x00, 0, 5};          // DAT #5

// The records of the rounds of one battle, measured.
std::vector<RoundRecord> measured(const std::vector<LoadedProgram>& programs, Settings o) {
    o.distance = o.max_length;
    if (!o.seed) o.seed = 1;
    std::vector<const LoadedProgram*> loaded;
    for (const LoadedProgram& p : programs) loaded.push_back(&p);
    std::vector<BattleJob> jobs(1);
    jobs[0].programs = loaded;
    jobs[0].seed = *o.seed;
    std::vector<RoundRecord> records;
    RunHooks hooks;
    hooks.measures = true;
    hooks.on_round = [&](std::size_t, RoundRecord&& r) { records.push_back(std::move(r)); };
    run_battles(o, jobs, 1, nullptr, hooks);
    return records;
}

struct Case {
    const char* what;
    std::vector<std::vector<Record>> programs;
    uint32_t cycles, processes, rounds;
    uint64_t end_cycle;                    // of the last round
    std::vector<ProgramMeasures> counts;   // of the last round
    std::vector<ProgramMeasures> counts86; // under the '86 rules, where they differ
};

TEST(Measures, HandCountedRounds) {
    const Case cases[] = {
        // The bomb dies on its first turn; the imp, which moved second, has not moved yet.
        {"bomb first", {{kBomb}, {kImp}}, 100, 8000, 1, 1, {{1, 1, 0, 0}, {1, 1, 0, 0}}, {}},
        // Round 2: the imp moves first, storing once, and the bomb dies in the same cycle.
        {"imp first", {{kBomb}, {kImp}}, 100, 8000, 2, 1, {{1, 1, 0, 0}, {1, 1, 0, 1}}, {}},
        // Alone for 10 cycles, SPL 0 and the DAT after it take turns: five SPLs, each adding one
        // task, never more than two at once. Under the '86 rules the new task goes first: ten
        // SPLs, and eleven tasks at the end.
        {"split", {{kSplit}}, 10, 8000, 1, 10, {{10, 2, 5, 0}}, {{10, 11, 10, 0}}},
        // With a limit of one task, SPL adds none, and the DAT after it ends the program in cycle 2.
        {"split at the limit", {{kSplit}}, 10, 1, 1, 2, {{2, 1, 0, 0}}, {}},
        // Five stores to the same cell, each leaving it as it was, count as one cell.
        {"still", {{kStill, kBack}}, 10, 8000, 1, 10, {{10, 1, 0, 1}}, {}},
        // Three decrements of the same cell count as one cell.
        {"decrement", {{kTestDown, kCount}}, 3, 8000, 1, 3, {{3, 1, 0, 1}}, {}},
        // Three programs: the bomb dies in cycle 1, and its share of the turns goes with it; the
        // imps share the 199 turns left, 100 for the first and 99 for the second.
        {"three", {{kBomb}, {kImp}, {kImp}}, 100, 8000, 1, 100, {{1, 1, 0, 0}, {100, 1, 0, 100}, {100, 1, 0, 99}}, {}},
    };
    for (const Case& c : cases) {
        for (const RuleSet* rules : {&kRules88, &kRules86}) {
            SCOPED_TRACE(std::string(c.what) + (rules == &kRules86 ? ", '86 rules" : ", '88 rules"));
            std::vector<LoadedProgram> programs;
            for (const std::vector<Record>& records : c.programs) programs.push_back(code_of(records));
            Settings o;
            o.rules = rules;
            o.cycles = c.cycles;
            o.task_limit = c.processes;
            o.rounds = c.rounds;
            std::vector<RoundRecord> records = measured(programs, o);
            ASSERT_EQ(records.size(), c.rounds);
            EXPECT_EQ(records.back().cycle, c.end_cycle);
            EXPECT_EQ(records.back().measures, rules == &kRules86 && !c.counts86.empty() ? c.counts86 : c.counts);
        }
    }
}

// A measured round is the plain round: the same survivors and last cycle, round after round, for
// two programs (which the plain battle runs in its loop of pairs) and for three, with the same
// tally as the plain loop's; and its last cycle is the cycle the recorder gives the round's last
// step.
TEST(Measures, MeasuredRoundsEndAsPlainRounds) {
    const Record add = {2, 0x01, 4, 0xFFFF};       // ADD #4, -1
    const Record bomb = {1, 0x12, 0xFFFE, 0xFFFE}; // MOV -2, @-2
    const Record jump = {4, 0x10, 0xFFFE, 0};      // JMP -2
    std::string object;
    append_word(object, 1);
    for (const Record& r : {kBomb, add, bomb, jump}) append_record(object, r);
    LoadedProgram dwarf;
    std::string error;
    ASSERT_TRUE(load_program(object, 100, dwarf, error)) << error;
    const LoadedProgram imp = code_of({kImp}), splitter = code_of({kSplit, kImp});
    for (const std::vector<LoadedProgram>& programs :
         {std::vector<LoadedProgram>{dwarf, imp}, std::vector<LoadedProgram>{dwarf, splitter}, std::vector<LoadedProgram>{imp, dwarf, splitter}}) {
        for (const RuleSet* rules : {&kRules88, &kRules86}) {
            Settings o;
            o.rules = rules;
            o.rounds = 40;
            o.cycles = 3000;
            o.task_limit = 64;
            o.distance = o.max_length;
            o.seed = 99;
            std::vector<const LoadedProgram*> loaded;
            for (const LoadedProgram& p : programs) loaded.push_back(&p);
            std::vector<BattleJob> jobs(1);
            jobs[0].programs = loaded;
            jobs[0].seed = *o.seed;
            std::vector<RoundRecord> plain, counted;
            RunHooks hooks;
            hooks.on_round = [&](std::size_t, RoundRecord&& r) { plain.push_back(std::move(r)); };
            run_battles(o, jobs, 1, nullptr, hooks);
            counted = measured(programs, o);
            ASSERT_EQ(plain.size(), counted.size());
            // The plain loop, which runs when no record is asked for, ends each round alike.
            std::vector<BattleJob> unobserved(1);
            unobserved[0].programs = jobs[0].programs;
            unobserved[0].seed = jobs[0].seed;
            run_battles(o, unobserved, 1);
            std::vector<std::vector<uint32_t>> survived(programs.size(), std::vector<uint32_t>(programs.size(), 0));
            for (const RoundRecord& r : counted)
                for (uint32_t p : r.survivors) ++survived[p][r.survivors.size() - 1];
            EXPECT_EQ(survived, unobserved[0].tally.survived);
            for (std::size_t i = 0; i < plain.size(); ++i) {
                SCOPED_TRACE("round " + std::to_string(i + 1));
                EXPECT_EQ(counted[i].survivors, plain[i].survivors);
                EXPECT_EQ(counted[i].cycle, plain[i].cycle);
                EXPECT_TRUE(plain[i].measures.empty());
                for (std::size_t p = 0; p < programs.size(); ++p) {
                    const bool survived = std::count(plain[i].survivors.begin(), plain[i].survivors.end(), p) != 0;
                    if (survived) EXPECT_EQ(counted[i].measures[p].cycles_alive, plain[i].cycle);
                    else EXPECT_LE(counted[i].measures[p].cycles_alive, plain[i].cycle);
                }
            }
            // The recorder's cycle of the last step of round 7.
            o.recorded_round = 7;
            Recorder recorder;
            std::vector<RoundRecord> recorded;
            RunHooks keep;
            keep.on_round = [&](std::size_t, RoundRecord&& r) { recorded.push_back(std::move(r)); };
            run_battles(o, jobs, 1, &recorder, keep);
            ASSERT_EQ(recorded.size(), 40u);
            EXPECT_EQ(recorded[6].cycle, step_cycles(recorder).back());
            EXPECT_EQ(recorded[6].cycle, plain[6].cycle);
        }
    }
}

}  // namespace

}  // namespace measures_test

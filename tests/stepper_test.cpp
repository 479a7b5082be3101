// The library's round to step through (Simulator) and its many battles in one call: a stepped
// round is the battle's round, each step tells what it did, and wrong positions are named.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "mars/api/brant.h"
#include "testutil.h"

namespace stepper_test {

using namespace testutil;
namespace api = brant::api;

namespace {

// The order is part of the contract: the tests below take prefixes of this list and name programs
// by index, so 0 is the bomber and 3 the equates. Inserting or reordering a name changes which
// programs meet.
std::vector<api::Program> examples() {
    std::vector<api::Program> out;
    for (const char* name : {"bomber.rdc", "replica.rdc", "imp.rdc", "equates.rdc"})
        out.push_back(api::assemble(read_file(source_dir() + "/examples/" + name), name));
    return out;
}

api::Instruction parse(const char* text) { return api::parse_instruction(text); }

}  // namespace

// Every first round of 24 seeds, of two, three and four programs, under both rule sets.
TEST(ApiSimulator, ASteppedRoundIsTheBattlesRound) {
    const std::vector<api::Program> all = examples();
    for (const char* rules : {"88", "86"}) {
        for (std::size_t n = 2; n <= all.size(); ++n) {
            // The first n programs, so n = 2 pits the bomber against the replica and n = 4 takes
            // in all of them.
            const std::vector<api::Program> some(all.begin(), all.begin() + n);
            for (int64_t seed = 1; seed <= 24; ++seed) {
                api::Settings s;
                s.seed = seed * 7919;
                s.cycles = 4000;
                s.rules = api::rules_named(rules);
                s.threads = 1;
                api::Run run;
                // Asks the battle to keep its per-round records; if none were kept, at(0) below
                // would throw rather than compare against nothing.
                run.rounds_detail = true;
                const brant::RoundRecord expected = api::battle(some, s, run).rounds.at(0);
                // No positions are passed, so the simulator has to derive them from the same
                // settings and seed as the battle; the comparison of positions checks that before
                // the outcome is compared.
                api::Simulator sim(some, s);
                const brant::RoundRecord got = sim.run();
                EXPECT_EQ(got.positions, expected.positions);
                EXPECT_EQ(got.survivors, expected.survivors) << rules << " " << n << " " << seed;
                EXPECT_EQ(got.cycle, expected.cycle) << rules << " " << n << " " << seed;
                EXPECT_EQ(got.first, 0u);
                EXPECT_EQ(sim.alive(), expected.survivors);
            }
        }
    }
}

TEST(ApiSimulator, EachStepTellsWhatItDid) {
    // Loaded at 10, this puts SPL at 10, DAT at 11 and JMP at 12, so the split yields one task
    // that ends at once and one that goes on.
    const api::Program splitter = api::from_instructions({parse("spl 2"), parse("dat #0"), parse("jmp -1")}, 0, "s");
    const api::Program imp = api::from_instructions({parse("mov 0, 1")}, 0, "imp");
    api::Settings s;
    // Fixed positions make every address below predictable, whatever the seed.
    api::Simulator sim({splitter, imp}, s, std::vector<uint32_t>{10, 5000});
    EXPECT_EQ(sim.tasks(0), std::vector<uint32_t>{10});
    api::Step step = sim.step();
    EXPECT_EQ((std::tuple{step.program, step.address, step.cycle, step.died, step.over}),
              (std::tuple{0u, 10u, uint64_t{1}, false, false}));
    EXPECT_EQ(step.instruction, splitter.instructions[0]);
    // SPL queues the following instruction first, then its target, 10 + 2 = 12; the order in this
    // vector is the order in which the tasks will run.
    EXPECT_EQ(sim.tasks(0), (std::vector<uint32_t>{11, 12}));
    step = sim.step();
    EXPECT_EQ((std::tuple{step.program, step.address}), (std::tuple{1u, 5000u}));
    EXPECT_EQ(sim.cell(5001), imp.instructions[0]);
    // Addresses wrap around the core: 5001 - 8000 = -2999 names the same cell as 5001 in a core of
    // 8000.
    EXPECT_EQ(sim.cell(5001 - 8000), imp.instructions[0]);
    // Cycles count from 1 and advance once both programs have had their turn, so two steps
    // complete cycle 1.
    EXPECT_EQ(sim.cycle(), 2u);
    step = sim.step();  // the task at 11 runs DAT and ends; the program lives on
    EXPECT_EQ((std::tuple{step.address, step.died}), (std::tuple{11u, false}));
    EXPECT_EQ(sim.tasks(0), std::vector<uint32_t>{12});
    EXPECT_TRUE(sim.pspace(1).empty());
    // Two programs make 0 and 1 the valid indices, so 2 is the first one refused.
    EXPECT_THROW(sim.tasks(2), api::Error);
}

TEST(ApiSimulator, TheRoundEndsOnceAndCannotStepOn) {
    const api::Program dat = api::from_instructions({parse("dat #0")});
    const api::Program imp = api::from_instructions({parse("mov 0, 1")});
    api::Simulator sim({imp, dat}, api::Settings{}, std::vector<uint32_t>{0, 100});
    EXPECT_FALSE(sim.step().over);
    const api::Step last = sim.step();
    EXPECT_TRUE(last.died && last.over && sim.over());
    EXPECT_EQ(sim.alive(), std::vector<uint32_t>{0});
    // Both steps belong to cycle 1: the imp moves, then the DAT kills its only task and leaves one
    // survivor, which ends the round before the count advances.
    EXPECT_EQ(sim.record().cycle, 1u);
    EXPECT_THROW(sim.step(), std::logic_error);
}

TEST(ApiSimulator, WrongPositionsAreNamed) {
    // The length of four decides the cases below: a program at p fills p to p + 3, modulo the core
    // size.
    const api::Program four = api::from_instructions(std::vector<api::Instruction>(4, parse("mov 0, 1")));
    struct Case {
        std::vector<uint32_t> positions;
        uint32_t first;
        const char* error;
    };
    // At 0 and 3 the programs share cell 3; one at 7998 fills 7998, 7999, 0 and 1, so it meets the
    // one at 1 across the core's end. Valid positions are 0 to 7999, and valid values of first are
    // 0 to 2.
    const Case cases[] = {
        {{0, 3, 100}, 0, "positions[0]=0 and positions[1]=3: the programs overlap"},
        {{7998, 1, 100}, 0, "positions[0]=7998 and positions[1]=1: the programs overlap"},
        {{0, 4, 8000}, 0, "positions[2]=8000: outside the core of 8000 cells"},
        {{0, 4}, 0, "positions: 2 given for 3 programs"},
        {{0, 4, 8}, 3, "first=3: there are 3 programs"},
    };
    for (const Case& c : cases) {
        try {
            api::Simulator sim({four, four, four}, api::Settings{}, c.positions, c.first);
            // Reached only when the constructor accepted the arguments, so a missing exception
            // fails the case instead of passing unnoticed.
            ADD_FAILURE() << c.error;
        } catch (const api::Error& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
    // Programs may touch without a gap: 0 to 3 adjoins 4 to 7, and 7996 to 7999 ends just before
    // the wrap to 0.
    EXPECT_NO_THROW(api::Simulator({four, four, four}, api::Settings{}, std::vector<uint32_t>{0, 4, 7996}));
}

// Battles of different numbers of programs, one call: each as the battle alone.
TEST(ApiBattles, EachIsTheBattleAlone) {
    const std::vector<api::Program> all = examples();
    // Each list holds indices into the shared programs; they cover reuse across lists, a pair in
    // both orders and a battle of a single program.
    const std::vector<std::vector<std::size_t>> lists = {{0, 1}, {2, 3, 1}, {3}, {1, 0}, {0, 1, 2, 3}};
    for (int fixed = 0; fixed < 2; ++fixed) {
        api::Settings s;
        s.rounds = 15;
        s.threads = 4;
        // The first pass uses a given seed, the second the fixed series with the seed left at its
        // default.
        if (fixed) s.fixed_series = true; else s.seed = 99;
        const std::vector<api::BattleResult> many = api::battles(all, lists, s);
        ASSERT_EQ(many.size(), lists.size());
        for (std::size_t k = 0; k < lists.size(); ++k) {
            std::vector<api::Program> programs;
            for (std::size_t i : lists[k]) programs.push_back(all[i]);
            const api::BattleResult alone = api::battle(programs, s);
            EXPECT_EQ(many[k].wins, alone.wins) << k;
            EXPECT_EQ(many[k].ties, alone.ties) << k;
            // Each battle reports the seed it would have alone, so its place in the call must not
            // alter it.
            EXPECT_EQ(many[k].seed, alone.seed) << k;
            EXPECT_EQ(many[k].rounds_run, 15u);
        }
    }
    EXPECT_THROW(api::battles(all, {{0, 4}}, api::Settings{}), api::Error);
}

}  // namespace stepper_test

// The recorder against the round it records: its events rebuild the round exactly, in the order
// the round loop reports them, and its cycles follow the loop's count of turns.
#include "mars/output/recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mars/output/celltext.h"

namespace recorder_test {

using namespace brant;

namespace {

Cell cell(uint8_t opcode, uint8_t modes, int16_t a, int16_t b) {
    return record_cell(Record{opcode, modes, static_cast<uint16_t>(a), static_cast<uint16_t>(b)}, 8000);
}

// A few programs: what they do matters less than that they store, predecrement, split, jump
// and die.
const std::vector<Cell> kDwarf = {cell(0, 0x00, 0, 0), cell(2, 0x01, 4, -1), cell(1, 0x12, -2, -2), cell(4, 0x10, -2, 0)};
const std::vector<Cell> kImp = {cell(1, 0x11, 0, 1)};
// SPL 0 ; MOV <-1, <2 ; DJN -2, <-3 : splits until full, predecrements on both sides.
const std::vector<Cell> kSplitter = {cell(9, 0x01, 0, 0), cell(1, 0x33, -1, 2), cell(7, 0x13, -2, -3)};
// JMP 2 ; <illegal record> ; DAT -> dies on its second step.
const std::vector<Cell> kSuicide = {cell(4, 0x10, 2, 0), record_cell(Record{12, 0x11, 5, 0xFFFF}, 8000), cell(0, 0x00, 0, 0)};

struct Battle {
    const char* what;
    std::vector<std::vector<Cell>> programs;
    std::vector<uint32_t> positions;
    std::size_t first;
    uint64_t cycles;
};

const Battle kBattles[] = {
    {"dwarf v imp, pair loop", {kDwarf, kImp}, {0, 4000}, 0, 20000},
    {"splitter v dwarf, second first", {kSplitter, kDwarf}, {0, 2000}, 1, 3000},
    {"three programs, one dies", {kSplitter, kSuicide, kImp}, {0, 3000, 6000}, 2, 2000},
    {"at the core's end", {kImp, kSplitter}, {7999, 7998 - 3000}, 0, 500},
};

void place(Mars& m, const Battle& b) {
    mars_init(m, 8000, 64, b.programs.size());
    clear_core(m);
    for (std::size_t p = 0; p < b.programs.size(); ++p) place_program(m, p, b.programs[p], b.positions[p], 0);
}

// Recorded and plain rounds end alike, and the recorded events, applied to the core as loaded,
// give the core and the task queues that the round left.
TEST(Recorder, EventsRebuildTheRound) {
    for (const Battle& b : kBattles) {
        SCOPED_TRACE(b.what);
        Mars plain, recorded;
        place(plain, b);
        place(recorded, b);
        Recorder r;
        std::vector<std::size_t> lengths;
        for (const auto& p : b.programs) lengths.push_back(p.size());
        begin_recording(r, recorded, b.positions, lengths, b.first, b.cycles);
        r.end = run_round(recorded, b.first, b.cycles, r);
        RoundEnd end = run_round(plain, b.first, b.cycles);
        EXPECT_EQ(r.end.alive, end.alive);
        EXPECT_EQ(r.end.died_among, end.died_among);
        EXPECT_EQ(recorded.core, plain.core);

        std::vector<Cell> core = r.initial;
        std::vector<std::vector<uint32_t>> queues = r.initial_tasks;
        std::size_t deaths = 0;
        for (std::size_t i = 0; i < r.steps.size(); ++i) {
            const Recorder::Step& s = r.steps[i];
            ASSERT_FALSE(queues[s.program].empty());
            EXPECT_EQ(queues[s.program].front(), s.address) << "step " << i;
            EXPECT_EQ(core[s.address], s.cell) << "step " << i << ": the cell as fetched";
            queues[s.program].erase(queues[s.program].begin());
            for (std::size_t w = s.write_begin; w < writes_end(r, i); ++w) core[r.writes[w].address] = r.writes[w].cell;
            for (std::size_t q = s.queue_begin; q < queue_end(r, i); ++q) queues[s.program].push_back(r.queue[q]);
            EXPECT_EQ(s.died != 0, queues[s.program].empty()) << "step " << i;
            deaths += s.died;
        }
        EXPECT_EQ(core, plain.core);
        for (std::size_t p = 0; p < b.programs.size(); ++p) EXPECT_EQ(queues[p], plain.tasks[p].contents()) << p;
        std::size_t died = 0;
        for (uint32_t d : end.died_among) died += d != 0;
        EXPECT_EQ(deaths, died);
    }
}

// Within a step: the instruction as fetched, then each store in order (predecrements first, a
// store that changes nothing included), then the tasks it adds.
TEST(Recorder, OneStepInOrder) {
    struct Case {
        const char* what;
        std::vector<Cell> code;
        std::vector<uint32_t> writes;  // addresses, in order
        std::vector<uint32_t> queued;
    };
    const Case cases[] = {
        {"MOV <1, <2 predecrements A, then B, then stores", {cell(1, 0x33, 1, 2), cell(0, 0, 0, 5), cell(0, 0, 0, 7)},
         {101, 102, 108}, {101}},
        {"MOV 0, 0 stores an unchanged cell", {cell(1, 0x11, 0, 0)}, {100}, {101}},
        {"SPL 2 queues the next cell, then the target", {cell(9, 0x01, 0, 2)}, {}, {101, 102}},
        {"DJN 0, 1 stores the count and jumps", {cell(7, 0x11, 0, 1), cell(0, 0, 0, 3)}, {101}, {100}},
        {"CMP skips, storing nothing", {cell(8, 0x11, 0, 0)}, {}, {102}},
        {"DAT ends the task", {cell(0, 0, 0, 0)}, {}, {}},
        {"an illegal cell ends the task", {record_cell(Record{10, 0x11, 0, 0}, 8000)}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mars m;
        mars_init(m, 8000, 64, 1);
        clear_core(m);
        place_program(m, 0, c.code, 100, 0);
        Recorder r;
        begin_recording(r, m, {100}, {c.code.size()}, 0, 1);
        run_round(m, 0, 1, r);
        ASSERT_EQ(r.steps.size(), 1u);
        EXPECT_EQ(r.steps[0].address, 100);
        EXPECT_EQ(r.steps[0].cell, c.code[0]);
        std::vector<uint32_t> writes, queued;
        for (const auto& w : r.writes) {
            writes.push_back(w.address);
            EXPECT_EQ(w.cell, m.core[w.address]);
        }
        EXPECT_EQ(writes, c.writes);
        EXPECT_EQ(r.queue, c.queued);
        EXPECT_EQ(r.steps[0].died, c.queued.empty() ? 1 : 0);
    }
}

// Cycles count turns as the round loop does: with two programs, two steps a cycle; after a
// death the rest of the round is shared among the living, and the last step falls in the last
// cycle.
TEST(Recorder, StepCycles) {
    Mars m;
    const Battle three{"", {kImp, kSuicide, kImp}, {0, 3000, 6000}, 0, 10};
    place(m, three);
    Recorder r;
    begin_recording(r, m, three.positions, {1, 3, 1}, 0, 10);
    r.end = run_round(m, 0, 10, r);
    std::vector<uint32_t> cycles = step_cycles(r);
    // The second program dies in its second turn, at the fifth step: of the 26 turns left, its
    // share goes, and the 16 that remain are the two others' last 8 cycles.
    const std::vector<uint32_t> want = {1, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10};
    EXPECT_EQ(cycles, want);

    Mars two;
    const Battle pair{"", {kImp, kImp}, {0, 4000}, 1, 3};
    place(two, pair);
    begin_recording(r, two, pair.positions, {1, 1}, 1, 3);
    r.end = run_round(two, 1, 3, r);
    EXPECT_EQ(step_cycles(r), (std::vector<uint32_t>{1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(r.steps[0].program, 1);
}

// The runs of cycles and the deaths that the page is given agree with the cycle of every step,
// whoever dies when: at once, at a cycle's start or end, several in one cycle, or none.
TEST(Recorder, RoundCyclesAgreeWithStepCycles) {
    const std::vector<Cell> dat = {cell(0, 0x00, 0, 0)};
    std::vector<Battle> battles(std::begin(kBattles), std::end(kBattles));
    battles.push_back({"two die at once, two live", {dat, kImp, dat, kImp}, {0, 1000, 2000, 3000}, 1, 50});
    battles.push_back({"dies at its second step among five", {kImp, kSuicide, kImp, kSuicide, dat}, {0, 1000, 2000, 3000, 4000}, 4, 40});
    battles.push_back({"all but one die", {kSuicide, dat, kImp, kSuicide}, {0, 1000, 2000, 3000}, 2, 30});
    battles.push_back({"alone, dies", {kSuicide}, {0}, 0, 10});
    battles.push_back({"nobody dies", {kImp, kImp, kImp}, {0, 1000, 2000}, 1, 700});
    std::vector<std::pair<std::string, Recorder>> recorded;
    for (const Battle& b : battles) {
        Mars m;
        place(m, b);
        Recorder r;
        std::vector<std::size_t> lengths;
        for (const auto& p : b.programs) lengths.push_back(p.size());
        begin_recording(r, m, b.positions, lengths, b.first, b.cycles);
        r.end = run_round(m, b.first, b.cycles, r);
        recorded.push_back({b.what, r});
    }
    // A death that skips a cycle, made by hand: of two programs, the second dies in cycle 1 with
    // 9 turns left, which leaves 3 after it, cycles 3 to 5 (a real round would end there).
    Recorder skip;
    skip.positions = {0, 1};
    skip.cycles = 5;
    skip.steps.assign(5, Recorder::Step{kEmptyCell, 0, 0, 0, 0, 0});
    skip.steps[1].died = 1;
    recorded.push_back({"a death skips a cycle", skip});

    for (const auto& [what, r] : recorded) {
        SCOPED_TRACE(what);
        const std::vector<uint32_t> cycles = step_cycles(r);
        // The steps in each cycle from 1 on, and those as runs.
        std::vector<uint64_t> in_cycle(cycles.empty() ? 0 : cycles.back(), 0);
        for (uint32_t c : cycles) ++in_cycle[c - 1];
        std::vector<std::pair<uint64_t, uint64_t>> want_runs;
        for (uint64_t k : in_cycle) {
            if (!want_runs.empty() && want_runs.back().first == k)
                ++want_runs.back().second;
            else
                want_runs.push_back({k, 1});
        }
        std::vector<std::pair<std::size_t, uint32_t>> want_deaths;
        for (std::size_t i = 0; i < r.steps.size(); ++i)
            if (r.steps[i].died) want_deaths.push_back({i, cycles[i]});

        const RoundCycles got = round_cycles(r);
        std::vector<std::pair<uint64_t, uint64_t>> runs;
        for (const RoundCycles::Run& run : got.runs) runs.push_back({run.steps, run.cycles});
        std::vector<std::pair<std::size_t, uint32_t>> deaths;
        for (const RoundCycles::Death& d : got.deaths) deaths.push_back({d.step, d.cycle});
        EXPECT_EQ(runs, want_runs);
        EXPECT_EQ(deaths, want_deaths);
    }
}

}  // namespace

}  // namespace recorder_test

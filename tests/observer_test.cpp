// What an observed round hands its observer: the log a block at a time, or one hook for each
// event; the two tell the same round, in the same order, under both rule sets.
#include "mars/engine/observer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mars/engine/rules86.h"
#include "mars/engine/rules88.h"
#include "mars/engine/simulator.h"

namespace observer_test {

using namespace brant;

namespace {

std::string cell_text(Cell c) { return std::to_string(c.code) + " " + std::to_string(c.a) + "," + std::to_string(c.b); }

// Overrides the hooks alone: the default `took` calls them.
struct HookObserver final : RoundObserver {
    std::vector<std::string> events;
    void executed(int program, uint32_t address, Cell cell) override {
        events.push_back("run " + std::to_string(program) + " @" + std::to_string(address) + " " + cell_text(cell));
    }
    void wrote(uint32_t address, Cell cell) override { events.push_back("write @" + std::to_string(address) + " " + cell_text(cell)); }
    void decremented(uint32_t address, Cell cell) override {
        events.push_back("decrement @" + std::to_string(address) + " " + cell_text(cell));
    }
    void queued(int program, uint32_t address, bool front) override {
        events.push_back("queue " + std::to_string(program) + " @" + std::to_string(address) + (front ? " front" : ""));
    }
    void died(int program) override { events.push_back("died " + std::to_string(program)); }
};

// Reads the log's arrays a block at a time, checking that the blocks follow one another.
struct BlockObserver final : RoundObserver {
    std::vector<std::string> events;
    std::vector<std::size_t> block_steps;
    uint32_t writes_before = 0, tasks_before = 0;
    void took(const StepLog& log) override {
        block_steps.push_back(log.step_count);
        EXPECT_EQ(log.write_base, writes_before);
        EXPECT_EQ(log.queue_base, tasks_before);
        for (std::size_t i = 0; i < log.step_count; ++i) {
            const StepLog::Step& s = log.steps[i];
            const std::string program = std::to_string(s.program);
            events.push_back("run " + program + " @" + std::to_string(s.address) + " " + cell_text(s.cell));
            for (std::size_t w = log.writes_begin(i); w < log.writes_end(i); ++w)
                events.push_back((log.writes[w].decremented ? "decrement @" : "write @") + std::to_string(log.writes[w].address) +
                                 " " + cell_text(log.writes[w].cell));
            for (std::size_t q = log.queue_begin(i); q < log.queue_end(i); ++q)
                events.push_back("queue " + program + " @" + std::to_string(log.queue[q] & ~StepLog::kFront) +
                                 (log.queue[q] & StepLog::kFront ? " front" : ""));
            if (s.died) events.push_back("died " + program);
        }
        writes_before += log.write_count;
        tasks_before += log.queue_count;
    }
};

// SPL 0 ; MOV <-1, <2 ; DJN -2, <-3: splits until full, predecrements on both sides.
const std::vector<Record> kSplitter = {{9, 0x01, 0, 0}, {1, 0x33, 0xFFFF, 2}, {7, 0x13, 0xFFFE, 0xFFFD}};
// JMP 2 ; <no instruction> ; DAT: dies on its second step.
const std::vector<Record> kSuicide = {{4, 0x10, 2, 0}, {12, 0x11, 5, 0xFFFF}, {0, 0x00, 0, 0}};
const std::vector<Record> kImp = {{1, 0x11, 0, 1}};

// A round over several blocks of the log, under each rule set (two imps keep it going when the
// others die): both observers hear of every step, store, predecrement, task and death, alike,
// and the round ends as the plain one.
TEST(RoundObserver, BlocksAndHooksTellTheSameRound) {
    const std::vector<std::vector<Record>> programs = {kSplitter, kSuicide, kImp, kImp};
    const std::vector<uint32_t> positions = {0, 3000, 6000, 7000};
    const uint64_t cycles = 2000;
    for (const RuleSet* rules : {&kRules88, &kRules86}) {
        SCOPED_TRACE(rules->shard_name ? rules->shard_name : "88");
        auto place = [&](Mars& m) {
            mars_init(m, 8000, 64, programs.size());
            clear_core(m, rules->empty_cell);
            for (std::size_t p = 0; p < programs.size(); ++p) {
                std::vector<Cell> cells;
                for (const Record& r : programs[p]) cells.push_back(rules->record_to_cell(r, 8000));
                place_program(m, p, cells, positions[p], 0);
            }
        };
        Mars plain, by_hooks, by_blocks;
        place(plain);
        place(by_hooks);
        place(by_blocks);
        HookObserver hooks;
        BlockObserver blocks;
        const RoundEnd end = rules->round(plain, 2, cycles);
        const RoundEnd hooks_end = rules->observed_round(by_hooks, 2, cycles, hooks);
        const RoundEnd blocks_end = rules->observed_round(by_blocks, 2, cycles, blocks);
        EXPECT_EQ(hooks_end.died_among, end.died_among);
        EXPECT_EQ(blocks_end.died_among, end.died_among);
        EXPECT_EQ(by_hooks.core, plain.core);

        EXPECT_EQ(hooks.events, blocks.events);
        std::size_t steps = 0;
        for (const std::string& e : hooks.events) steps += e.compare(0, 4, "run ") == 0;
        ASSERT_GT(blocks.block_steps.size(), 2u) << "the round fills the log more than once";
        std::size_t in_blocks = 0;
        for (std::size_t b = 0; b < blocks.block_steps.size(); ++b) {
            if (b + 1 < blocks.block_steps.size()) {
                EXPECT_EQ(blocks.block_steps[b], StepLog::kSteps) << b;
            }
            in_blocks += blocks.block_steps[b];
        }
        EXPECT_EQ(in_blocks, steps);
        for (const char* kind : {"write @", "decrement @", "queue ", "died 1"}) {
            bool seen = false;
            for (const std::string& e : hooks.events) seen = seen || e.compare(0, std::strlen(kind), kind) == 0;
            EXPECT_TRUE(seen) << kind;
        }
    }
}

}  // namespace

}  // namespace observer_test

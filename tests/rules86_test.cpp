// The '86 rules: small programs that run differently than under the '88 rules, the loading of
// records as they stand, and what a round reports to its observer.
#include "mars/engine/rules86.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "assembler/inmemory.h"
#include "mars/battle/loader.h"
#include "mars/output/recorder.h"

namespace rules86_test {

using namespace brant;

namespace {

constexpr uint32_t kCoreSize = 8000;

// The object file that the assembler makes of `lines`, each an instruction without a label.
std::string object_of(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\t" + line + "\n";
    const Assembly a = assemble_source(text, "test.rdc");
    EXPECT_EQ(a.errors, 0) << text;
    return a.object;
}

// The program the assembler makes of `lines`, loaded for a core of kCoreSize cells.
LoadedProgram program_of(const std::vector<std::string>& lines) {
    LoadedProgram p;
    std::string error;
    EXPECT_TRUE(load_program(object_of(lines), 100, p, error)) << error;
    return p;
}

// The cell that one line of Redcode becomes under these rules.
// The cells of a program under these rules.
std::vector<Cell> cells86(const LoadedProgram& p) { return program_cells(p, kRules86, kCoreSize); }

Cell cell_of(const std::string& line) { return cells86(program_of({line})).at(0); }

struct Written {
    uint32_t at;
    const char* line;
};

struct Case {
    std::vector<std::string> program;  // loaded at 0, its one task at 0, alone in the core
    int steps;                         // instructions run, fewer when the program dies first
    std::vector<Written> after;        // the cells that differ from the program as loaded
    std::vector<uint32_t> queue;       // the task queue after the steps, next first
};

void PrintTo(const Case& c, std::ostream* os) {
    for (const std::string& line : c.program) *os << line << " / ";
    *os << c.steps << " steps";
}

const std::vector<std::string> kSplitFirst = {"SPL 3", "MOV #1, 4", "DAT #0", "MOV #2, 2", "DAT #0", "DAT #0"};
const std::vector<std::string> kSplitLoop = {"SPL 0", "DAT #0"};

std::vector<uint32_t> tasks_at(uint32_t first, uint32_t at, std::size_t count) {
    std::vector<uint32_t> q(count, at);
    if (count) q[0] = first;
    return q;
}

const Case kCases[] = {
    // SPL's new task runs next; under the '88 rules the MOV at 1 would run first and cell 5
    // would end holding 2.
    {kSplitFirst, 1, {}, {3, 1}},
    {kSplitFirst, 3, {{5, "DAT #1"}}, {4, 2}},
    // At most 64 tasks: a full queue takes only the successor.
    {kSplitLoop, 2, {}, {0, 1, 1}},
    {kSplitLoop, 63, {}, tasks_at(0, 1, 64)},
    {kSplitLoop, 64, {}, tasks_at(1, 1, 64)},
    {kSplitLoop, 128, {}, {}},
    // ADD without an immediate adds B fields only: '88 would make it MOV 8, 10.
    {{"ADD 1, 2", "MOV 3, 4", "MOV 5, 6"}, 1, {{2, "MOV 5, 10"}}, {1}},
    // Both operands read the cell before either decrement; the shared pointer is lowered twice.
    {{"MOV <3, <3", "DAT #11", "DAT #22", "DAT #0"}, 1, {{3, "DAT #-2"}}, {1}},
    // The B operand's @ reads the pointer before the A operand's < lowers it.
    {{"MOV <2, @2", "DAT #11", "DAT #1", "DAT #33"}, 1, {{2, "DAT #0"}, {3, "DAT #1"}}, {1}},
    // JMZ tests the value register, read before its own decrement made it zero.
    {{"JMZ 2, <1", "DAT #1", "DAT #0"}, 1, {{1, "DAT #0"}}, {1}},
    // Both operands designate cell 2, read before the decrements: equal, so it skips.
    {{"CMP <3, <3", "DAT #0", "DAT #7", "DAT #0"}, 1, {{3, "DAT #-2"}}, {2}},
    // DJN lowers the cell its decrement already lowered, and tests the register, 1 less one.
    {{"DJN 0, <1", "DAT #1"}, 1, {{1, "DAT #-1"}}, {1}},
    // ADD stores the register's B plus 1 over the decrement.
    {{"ADD #1, <1", "DAT #1"}, 1, {{1, "DAT #2"}}, {1}},
};

class Rules86Case : public ::testing::TestWithParam<Case> {};

TEST_P(Rules86Case, StateAfterSteps) {
    const Case& c = GetParam();
    LoadedProgram p = program_of(c.program);
    std::vector<Cell> cells = cells86(p);
    Mars m;
    mars_init(m, kCoreSize, kTaskLimit86, 1);
    clear_core(m, kEmptyCell86);
    place_program(m, 0, cells, 0, 0);
    for (int i = 0; i < c.steps && m.tasks[0].size() > 0; ++i) step86(m, 0);
    std::vector<Cell> want(kCoreSize, kEmptyCell86);
    for (std::size_t i = 0; i < cells.size(); ++i) want[i] = cells[i];
    for (const Written& w : c.after) want[w.at] = cell_of(w.line);
    for (uint32_t i = 0; i < kCoreSize; ++i) EXPECT_EQ(m.core[i], want[i]) << "cell " << i;
    EXPECT_EQ(m.tasks[0].contents(), c.queue);
}

INSTANTIATE_TEST_SUITE_P(Programs, Rules86Case, ::testing::ValuesIn(kCases));

// Records run as the object holds them, fields unmoved, with values reduced to the core; the
// same records under the '88 rules have SPL's operand moved to A.
TEST(Rules86, LoadsRecordsAsTheyStand) {
    LoadedProgram p = program_of({"SPL -1", "JMP 5", "DAT <-2", "MOV #3, @4"});
    std::vector<Cell> cells = cells86(p);
    const Cell want[] = {
        {0, kCoreSize - 1, cell_code(SPL, 0, IMMEDIATE, DIRECT), 0},
        {5, 0, cell_code(JMP, 0, DIRECT, IMMEDIATE), 0},
        {0, kCoreSize - 2, cell_code(DAT, 0, IMMEDIATE, PREDECREMENT), 0},
        {3, 4, cell_code(MOV, 0, IMMEDIATE, INDIRECT), 0},
    };
    ASSERT_EQ(cells.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(cells[i], want[i]) << "record " << i;
    EXPECT_EQ(record_cell(p.records[0], kCoreSize).a, kCoreSize - 1);
    EXPECT_EQ(kEmptyCell86, Cell{});  // the zero record
    // A record that stands for no instruction keeps its bytes, as under the '88 rules.
    const Record bad{12, 0x11, 1, 2};
    EXPECT_EQ(rules86_cell(bad, kCoreSize), record_cell(bad, kCoreSize));
}

// Whole cells compare equal when they are the same, except that two DATs need only the same B.
TEST(Rules86, CompareOfWholeCells) {
    struct Row {
        const char* x;
        const char* y;
        bool skips;
    };
    const Row rows[] = {
        {"MOV 1, 2", "MOV 1, 2", true},
        {"MOV 1, 2", "MOV 1, @2", false},
        {"MOV 1, 2", "ADD 1, 2", false},
        {"MOV 1, 2", "MOV 9, 2", false},
        {"DAT #5", "DAT #5", true},
        {"DAT #5", "DAT 5", false},
        {"DAT #5", "DAT #6", false},
    };
    for (const Row& r : rows) {
        for (bool differ_in_a : {false, true}) {
            LoadedProgram p = program_of({"CMP 1, 2", r.x, r.y});
            std::vector<Cell> cells = cells86(p);
            // A DAT's A field is not the assembler's to set: write one into the second cell.
            if (differ_in_a) cells[2].a = 7;
            const bool dat = code_opcode(cells[1].code) == DAT && code_opcode(cells[2].code) == DAT;
            Mars m;
            mars_init(m, kCoreSize, kTaskLimit86, 1);
            clear_core(m, kEmptyCell86);
            place_program(m, 0, cells, 0, 0);
            step86(m, 0);
            const bool want = r.skips && (dat || !differ_in_a);
            EXPECT_EQ(m.tasks[0].contents(), std::vector<uint32_t>{want ? 2u : 1u})
                << r.x << " against " << r.y << (differ_in_a ? " with another A value" : "");
        }
    }
}

// Every event a round reports, as text: rebuilt from what the recorder of a replay kept, the
// observer that recording really uses (a step's stores all come before its new tasks).
std::vector<std::string> events_of(const brant::Recorder& recorder) {
    std::vector<std::string> events;
    for (std::size_t i = 0; i < recorder.steps.size(); ++i) {
        const brant::Recorder::Step& s = recorder.steps[i];
        const std::string program = std::to_string(s.program);
        events.push_back("run " + program + " at " + std::to_string(s.address) + " code " + std::to_string(s.cell.code));
        for (std::size_t w = s.write_begin; w < writes_end(recorder, i); ++w)
            events.push_back("wrote " + std::to_string(recorder.writes[w].address) + " b " +
                             std::to_string(recorder.writes[w].cell.b));
        for (std::size_t q = s.queue_begin; q < queue_end(recorder, i); ++q) {
            const uint32_t entry = recorder.queue[q];
            events.push_back("queued " + program + " " + std::to_string(entry & ~brant::Recorder::kFront) +
                             (entry & brant::Recorder::kFront ? " front" : " back"));
        }
        if (s.died) events.push_back("died " + program);
    }
    return events;
}

// The round reports each instruction before its stores, the tasks it adds after them (SPL's new
// task at the front), every store including a decrement and one that changes nothing, and the death.
TEST(Rules86, RoundReportsEveryEvent) {
    LoadedProgram p = program_of({"SPL 2", "DAT #1", "MOV 3, <-1", "DAT #0"});
    std::vector<Cell> cells = cells86(p);
    Mars m;
    mars_init(m, kCoreSize, kTaskLimit86, 1);
    clear_core(m, kEmptyCell86);
    place_program(m, 0, cells, 0, 0);
    brant::Recorder r;
    RoundEnd end = run_round86(m, 0, 100, r);
    const std::string spl = std::to_string(cells[0].code), mov = std::to_string(cells[2].code),
                      dat = std::to_string(cells[3].code);
    const std::vector<std::string> want = {
        "run 0 at 0 code " + spl,
        "queued 0 1 back",
        "queued 0 2 front",
        "run 0 at 2 code " + mov,  // MOV 3, <-1: copies cell 5 to cell 1 + 1 - 1, then...
        "wrote 1 b 0",             // ...cell 1's B lowered first
        "wrote 1 b 0",             // and the copy of an empty cell over it, after the decrement
        "queued 0 3 back",
        "run 0 at 1 code " + std::to_string(kEmptyCell86.code),
        "run 0 at 3 code " + dat,
        "died 0",
    };
    EXPECT_EQ(events_of(r), want);
    EXPECT_EQ(end.alive, 0u);
    EXPECT_EQ(end.died_among, std::vector<uint32_t>{1});
}

}  // namespace

}  // namespace rules86_test

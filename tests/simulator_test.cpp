// The simulator's semantics, one row per behaviour: each opcode with each modifier, the
// order in which operands are evaluated and written, task queues and values at the core's edges.
#include "mars/engine/simulator.h"

#include "mars/output/recorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <ostream>
#include <sstream>
#include <vector>

namespace simulator_test {

using namespace brant;

namespace {

// "MOV.I $1, @-2" as a cell of a core of `coresize` cells.
Cell cell(const std::string& text, uint32_t coresize) {
    static const char* const kOps[] = {"DAT", "MOV", "ADD", "SUB", "JMP", "JMZ", "JMN", "DJN", "CMP", "SPL"};
    static const char kModes[] = "#$@<";
    Instruction in;
    for (int i = 0; i < 10; ++i)
        if (text.compare(0, 3, kOps[i]) == 0) in.opcode = static_cast<uint8_t>(i);
    std::size_t space = text.find(' ');
    std::string mod = text.substr(4, space - 4);
    for (int i = 0; i < kModifierCount; ++i)
        if (mod == modifier_name(static_cast<Modifier>(i))) in.modifier = static_cast<Modifier>(i);
    std::size_t comma = text.find(',');
    in.amode = static_cast<uint8_t>(std::strchr(kModes, text[space + 1]) - kModes);
    in.a = static_cast<int16_t>(std::atoi(text.c_str() + space + 2));
    in.bmode = static_cast<uint8_t>(std::strchr(kModes, text[comma + 2]) - kModes);
    in.b = static_cast<int16_t>(std::atoi(text.c_str() + comma + 3));
    return to_cell(in, coresize);
}

struct Placed {
    int32_t at;  // location; negative counts back from the end of the core
    const char* text;
};

struct Case {
    const char* what;
    std::vector<Placed> before;   // the rest of the core is DAT.F $0, $0
    int steps;                    // instructions run by the one program, whose first task is at 0
    std::vector<Placed> after;    // cells expected after the steps
    std::vector<uint32_t> queue;  // the program's tasks after the steps, next first
    uint32_t processes = 8000;
    uint32_t coresize = 8000;
    int32_t start = 0;            // where the first task starts
};

// A case shows as what it tests, not as the bytes of its fields.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

const Case kCases[] = {
    // MOV: what each modifier copies from the A operand's cell into the B operand's cell.
    {"MOV.A", {{0, "MOV.A $1, $2"}, {1, "DAT.F #5, #6"}, {2, "DAT.F #7, #8"}}, 1, {{2, "DAT.F #5, #8"}}, {1}},
    {"MOV.B", {{0, "MOV.B $1, $2"}, {1, "DAT.F #5, #6"}, {2, "DAT.F #7, #8"}}, 1, {{2, "DAT.F #7, #6"}}, {1}},
    {"MOV.AB", {{0, "MOV.AB $1, $2"}, {1, "DAT.F #5, #6"}, {2, "DAT.F #7, #8"}}, 1, {{2, "DAT.F #7, #5"}}, {1}},
    {"MOV.BA", {{0, "MOV.BA $1, $2"}, {1, "DAT.F #5, #6"}, {2, "DAT.F #7, #8"}}, 1, {{2, "DAT.F #6, #8"}}, {1}},
    {"MOV.F", {{0, "MOV.F $1, $2"}, {1, "DAT.F #5, #6"}, {2, "DAT.F #7, #8"}}, 1, {{2, "DAT.F #5, #6"}}, {1}},
    {"MOV.X", {{0, "MOV.X $1, $2"}, {1, "DAT.F #5, #6"}, {2, "DAT.F #7, #8"}}, 1, {{2, "DAT.F #6, #5"}}, {1}},
    {"MOV.I", {{0, "MOV.I $1, $2"}, {1, "SPL.B @5, <6"}, {2, "DAT.F #7, #8"}}, 1, {{2, "SPL.B @5, <6"}}, {1}},
    {"MOV.AB with an immediate A moves the A value itself",
     {{0, "MOV.AB #9, $1"}}, 1, {{1, "DAT.F $0, $9"}}, {1}},
    {"MOV.I with an immediate B writes over its own cell",
     {{0, "MOV.I $1, #0"}, {1, "JMP.B $3, $4"}}, 1, {{0, "JMP.B $3, $4"}}, {1}},

    // ADD and SUB: every modifier, with results reduced modulo the core size.
    {"ADD.A", {{0, "ADD.A $1, $2"}, {1, "DAT.F #5, #6"}, {2, "DAT.F #7, #8"}}, 1, {{2, "DAT.F #12, #8"}}, {1}},
    {"ADD.B", {{0, "ADD.B $1, $2"}, {1, "DAT.F #5, #6"}, {2, "DAT.F #7, #8"}}, 1, {{2, "DAT.F #7, #14"}}, {1}},
    {"ADD.AB", {{0, "ADD.AB $1, $2"}, {1, "DAT.F #5, #6"}, {2, "DAT.F #7, #8"}}, 1, {{2, "DAT.F #7, #13"}}, {1}},
    {"ADD.BA", {{0, "ADD.BA $1, $2"}, {1, "DAT.F #5, #6"}, {2, "DAT.F #7, #8"}}, 1, {{2, "DAT.F #13, #8"}}, {1}},
    {"ADD.F", {{0, "ADD.F $1, $2"}, {1, "DAT.F #5, #6"}, {2, "DAT.F #7, #8"}}, 1, {{2, "DAT.F #12, #14"}}, {1}},
    {"ADD.X", {{0, "ADD.X $1, $2"}, {1, "DAT.F #5, #6"}, {2, "DAT.F #7, #8"}}, 1, {{2, "DAT.F #13, #13"}}, {1}},
    {"ADD.I", {{0, "ADD.I $1, $2"}, {1, "DAT.F #5, #6"}, {2, "DAT.F #7, #8"}}, 1, {{2, "DAT.F #12, #14"}}, {1}},
    {"SUB.A", {{0, "SUB.A $1, $2"}, {1, "DAT.F #5, #6"}, {2, "DAT.F #7, #8"}}, 1, {{2, "DAT.F #2, #8"}}, {1}},
    {"SUB.B", {{0, "SUB.B $1, $2"}, {1, "DAT.F #5, #6"}, {2, "DAT.F #7, #8"}}, 1, {{2, "DAT.F #7, #2"}}, {1}},
    {"SUB.AB", {{0, "SUB.AB $1, $2"}, {1, "DAT.F #5, #6"}, {2, "DAT.F #7, #8"}}, 1, {{2, "DAT.F #7, #3"}}, {1}},
    {"SUB.BA", {{0, "SUB.BA $1, $2"}, {1, "DAT.F #5, #6"}, {2, "DAT.F #7, #8"}}, 1, {{2, "DAT.F #1, #8"}}, {1}},
    {"SUB.F", {{0, "SUB.F $1, $2"}, {1, "DAT.F #5, #6"}, {2, "DAT.F #7, #8"}}, 1, {{2, "DAT.F #2, #2"}}, {1}},
    {"SUB.X", {{0, "SUB.X $1, $2"}, {1, "DAT.F #5, #6"}, {2, "DAT.F #7, #8"}}, 1, {{2, "DAT.F #1, #3"}}, {1}},
    {"SUB.I", {{0, "SUB.I $1, $2"}, {1, "DAT.F #5, #6"}, {2, "DAT.F #7, #8"}}, 1, {{2, "DAT.F #2, #2"}}, {1}},
    {"SUB below zero wraps to the top of the core",
     {{0, "SUB.AB #3, $1"}, {1, "DAT.F #0, #1"}}, 1, {{1, "DAT.F #0, #-2"}}, {1}},
    {"ADD past the top of the core wraps to zero",
     {{0, "ADD.AB #1, $1"}, {1, "DAT.F #0, #-1"}}, 1, {{1, "DAT.F #0, #0"}}, {1}},

    // Jumps: the A operand is the target; the modifier picks the fields that are tested.
    {"JMP", {{0, "JMP.B $5, $0"}}, 1, {}, {5}},
    {"JMP through an indirect A", {{0, "JMP.B @1, $0"}, {1, "DAT.F #0, #3"}}, 1, {}, {4}},
    {"JMZ.A jumps on a zero A", {{0, "JMZ.A $5, $1"}, {1, "DAT.F #0, #1"}}, 1, {}, {5}},
    {"JMZ.A ignores B", {{0, "JMZ.A $5, $1"}, {1, "DAT.F #1, #0"}}, 1, {}, {1}},
    {"JMZ.B jumps on a zero B", {{0, "JMZ.B $5, $1"}, {1, "DAT.F #1, #0"}}, 1, {}, {5}},
    {"JMZ.BA tests A", {{0, "JMZ.BA $5, $1"}, {1, "DAT.F #0, #1"}}, 1, {}, {5}},
    {"JMZ.AB tests B", {{0, "JMZ.AB $5, $1"}, {1, "DAT.F #0, #1"}}, 1, {}, {1}},
    {"JMZ.F needs both zero", {{0, "JMZ.F $5, $1"}, {1, "DAT.F #0, #1"}}, 1, {}, {1}},
    {"JMZ.X needs both zero", {{0, "JMZ.X $5, $1"}, {1, "DAT.F #0, #0"}}, 1, {}, {5}},
    {"JMZ.I needs both zero", {{0, "JMZ.I $5, $1"}, {1, "DAT.F #1, #0"}}, 1, {}, {1}},
    {"JMZ.B on its own cell", {{0, "JMZ.B $5, $0"}}, 1, {}, {5}},
    {"JMN.A jumps on a non-zero A", {{0, "JMN.A $5, $1"}, {1, "DAT.F #1, #0"}}, 1, {}, {5}},
    {"JMN.B falls through on a zero B", {{0, "JMN.B $5, $1"}, {1, "DAT.F #1, #0"}}, 1, {}, {1}},
    {"JMN.BA tests A", {{0, "JMN.BA $5, $1"}, {1, "DAT.F #0, #1"}}, 1, {}, {1}},
    {"JMN.AB tests B", {{0, "JMN.AB $5, $1"}, {1, "DAT.F #0, #1"}}, 1, {}, {5}},
    {"JMN.F jumps on either non-zero", {{0, "JMN.F $5, $1"}, {1, "DAT.F #0, #1"}}, 1, {}, {5}},
    {"JMN.X falls through on both zero", {{0, "JMN.X $5, $1"}, {1, "DAT.F #0, #0"}}, 1, {}, {1}},
    {"JMN.I jumps on either non-zero", {{0, "JMN.I $5, $1"}, {1, "DAT.F #1, #0"}}, 1, {}, {5}},
    {"DJN.B decrements and jumps while not zero",
     {{0, "DJN.B $5, $1"}, {1, "DAT.F #0, #2"}}, 1, {{1, "DAT.F #0, #1"}}, {5}},
    {"DJN.B falls through when it reaches zero",
     {{0, "DJN.B $5, $1"}, {1, "DAT.F #7, #1"}}, 1, {{1, "DAT.F #7, #0"}}, {1}},
    {"DJN.B from zero wraps and jumps", {{0, "DJN.B $5, $1"}, {1, "DAT.F #0, #0"}}, 1, {{1, "DAT.F #0, #-1"}}, {5}},
    {"DJN.A", {{0, "DJN.A $5, $1"}, {1, "DAT.F #1, #9"}}, 1, {{1, "DAT.F #0, #9"}}, {1}},
    {"DJN.BA decrements A", {{0, "DJN.BA $5, $1"}, {1, "DAT.F #2, #9"}}, 1, {{1, "DAT.F #1, #9"}}, {5}},
    {"DJN.AB decrements B", {{0, "DJN.AB $5, $1"}, {1, "DAT.F #9, #2"}}, 1, {{1, "DAT.F #9, #1"}}, {5}},
    {"DJN.F decrements both and jumps unless both reach zero",
     {{0, "DJN.F $5, $1"}, {1, "DAT.F #1, #2"}}, 1, {{1, "DAT.F #0, #1"}}, {5}},
    {"DJN.X falls through when both reach zero",
     {{0, "DJN.X $5, $1"}, {1, "DAT.F #1, #1"}}, 1, {{1, "DAT.F #0, #0"}}, {1}},
    {"DJN.I", {{0, "DJN.I $5, $1"}, {1, "DAT.F #3, #1"}}, 1, {{1, "DAT.F #2, #0"}}, {5}},
    {"DJN on its own cell counts its own B down, then falls through",
     {{0, "DJN.B $0, #2"}}, 2, {{0, "DJN.B $0, #0"}}, {1}},

    // CMP skips the next instruction when the fields the modifier names are equal.
    {"CMP.A", {{0, "CMP.A $1, $2"}, {1, "DAT.F #5, #6"}, {2, "DAT.F #5, #8"}}, 1, {}, {2}},
    {"CMP.B", {{0, "CMP.B $1, $2"}, {1, "DAT.F #5, #6"}, {2, "DAT.F #5, #8"}}, 1, {}, {1}},
    {"CMP.AB", {{0, "CMP.AB $1, $2"}, {1, "DAT.F #5, #6"}, {2, "DAT.F #7, #5"}}, 1, {}, {2}},
    {"CMP.BA", {{0, "CMP.BA $1, $2"}, {1, "DAT.F #5, #6"}, {2, "DAT.F #6, #5"}}, 1, {}, {2}},
    {"CMP.F", {{0, "CMP.F $1, $2"}, {1, "DAT.F #5, #6"}, {2, "DAT.F #5, #7"}}, 1, {}, {1}},
    {"CMP.X", {{0, "CMP.X $1, $2"}, {1, "DAT.F #5, #6"}, {2, "DAT.F #6, #5"}}, 1, {}, {2}},
    {"CMP.I equal cells", {{0, "CMP.I $1, $2"}, {1, "MOV.I $5, @6"}, {2, "MOV.I $5, @6"}}, 1, {}, {2}},
    {"CMP.I tells modes apart", {{0, "CMP.I $1, $2"}, {1, "MOV.I $5, @6"}, {2, "MOV.I $5, $6"}}, 1, {}, {1}},
    {"CMP.I tells modifiers apart", {{0, "CMP.I $1, $2"}, {1, "MOV.I $5, $6"}, {2, "MOV.F $5, $6"}}, 1, {}, {1}},
    {"CMP.B with an immediate B compares with its own cell",
     {{0, "CMP.B $1, #4"}, {1, "DAT.F #0, #4"}}, 1, {}, {2}},
    {"CMP skips past the top of the core", {{-1, "CMP.B $0, $0"}}, 1, {}, {1}, 8000, 8000, -1},

    // Tasks: SPL, DAT, and the process limit.
    {"SPL queues the next instruction, then the new task", {{0, "SPL.B $3, $0"}}, 1, {}, {1, 3}},
    {"SPL at the process limit queues only the next instruction",
     {{0, "SPL.B $0, $0"}, {1, "SPL.B $5, $0"}}, 2, {}, {0, 2}, 2},
    {"a process limit of one makes SPL a plain step", {{0, "SPL.B $3, $0"}}, 1, {}, {1}, 1},
    {"DAT ends the task", {{0, "DAT.F #0, #0"}}, 1, {}, {}},
    {"DAT evaluates its operands before the task ends",
     {{0, "DAT.F <1, <2"}, {1, "DAT.F #0, #5"}, {2, "DAT.F #0, #5"}}, 1,
     {{1, "DAT.F #0, #4"}, {2, "DAT.F #0, #4"}}, {}},
    {"an empty cell ends the task", {}, 1, {}, {}},

    // Operand evaluation: A before B, into registers; < writes as it evaluates.
    {"< decrements the pointer before it is used",
     {{0, "MOV.I $1, <2"}, {1, "DAT.F #1, #1"}, {2, "DAT.F #0, #3"}}, 1,
     {{2, "DAT.F #0, #2"}, {4, "DAT.F #1, #1"}}, {1}},
    {"< on a pointer used by both operands decrements it twice",
     {{0, "MOV.I <2, <2"}, {2, "DAT.F #0, #5"}, {6, "JMP.B $1, $2"}}, 1,
     {{2, "DAT.F #0, #3"}, {5, "JMP.B $1, $2"}, {6, "JMP.B $1, $2"}}, {1}},
    {"the A operand is read before the B operand's decrement changes its cell",
     {{0, "MOV.I $2, <2"}, {2, "DAT.F #7, #3"}}, 1, {{2, "DAT.F #7, #2"}, {4, "DAT.F #7, #3"}}, {1}},
    {"an immediate B reads its cell as the A operand's decrement left it",
     {{0, "ADD.B <0, #5"}, {4, "DAT.F #0, #10"}}, 1, {{0, "ADD.B <0, #14"}}, {1}},
    {"an immediate A takes both values from the instruction as fetched",
     {{0, "MOV.F #3, <0"}}, 1, {{0, "MOV.F #3, <-1"}, {-1, "DAT.F $3, $0"}}, {1}},
    {"a program jumps into its own DAT by its own decrement",
     {{0, "JMP.B <1, $0"}, {1, "DAT.F #0, #1"}}, 2, {{1, "DAT.F #0, #0"}}, {}},
    {"a decrement of zero wraps to the top of the core",
     {{0, "JMP.B <1, $0"}, {1, "DAT.F #0, #0"}}, 1, {{1, "DAT.F #0, #-1"}}, {0}},

    // The core's edges: locations and values taken modulo the core size.
    {"operands wrap past the top of the core",
     {{0, "MOV.I $0, $-1"}}, 1, {{-1, "MOV.I $0, $-1"}}, {1}},
    {"the next instruction after the top of the core is 0",
     {{-1, "MOV.I $0, $1"}}, 1, {{0, "MOV.I $0, $1"}}, {0}, 8000, 8000, -1},
    {"a small core: values beyond it are reduced",
     {{0, "MOV.I $0, $13"}}, 1, {{3, "MOV.I $0, $3"}}, {1}, 8000, 10},
};

class SimulatorCase : public ::testing::TestWithParam<Case> {};

TEST_P(SimulatorCase, StepsAsTheRulesSay) {
    const Case& c = GetParam();
    Mars m;
    mars_init(m, c.coresize, c.processes, 1);
    clear_core(m);
    auto loc = [&](int32_t at) { return static_cast<uint32_t>((at + static_cast<int32_t>(c.coresize)) % c.coresize); };
    for (const Placed& p : c.before) m.core[loc(p.at)] = cell(p.text, c.coresize);
    m.tasks[0].push(loc(c.start));
    for (int i = 0; i < c.steps; ++i) step(m, 0);
    std::vector<Cell> want(c.coresize, kEmptyCell);
    for (const Placed& p : c.before) want[loc(p.at)] = cell(p.text, c.coresize);
    for (const Placed& p : c.after) want[loc(p.at)] = cell(p.text, c.coresize);
    for (uint32_t i = 0; i < c.coresize; ++i) EXPECT_EQ(m.core[i], want[i]) << "cell " << i;
    EXPECT_EQ(m.tasks[0].contents(), c.queue);
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Rules, SimulatorCase, ::testing::ValuesIn(kCases), case_name);

// Programs take turns, one instruction each; a round ends when one is left, or at the cycle limit.
TEST(RunRound, TurnsDeathsAndTheCycleLimit) {
    Mars m;
    mars_init(m, 8000, 8000, 2);
    clear_core(m);
    // The first program bombs the cell the second runs next; moving first, it wins.
    place_program(m, 0, {cell("MOV.I $3, $102", 8000), cell("JMP.B $0, $0", 8000)}, 0, 0);
    place_program(m, 1, {cell("JMP.B $0, $0", 8000)}, 102, 0);
    RoundEnd end = run_round(m, 0, 100);
    EXPECT_EQ(end.alive, 1u);
    EXPECT_EQ(end.died_among, (std::vector<uint32_t>{0, 2}));

    // Two programs that never die tie after the cycle limit, each having run its share.
    clear_core(m);
    place_program(m, 0, {cell("JMP.B $0, $0", 8000)}, 0, 0);
    place_program(m, 1, {cell("JMP.B $0, $0", 8000)}, 4000, 0);
    end = run_round(m, 1, 80000);
    EXPECT_EQ(end.alive, 2u);
    EXPECT_EQ(end.died_among, (std::vector<uint32_t>{0, 0}));

    // A program alone runs until it dies.
    Mars one;
    mars_init(one, 8000, 8000, 1);
    clear_core(one);
    place_program(one, 0, {cell("JMP.B <1, $0", 8000), cell("DAT.F #0, #1", 8000)}, 0, 0);
    end = run_round(one, 0, 80000);
    EXPECT_EQ(end.alive, 0u);
    EXPECT_EQ(end.died_among, (std::vector<uint32_t>{1}));
}

// An observer that watches nothing: the observed round runs every turn to the round's true end.
struct Watcher : RoundObserver {
    void executed(int, uint32_t, Cell) override {}
    void wrote(uint32_t, Cell) override {}
    void queued(int, uint32_t, bool) override {}
    void died(int) override {}
};

// The plain round of two programs ends as soon as its result is settled, with the end the round
// run to its cycle limit has: the same as the observed round, which runs every turn. A plain round
// that runs to its end leaves the queues as the observed round does.
TEST(RunRound, EndsWhenItsResultIsSettledWithTheEndOfTheWholeRound) {
    const Cell illegal{0, 0, static_cast<uint16_t>(kIllegalCode), 0x000B};
    struct Settle {
        const char* what;
        Cell blank;                   // what fills the rest of the core
        std::vector<Cell> a, b;       // placed at 0 and 32, each with its task at its first cell
        uint32_t processes, cycles;
        std::vector<uint32_t> died_among;
        bool early;                   // whether the plain round ends before its cycle limit
    };
    const uint32_t size = 64;
    auto c = [&](const char* text) { return cell(text, size); };
    const std::vector<Cell> spawner = {c("SPL.B $0, $0"), c("JMP.B $-1, $0")};  // a task more each turn
    // Trees of eight SPLs, each splitting both ways onto the next cell: 256 tasks reach the cell
    // after them after 255 turns, a DAT that ends them or a loop that keeps them.
    std::vector<Cell> spl_tree(8, c("SPL.B $1, $0")), kept_tree = spl_tree;
    spl_tree.push_back(c("DAT.F #0, #0"));
    kept_tree.push_back(c("JMP.B $0, $0"));
    // A DJN that decrements the A field of the jump it lands on, whose target moves onto a DAT:
    // the look before the first turn sees the jump's target as it will not be.
    auto retargeted = [&](const char* djn) {
        return std::vector<Cell>{c(djn), c("JMP.B $2, $0"), c("DAT.F #0, #0"), c("JMP.B $-3, $0")};
    };
    const Settle kSettles[] = {
        {"imps overwrite every DAT", kEmptyCell, {c("MOV.I $0, $1")}, {c("MOV.I $0, $1")}, 64, 80000, {0, 0}, true},
        {"both have more tasks than turns left", kEmptyCell, spawner, spawner, 300, 2000,
         {0, 0}, true},
        {"the second dies on its very last turn", kEmptyCell, spawner,
         {c("DJN.B $0, #1999"), c("DAT.F #0, #0")}, 16, 2000, {0, 2}, false},
        {"no cell ends a task", c("JMP.B $0, $0"), {c("JMP.B $0, $0")}, {c("DJN.B $0, #1000"), c("JMP.B $0, $0")},
         64, 2000, {0, 0}, true},
        {"an illegal cell ends the task that runs it", c("JMP.B $0, $0"), {c("JMP.B $0, $0")},
         {c("DJN.B $0, #1000"), illegal}, 64, 2000, {0, 2}, false},
        {"a DAT moved over a cell that ends none is counted", c("JMP.B $0, $0"),
         {c("MOV.I $2, $10"), c("JMP.B $0, $0"), c("DAT.F #0, #0")},
         {c("MOV.I $2, $-30"), c("DJN.B $0, #1000"), c("JMP.B $-24, $0")}, 64, 2000, {0, 2}, false},
        {"tasks come and go, one and two", kEmptyCell, {c("SPL.B $2, $0"), c("DAT.F #0, #0"), c("JMP.B $-2, $0")},
         {c("SPL.B $0, $0"), c("MOV.I $-1, $2"), c("DAT.F #0, #0")}, 16, 2001, {0, 0}, false},
        {"nothing changes a code or an A field, and no task reaches a DAT", kEmptyCell,
         {c("SPL.B $2, $0"), c("JMP.B $0, <-3"), c("JMP.B $0, <-1")},
         {c("SPL.B $2, $0"), c("JMP.B $0, <-3"), c("JMP.B $0, <-1")}, 64, 80000, {0, 0}, true},
        {"nothing changes a code or an A field, but a DJN's other way reaches a DAT", kEmptyCell,
         {c("JMP.B $0, $0")}, {c("DJN.B $0, #1000"), c("DAT.F #0, #0")}, 64, 2000, {0, 2}, false},
        {"a jump through a B field may go anywhere", kEmptyCell, {c("JMP.B @0, $0")}, {c("JMP.B $0, $0")}, 64, 2000,
         {0, 0}, false},
        {"a cell that could change a code, which no task runs", kEmptyCell, {c("JMP.B $0, $0"), c("MOV.I $0, $1")},
         {c("JMP.B $0, $0")}, 64, 2000, {0, 0}, true},
        {"a task runs a cell that can change an A field", kEmptyCell, {c("ADD.F #0, $1"), c("JMP.B $-1, $0")},
         {c("JMP.B $0, $0")}, 64, 2000, {0, 0}, false},
        {"a task runs a cell that can change a code", kEmptyCell, {c("MOV.I $0, $0"), c("JMP.B $-1, $0")},
         {c("JMP.B $0, $0")}, 64, 2000, {0, 0}, false},
        // After 256 pairs the second holds 255 tasks, each at its DAT, and 255 turns are left: it
        // dies on the round's last turn.
        {"the second holds as many tasks as turns left and dies on its last", kEmptyCell, kept_tree, spl_tree, 300,
         511, {0, 2}, false},
        {"a DJN.A retargets a jump onto a DAT", kEmptyCell, {c("JMP.B $0, $0")}, retargeted("DJN.A $1, $1"), 64, 2000,
         {0, 2}, false},
        {"a DJN.BA retargets a jump onto a DAT", kEmptyCell, {c("JMP.B $0, $0")}, retargeted("DJN.BA $1, $1"), 64,
         2000, {0, 2}, false},
        {"a DJN.F retargets a jump onto a DAT", kEmptyCell, {c("JMP.B $0, $0")}, retargeted("DJN.F $1, $1"), 64, 2000,
         {0, 2}, false},
        {"a DJN.X retargets a jump onto a DAT", kEmptyCell, {c("JMP.B $0, $0")}, retargeted("DJN.X $1, $1"), 64, 2000,
         {0, 2}, false},
        {"a DJN.I retargets a jump onto a DAT", kEmptyCell, {c("JMP.B $0, $0")}, retargeted("DJN.I $1, $1"), 64, 2000,
         {0, 2}, false},
        {"a CMP's skip lands on a DAT", kEmptyCell, {c("JMP.B $0, $0")},
         {c("CMP.I $0, $0"), c("JMP.B $0, $0"), c("DAT.F #0, #0")}, 64, 2000, {0, 2}, false},
        {"a jump through a predecremented B field lands on a DAT", kEmptyCell, {c("JMP.B $0, $0")},
         {c("JMP.B <2, $0"), c("DAT.F #0, #0"), c("JMP.B $0, $0")}, 64, 2000, {0, 2}, false},
    };
    for (const Settle& t : kSettles) {
        RoundEnd ends[2];
        uint64_t turns[2];
        std::vector<uint32_t> queues[2][2];
        for (int observed = 0; observed < 2; ++observed) {
            Mars m;
            mars_init(m, size, t.processes, 2);
            clear_core(m, t.blank);
            place_program(m, 0, t.a, 0, 0);
            place_program(m, 1, t.b, 32, 0);
            Watcher w;
            ends[observed] = observed ? run_round(m, 0, t.cycles, w) : run_round(m, 0, t.cycles);
            turns[observed] = m.tasks[0].head + m.tasks[1].head;  // a queue's head counts the tasks taken
            for (int p = 0; p < 2; ++p) queues[observed][p] = m.tasks[p].contents();
        }
        if (!t.early) {
            EXPECT_EQ(turns[0], turns[1]) << t.what;
            EXPECT_EQ(queues[0][0], queues[1][0]) << t.what;
            EXPECT_EQ(queues[0][1], queues[1][1]) << t.what;
        }
        EXPECT_EQ(ends[0].died_among, t.died_among) << t.what;
        EXPECT_EQ(ends[1].died_among, t.died_among) << t.what;
        EXPECT_EQ(ends[0].alive, ends[1].alive) << t.what;
        EXPECT_EQ(ends[0].cycle, ends[1].cycle) << t.what;
        if (ends[1].alive == 2) {
            EXPECT_EQ(ends[1].cycle, t.cycles) << t.what << ": a tie ends at the cycle limit";
        }
        EXPECT_EQ(turns[0] < turns[1], t.early) << t.what << ": " << turns[0] << " turns, " << turns[1] << " in all";
    }
}

// The plain loop of two programs is compiled for task rings of kPairRing slots; a task limit
// that needs longer rings takes the turns of any number of programs. On both sides of that line
// a round ends as the observed round does, with the same tasks left: a spawner fills its queue to
// the limit, and both live to the cycle limit (a MOV.I that the other runs keeps the round from
// being settled before it).
TEST(RunRound, FillsTheQueuesToTheTaskLimitOnEitherSideOfThePlainRings) {
    const uint32_t size = 64;
    auto c = [&](const char* text) { return cell(text, size); };
    for (uint32_t processes : {kPairRing - 1, kPairRing, kPairRing + 1}) {
        const uint32_t cycles = processes * 5 / 2;  // the spawner is at its limit long before
        RoundEnd ends[2];
        std::vector<uint32_t> queues[2];
        for (int observed = 0; observed < 2; ++observed) {
            Mars m;
            mars_init(m, size, processes, 2);
            clear_core(m);
            place_program(m, 0, {c("SPL.B $0, $0"), c("JMP.B $-1, $0")}, 0, 0);
            place_program(m, 1, {c("MOV.I $0, $0"), c("JMP.B $-1, $0")}, 32, 0);
            Watcher w;
            ends[observed] = observed ? run_round(m, 0, cycles, w) : run_round(m, 0, cycles);
            queues[observed] = m.tasks[0].contents();
        }
        EXPECT_EQ(ends[0].died_among, (std::vector<uint32_t>{0, 0})) << processes;
        EXPECT_EQ(ends[0].cycle, ends[1].cycle) << processes;
        EXPECT_EQ(queues[0].size(), processes);
        EXPECT_EQ(queues[0], queues[1]) << processes;
    }
}

// A program gains at most one task a turn, so the rings of a Mars are sized by the cycles of its
// rounds when those are fewer than the task limit: a core full of SPLs gains one task every turn,
// and its queue after the round is the one a ring sized by the task limit alone holds, on both
// sides of a power of two. Two programs keep rings of kPairRing for the plain loop.
TEST(MarsInit, RingsHoldEveryTaskTheCyclesCanReach) {
    const uint32_t size = 64, processes = 1u << 17;
    const std::vector<Cell> spawners(size, cell("SPL.B $0, $0", size));
    for (uint64_t cycles : {uint64_t{32767}, uint64_t{32768}}) {
        std::vector<uint32_t> queues[2];
        for (int bounded = 0; bounded < 2; ++bounded) {
            Mars m;
            mars_init(m, size, processes, 1, bounded ? cycles : kAnyCycles);
            clear_core(m);
            place_program(m, 0, spawners, 0, 0);
            run_round(m, 0, cycles);
            queues[bounded] = m.tasks[0].contents();
        }
        EXPECT_EQ(queues[1].size(), cycles + 1);
        EXPECT_EQ(queues[1], queues[0]) << cycles << " cycles";
    }
    Mars m;
    mars_init(m, size, processes, 1, 32766);
    EXPECT_EQ(m.tasks[0].mask + 1, 32768u) << "a ring of 32,767 tasks and the slot of a SPL";
    mars_init(m, size, 1u << 24, 2, 100);
    EXPECT_EQ(m.tasks[1].mask + 1, kPairRing);
    mars_init(m, size, 1u << 24, 36, 80000);
    EXPECT_EQ(m.rings.size(), 36u * (1u << 17)) << "36 programs at the largest task limit";
}

// Every report of a round, in order, as text: rebuilt from what the recorder of a replay kept,
// the observer that recording really uses (a step's stores all come before its new tasks).
std::vector<std::string> events_of(const brant::Recorder& recorder) {
    auto text = [](Cell c) {
        std::ostringstream os;
        os << (c.code >> 7) << '.' << ((c.code >> 4) & 7) << ' ' << c.a << ',' << c.b;
        return os.str();
    };
    std::vector<std::string> events;
    for (std::size_t i = 0; i < recorder.steps.size(); ++i) {
        const brant::Recorder::Step& s = recorder.steps[i];
        const std::string program = std::to_string(s.program);
        events.push_back("run " + program + " @" + std::to_string(s.address) + " " + text(s.cell));
        for (std::size_t w = s.write_begin; w < writes_end(recorder, i); ++w)
            events.push_back("write @" + std::to_string(recorder.writes[w].address) + " " + text(recorder.writes[w].cell));
        for (std::size_t q = s.queue_begin; q < queue_end(recorder, i); ++q) {
            const uint32_t entry = recorder.queue[q];
            events.push_back("queue " + program + " @" + std::to_string(entry & ~brant::Recorder::kFront) +
                             (entry & brant::Recorder::kFront ? " front" : ""));
        }
        if (s.died) events.push_back("died " + program);
    }
    return events;
}

// Each step reports the instruction as fetched, then its stores (a predecrement among them), then
// the tasks it queued, and a program's end; with two programs as with one.
TEST(RunRound, ReportsEveryStepToAnObserver) {
    const std::vector<Cell> splitter = {cell("SPL.B $2, <3", 8000), cell("DAT.F #0, #0", 8000),
                                        cell("DAT.F #0, #0", 8000)};
    const std::vector<std::string> first = {
        "run 0 @0 9.1 2,3",  "write @3 0.4 0,7999", "queue 0 @1", "queue 0 @2",
    };
    for (std::size_t programs : {1, 2}) {
        Mars m;
        mars_init(m, 8000, 8000, programs);
        clear_core(m);
        place_program(m, 0, splitter, 0, 0);
        std::vector<std::string> want = first;
        if (programs == 2) {
            place_program(m, 1, {cell("MOV.I $0, $1", 8000)}, 100, 0);
            want.insert(want.end(), {"run 1 @100 1.6 0,1", "write @101 1.6 0,1", "queue 1 @101", "run 0 @1 0.4 0,0",
                                     "run 1 @101 1.6 0,1", "write @102 1.6 0,1", "queue 1 @102", "run 0 @2 0.4 0,0",
                                     "died 0"});
        } else {
            want.insert(want.end(), {"run 0 @1 0.4 0,0", "run 0 @2 0.4 0,0", "died 0"});
        }
        brant::Recorder r;
        RoundEnd end = run_round(m, 0, 100, r);
        EXPECT_EQ(events_of(r), want) << programs << " programs";
        EXPECT_EQ(end.died_among[0], programs);
    }
}

}  // namespace

}  // namespace simulator_test

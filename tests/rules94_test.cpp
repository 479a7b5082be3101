// The '94 rules: single instructions as the reference simulator runs them (operands evaluated
// into registers, A before B), every opcode under its modifiers, the eight modes, arithmetic in
// cores above 32,768 cells, P-space through LDP and STP, and whole rounds: the results in cell 0,
// the turns run to the cycle limit, and the loop of two programs against the turns of any number.
#include "mars/engine/rules94.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mars/engine/pspace.h"

namespace rules94_test {

using namespace brant;

namespace {

// One instruction from its text as a load file writes it, "MOV.I $1, >-2": opcode, modifier,
// two modes and two values (the test's own reader, kept to what the cases need).
Instruction parse(const std::string& text) {
    Instruction in;
    const std::size_t dot = text.find('.'), space = text.find(' ');
    const std::string op = text.substr(0, dot), mod = text.substr(dot + 1, space - dot - 1);
    bool found = false;
    for (int i = 0; i < kMarsOpcodeCount; ++i)
        if (op == mars_opcode_name(i)) in.opcode = static_cast<uint8_t>(i), found = true;
    EXPECT_TRUE(found) << text;
    found = false;
    for (int i = 0; i < kModifierCount; ++i)
        if (mod == modifier_name(static_cast<Modifier>(i))) in.modifier = static_cast<Modifier>(i), found = true;
    EXPECT_TRUE(found) << text;
    const std::size_t comma = text.find(',');
    auto field = [&](std::string s, uint8_t& mode, int16_t& value) {
        s = s.substr(s.find_first_not_of(' '));
        const char* at = std::strchr(kMarsModeChars, s[0]);
        EXPECT_NE(at, nullptr) << text;
        mode = static_cast<uint8_t>(at - kMarsModeChars);
        value = static_cast<int16_t>(std::atoi(s.c_str() + 1));
    };
    field(text.substr(space + 1, comma - space - 1), in.amode, in.a);
    field(text.substr(comma + 1), in.bmode, in.b);
    return in;
}

// The cell of an instruction's text in a core of `size` cells. Its values may be any number, in
// the core's range rather than an instruction's 16 bits (a load file writes 40000 as -15440 in a
// core of 55,440).
Cell cell_of(const std::string& text, uint32_t size) {
    Cell c = to_cell94(parse(text), size);
    const std::size_t space = text.find(' '), comma = text.find(',');
    auto value = [&](std::string s) {
        s = s.substr(s.find_first_not_of(' ') + 1);
        const long v = std::atol(s.c_str()) % static_cast<long>(size);
        return static_cast<uint16_t>(v < 0 ? v + static_cast<long>(size) : v);
    };
    c.a = value(text.substr(space + 1, comma - space - 1));
    c.b = value(text.substr(comma + 1));
    return c;
}

struct Placed {
    int at;  // taken modulo the core size
    const char* text;
};

struct StepCase {
    const char* why;
    uint32_t coresize;
    std::vector<Placed> before;    // the task runs the cell at 0; every other cell is DAT.F $0, $0
    std::vector<Placed> after;     // the cells that differ from `before` after one step
    std::vector<int> queue;        // the queue after the step, next first (empty: the task ended)
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.why; }

uint32_t at_of(int at, uint32_t size) { return static_cast<uint32_t>(((at % static_cast<int>(size)) + size) % size); }

// A Mars of one program with the cells of `placed` and one task at 0.
void load(Mars& m, uint32_t coresize, const std::vector<Placed>& placed, uint32_t limit = kTaskLimit94) {
    mars_init(m, coresize, limit, 1);
    clear_core(m, kEmptyCell94);
    for (const Placed& p : placed) m.core[at_of(p.at, coresize)] = cell_of(p.text, coresize);
}

constexpr uint32_t k8000 = 8000;
constexpr uint32_t kBig = 55440;  // the 94x hill's core, above 32,768

const StepCase kStepCases[] = {
    // Evaluation: the A operand with its side effects, then the B operand.
    {"an immediate B is read after the A operand's predecrement lowered it: 0, not 1, so DJN jumps to 0",
     k8000, {{0, "DJN.B <0, #1"}}, {{0, "DJN.B <0, #7999"}}, {0}},
    {"the B registers are read before B's postincrement: ADD writes 0 + 1 over the incremented 1",
     k8000, {{0, "ADD.A #1, }1"}, {1, "DAT.F $0, $0"}}, {{1, "DAT.F $1, $0"}}, {1}},
    {"DJN lowers the cell as it stands (after B's postincrement) and tests the register (0, read before it)",
     k8000, {{0, "DJN.B $3, >1"}, {1, "DAT.F $0, $0"}}, {{1, "DAT.F $0, $0"}}, {3}},
    {"the A registers are read before the B operand's predecrement of the same cell",
     k8000, {{0, "MOV.B $1, <1"}, {1, "DAT.F $0, $5"}}, {{1, "DAT.F $0, $4"}, {5, "DAT.F $0, $5"}}, {1}},
    {"an immediate A is the instruction as fetched: MOV.I copies it whole, modes and all",
     k8000, {{0, "MOV.I #7, $2"}}, {{2, "MOV.I #7, $2"}}, {1}},
    {"MOV.I copies the A cell as it was read, before B's postincrement raised a field of it",
     k8000, {{0, "MOV.I $1, }1"}, {1, "DAT.F $2, $9"}}, {{1, "DAT.F $3, $9"}, {3, "DAT.F $2, $9"}}, {1}},

    // The eight modes.
    {"@ through B", k8000, {{0, "MOV.I @1, $5"}, {1, "DAT.F $0, $2"}, {3, "NOP.F $4, $4"}}, {{5, "NOP.F $4, $4"}}, {1}},
    {"* through A", k8000, {{0, "MOV.I *1, $5"}, {1, "DAT.F $2, $0"}, {3, "NOP.F $4, $4"}}, {{5, "NOP.F $4, $4"}}, {1}},
    {"< lowers B first", k8000, {{0, "MOV.I <1, $5"}, {1, "DAT.F $0, $3"}, {3, "NOP.F $4, $4"}},
     {{1, "DAT.F $0, $2"}, {5, "NOP.F $4, $4"}}, {1}},
    {"{ lowers A first", k8000, {{0, "MOV.I {1, $5"}, {1, "DAT.F $3, $0"}, {3, "NOP.F $4, $4"}},
     {{1, "DAT.F $2, $0"}, {5, "NOP.F $4, $4"}}, {1}},
    {"> raises B after", k8000, {{0, "MOV.I >1, $5"}, {1, "DAT.F $0, $2"}, {3, "NOP.F $4, $4"}},
     {{1, "DAT.F $0, $3"}, {5, "NOP.F $4, $4"}}, {1}},
    {"} raises A after", k8000, {{0, "MOV.I }1, $5"}, {1, "DAT.F $2, $0"}, {3, "NOP.F $4, $4"}},
     {{1, "DAT.F $3, $0"}, {5, "NOP.F $4, $4"}}, {1}},
    {"a predecrement of 0 wraps to the core size less one", k8000, {{0, "MOV.I <1, $5"}, {1, "DAT.F $0, $0"}},
     {{1, "DAT.F $0, $7999"}, {5, "MOV.I <1, $5"}}, {1}},
    {"a postincrement wraps to 0", k8000, {{0, "MOV.AB #0, >1"}, {1, "DAT.F $0, $7999"}},
     {{1, "DAT.F $0, $0"}, {0, "MOV.AB #0, >0"}}, {1}},
    {"DAT makes its B operand's side effects before the task ends", k8000, {{0, "DAT.F >1, {1"}, {1, "DAT.F $5, $5"}},
     {{1, "DAT.F $4, $6"}}, {}},

    // MOV and the arithmetic under each modifier.
    {"MOV.X swaps", k8000, {{0, "MOV.X $1, $2"}, {1, "DAT.F $3, $4"}}, {{2, "DAT.F $4, $3"}}, {1}},
    {"MOV.BA", k8000, {{0, "MOV.BA $1, $2"}, {1, "DAT.F $3, $4"}}, {{2, "DAT.F $4, $0"}}, {1}},
    {"ADD.X", k8000, {{0, "ADD.X $1, $2"}, {1, "DAT.F $3, $4"}, {2, "DAT.F $10, $20"}}, {{2, "DAT.F $14, $23"}}, {1}},
    {"SUB.F below zero", k8000, {{0, "SUB.F $1, $2"}, {1, "DAT.F $3, $4"}, {2, "DAT.F $1, $20"}}, {{2, "DAT.F $7998, $16"}}, {1}},
    {"SUB.I acts as .F", k8000, {{0, "SUB.I $1, $2"}, {1, "DAT.F $3, $4"}, {2, "DAT.F $1, $20"}}, {{2, "DAT.F $7998, $16"}}, {1}},
    {"MUL.AB reduced to the core", k8000, {{0, "MUL.AB #100, $1"}, {1, "DAT.F $0, $90"}}, {{1, "DAT.F $0, $1000"}}, {1}},
    {"MUL.X", k8000, {{0, "MUL.X $1, $2"}, {1, "DAT.F $3, $4"}, {2, "DAT.F $5, $7"}}, {{2, "DAT.F $20, $21"}}, {1}},
    {"ADD above 32,768 wraps at the core size", kBig, {{0, "ADD.A #40000, $1"}, {1, "DAT.F $30000, $0"}},
     {{1, "DAT.F $14560, $0"}}, {1}},
    {"SUB above 32,768", kBig, {{0, "SUB.A #40000, $1"}, {1, "DAT.F $30000, $0"}}, {{1, "DAT.F $45440, $0"}}, {1}},
    {"MUL above 32,768, the product past 31 bits", kBig, {{0, "MUL.A #40000, $1"}, {1, "DAT.F $50000, $0"}},
     {{1, "DAT.F $2000, $0"}}, {1}},
    {"DIV above 32,768", kBig, {{0, "DIV.A #3, $1"}, {1, "DAT.F $50000, $0"}}, {{1, "DAT.F $16666, $0"}}, {1}},
    {"a core of 65,535 cells", 65535, {{0, "ADD.F $1, $2"}, {1, "DAT.F $65534, $65000"}, {2, "DAT.F $2, $1000"}},
     {{2, "DAT.F $1, $465"}}, {1}},

    // DIV and MOD: a zero divisor ends the task, after the half whose divisor is not zero.
    {"DIV.AB", k8000, {{0, "DIV.AB #3, $1"}, {1, "DAT.F $9, $10"}}, {{1, "DAT.F $9, $3"}}, {1}},
    {"DIV.B with an immediate A divides by its B field, the instruction's own", k8000, {{0, "DIV.B #3, $1"}, {1, "DAT.F $9, $10"}},
     {{1, "DAT.F $9, $10"}}, {1}},
    {"DIV.A by zero ends the task, nothing written", k8000, {{0, "DIV.A #0, $1"}, {1, "DAT.F $9, $10"}}, {}, {}},
    {"DIV.F with a zero A divisor writes B and ends the task", k8000, {{0, "DIV.F $1, $2"}, {1, "DAT.F $0, $2"}, {2, "DAT.F $9, $9"}},
     {{2, "DAT.F $9, $4"}}, {}},
    {"DIV.F with a zero B divisor writes A and ends the task", k8000, {{0, "DIV.F $1, $2"}, {1, "DAT.F $2, $0"}, {2, "DAT.F $9, $9"}},
     {{2, "DAT.F $4, $9"}}, {}},
    {"DIV.F with both zero writes nothing", k8000, {{0, "DIV.F $1, $2"}, {1, "DAT.F $0, $0"}, {2, "DAT.F $9, $9"}}, {}, {}},
    {"DIV.X with a zero A divisor writes A (B's A over A's B) and ends the task", k8000,
     {{0, "DIV.X $1, $2"}, {1, "DAT.F $0, $2"}, {2, "DAT.F $9, $9"}}, {{2, "DAT.F $4, $9"}}, {}},
    {"DIV.X with a zero B divisor writes B", k8000, {{0, "DIV.X $1, $2"}, {1, "DAT.F $2, $0"}, {2, "DAT.F $9, $9"}},
     {{2, "DAT.F $9, $4"}}, {}},
    {"MOD.I acts as .F", k8000, {{0, "MOD.I $1, $2"}, {1, "DAT.F $4, $5"}, {2, "DAT.F $9, $17"}}, {{2, "DAT.F $1, $2"}}, {1}},
    {"MOD.AB by zero", k8000, {{0, "MOD.AB #0, $1"}, {1, "DAT.F $9, $10"}}, {}, {}},
    {"DIV.F keeps the task when neither divisor is zero", k8000, {{0, "DIV.F $1, $2"}, {1, "DAT.F $2, $3"}, {2, "DAT.F $9, $9"}},
     {{2, "DAT.F $4, $3"}}, {1}},

    // The jumps that test, under .F, .X and .I both fields.
    {"JMZ.F jumps when both are zero", k8000, {{0, "JMZ.F $5, $1"}, {1, "DAT.F $0, $0"}}, {}, {5}},
    {"JMZ.X does not when one is not", k8000, {{0, "JMZ.X $5, $1"}, {1, "DAT.F $0, $1"}}, {}, {1}},
    {"JMZ.BA tests A", k8000, {{0, "JMZ.BA $5, $1"}, {1, "DAT.F $0, $1"}}, {}, {5}},
    {"JMN.I jumps when either is not zero", k8000, {{0, "JMN.I $5, $1"}, {1, "DAT.F $1, $0"}}, {}, {5}},
    {"JMN.AB tests B", k8000, {{0, "JMN.AB $5, $1"}, {1, "DAT.F $1, $0"}}, {}, {1}},
    {"DJN.F lowers both and jumps unless both become zero", k8000, {{0, "DJN.F $5, $1"}, {1, "DAT.F $1, $2"}},
     {{1, "DAT.F $0, $1"}}, {5}},
    {"DJN.X stays when both become zero", k8000, {{0, "DJN.X $5, $1"}, {1, "DAT.F $1, $1"}}, {{1, "DAT.F $0, $0"}}, {1}},
    {"DJN.A wraps 0 to the core size less one and jumps", k8000, {{0, "DJN.A $5, $1"}, {1, "DAT.F $0, $1"}},
     {{1, "DAT.F $7999, $1"}}, {5}},

    // The skips.
    {"SEQ.I compares whole cells", k8000, {{0, "SEQ.I $1, $2"}, {1, "MOV.I $1, $2"}, {2, "MOV.I $1, $2"}}, {}, {2}},
    {"SEQ.I tells modifiers apart", k8000, {{0, "SEQ.I $1, $2"}, {1, "MOV.I $1, $2"}, {2, "MOV.F $1, $2"}}, {}, {1}},
    {"CMP.I tells modes apart", k8000, {{0, "CMP.I $1, $2"}, {1, "MOV.I $1, $2"}, {2, "MOV.I $1, {2"}}, {}, {1}},
    {"SEQ.X", k8000, {{0, "SEQ.X $1, $2"}, {1, "DAT.F $3, $4"}, {2, "DAT.F $4, $3"}}, {}, {2}},
    {"SEQ.BA", k8000, {{0, "SEQ.BA $1, $2"}, {1, "DAT.F $3, $4"}, {2, "DAT.F $4, $9"}}, {}, {2}},
    {"SNE.F skips when either differs", k8000, {{0, "SNE.F $1, $2"}, {1, "DAT.F $3, $4"}, {2, "DAT.F $3, $5"}}, {}, {2}},
    {"SNE.AB does not when equal", k8000, {{0, "SNE.AB #4, $1"}, {1, "DAT.F $0, $4"}}, {}, {1}},
    {"SLT.A skips when A is below", k8000, {{0, "SLT.A $1, $2"}, {1, "DAT.F $3, $0"}, {2, "DAT.F $4, $0"}}, {}, {2}},
    {"SLT.A not when equal", k8000, {{0, "SLT.A $1, $2"}, {1, "DAT.F $4, $0"}, {2, "DAT.F $4, $0"}}, {}, {1}},
    {"SLT.X both crossed", k8000, {{0, "SLT.X $1, $2"}, {1, "DAT.F $1, $2"}, {2, "DAT.F $3, $2"}}, {}, {2}},
    {"SLT.F both", k8000, {{0, "SLT.F $1, $2"}, {1, "DAT.F $1, $5"}, {2, "DAT.F $3, $2"}}, {}, {1}},
    {"SLT.AB immediate", k8000, {{0, "SLT.AB #5, $1"}, {1, "DAT.F $0, $6"}}, {}, {2}},

    // SPL, JMP, NOP.
    {"SPL queues the next, then its target", k8000, {{0, "SPL.B $3, $0"}}, {}, {1, 3}},
    {"JMP through the A operand", k8000, {{0, "JMP.B @1, $0"}, {1, "DAT.F $0, $4"}}, {}, {5}},
    {"NOP makes its side effects and goes on", k8000, {{0, "NOP.F >1, <1"}, {1, "DAT.F $0, $4"}}, {{1, "DAT.F $0, $4"}}, {1}},
};

class StepCase94 : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepCase94, OneStep) {
    const StepCase& c = GetParam();
    Mars m;
    load(m, c.coresize, c.before);
    m.tasks[0].push(0);
    std::vector<Cell> want = m.core;
    for (const Placed& p : c.after) want[at_of(p.at, c.coresize)] = cell_of(p.text, c.coresize);
    kRules94.step(m, 0);
    for (uint32_t i = 0; i < c.coresize; ++i) ASSERT_EQ(m.core[i], want[i]) << "cell " << i;
    std::vector<uint32_t> queue;
    for (int at : c.queue) queue.push_back(at_of(at, c.coresize));
    EXPECT_EQ(m.tasks[0].contents(), queue);
}

INSTANTIATE_TEST_SUITE_P(Instructions, StepCase94, ::testing::ValuesIn(kStepCases));

// A skip from the last cell of the core wraps to its start: SEQ.B #0, $1 compares its own B (1)
// with cell 0's.
TEST(Rules94, SkipWrapsAroundTheCore) {
    for (uint16_t b : {0, 1}) {
        Mars m;
        load(m, k8000, {{7999, "SEQ.B #0, $1"}});
        m.core[0].b = b;
        m.tasks[0].push(7999);
        kRules94.step(m, 0);
        EXPECT_EQ(m.tasks[0].contents(), std::vector<uint32_t>{b == 1 ? 1u : 0u});
    }
}

// SPL under a full queue queues the next cell only.
TEST(Rules94, SplitAtTheTaskLimit) {
    Mars m;
    load(m, k8000, {{0, "SPL.B $0, $0"}, {1, "JMP.B $-1, $0"}}, 3);
    m.tasks[0].push(0);
    for (int i = 0; i < 3; ++i) kRules94.step(m, 0);
    EXPECT_EQ(m.tasks[0].contents(), (std::vector<uint32_t>{0, 1, 0}));
    kRules94.step(m, 0);  // three tasks: the SPL queues the next cell alone
    EXPECT_EQ(m.tasks[0].contents(), (std::vector<uint32_t>{1, 0, 1}));
}

// LDP and STP: the P-space cell modulo its size, .F .X .I as .B, and cell 0 the program's own.
TEST(Rules94, LoadAndStoreOfPSpace) {
    struct Row {
        const char* why;
        std::vector<Placed> cells;
        uint32_t index;     // the P-space cell to look at afterwards
        uint16_t stored;    // what it holds
        std::vector<Placed> after;
    };
    const Row rows[] = {
        {"STP.B stores A's B at B's B", {{0, "STP.B $1, #3"}, {1, "DAT.F $0, $7"}}, 3, 7, {}},
        {"STP.F acts as .B", {{0, "STP.F $1, #3"}, {1, "DAT.F $0, $7"}}, 3, 7, {}},
        {"STP.I acts as .B", {{0, "STP.I $1, #3"}, {1, "DAT.F $0, $7"}}, 3, 7, {}},
        {"STP.B with an immediate A stores the instruction's B", {{0, "STP.B #7, #3"}}, 3, 3, {}},
        {"STP.AB stores A's A", {{0, "STP.AB #7, #3"}}, 3, 7, {}},
        {"STP.A stores at B's A", {{0, "STP.A $1, $2"}, {1, "DAT.F $9, $0"}, {2, "DAT.F $4, $0"}}, 4, 9, {}},
        {"STP.BA", {{0, "STP.BA $1, $2"}, {1, "DAT.F $0, $9"}, {2, "DAT.F $4, $0"}}, 4, 9, {}},
        {"the index is taken modulo the P-space size (500)", {{0, "STP.AB #7, #503"}}, 3, 7, {}},
        {"an immediate B is read after A's side effects: the index is 2",
         {{0, "STP.B <0, #3"}, {2, "DAT.F $0, $9"}}, 2, 9, {{0, "STP.B <0, #2"}}},
        {"STP to cell 0 writes the program's own result", {{0, "STP.AB #7, #500"}}, 0, 7, {}},
    };
    for (const Row& r : rows) {
        Mars m;
        load(m, k8000, r.cells);
        begin_pspace_battle(m.pspace, default_pspace_size(k8000), 1, k8000);
        m.tasks[0].push(0);
        std::vector<Cell> want = m.core;
        for (const Placed& p : r.after) want[at_of(p.at, k8000)] = to_cell94(parse(p.text), k8000);
        kRules94.step(m, 0);
        EXPECT_EQ(m.pspace.at(0, r.index), r.stored) << r.why;
        EXPECT_EQ(m.core, want) << r.why;
        EXPECT_EQ(m.tasks[0].contents(), std::vector<uint32_t>{1}) << r.why;
    }
    // LDP: cell 0 holds the core size less one before the first round, .F as .B, modulo the size.
    struct Load {
        const char* text;
        const char* a_cell;  // at 2, which the A operand names
        const char* after;   // cell 1 afterwards
    };
    const Load loads[] = {
        {"LDP.B $2, $1", "DAT.F $5, $3", "DAT.F $0, $33"},
        {"LDP.F $2, $1", "DAT.F $5, $3", "DAT.F $0, $33"},
        {"LDP.X $2, $1", "DAT.F $5, $503", "DAT.F $0, $33"},
        {"LDP.I $2, $1", "DAT.F $5, $3", "DAT.F $0, $33"},
        {"LDP.A $2, $1", "DAT.F $3, $5", "DAT.F $33, $0"},
        {"LDP.AB $2, $1", "DAT.F $3, $5", "DAT.F $0, $33"},
        {"LDP.BA $2, $1", "DAT.F $5, $0", "DAT.F $7999, $0"},
        {"LDP.B $2, $1", "DAT.F $5, $1000", "DAT.F $0, $7999"},
    };
    for (const Load& l : loads) {
        Mars m;
        load(m, k8000, {{0, l.text}, {2, l.a_cell}});
        begin_pspace_battle(m.pspace, 500, 1, k8000);
        m.pspace.at(0, 3) = 33;
        m.tasks[0].push(0);
        kRules94.step(m, 0);
        EXPECT_EQ(m.core[1], to_cell94(parse(l.after), k8000)) << l.text << " with " << l.a_cell;
    }
}

// Programs of a PIN share their P-space but not cell 0.
TEST(Rules94, SharedPSpaceKeepsCellZeroApart) {
    Mars m;
    mars_init(m, k8000, kTaskLimit94, 2);
    clear_core(m, kEmptyCell94);
    m.core[0] = to_cell94(parse("STP.AB #7, #0"), k8000);
    m.core[1] = to_cell94(parse("STP.AB #8, #1"), k8000);
    begin_pspace_battle(m.pspace, 500, {std::optional<int64_t>{5}, std::optional<int64_t>{5}}, k8000);
    m.tasks[0].push(0);
    m.tasks[0].push(1);
    kRules94.step(m, 0);
    kRules94.step(m, 0);
    EXPECT_EQ(m.pspace.at(0, 0), 7);
    EXPECT_EQ(m.pspace.at(1, 0), 7999);
    EXPECT_EQ(m.pspace.at(1, 1), 8);
}

// A program that stores a count in P-space cell 1 every third cycle, against one that loops.
const char* const kCounter[] = {"ADD.AB #1, $2", "STP.B $1, #1", "JMP.B $-2, $0"};
const char* const kLooper[] = {"JMP.B $0, $0"};

std::vector<Cell> cells_of(const std::vector<const char*>& lines, uint32_t size) {
    std::vector<Cell> cells;
    for (const char* l : lines) cells.push_back(to_cell94(parse(l), size));
    return cells;
}

// Rounds: each writes its result into cell 0; no round ends before its cycle limit, so the last
// STP of a settled round still counts.
TEST(Rules94, RoundsRunToTheirEndAndLeaveTheirResult) {
    for (bool observed : {false, true}) {
        Mars m;
        mars_init(m, k8000, kTaskLimit94, 2);
        begin_pspace_battle(m.pspace, 500, 2, k8000);
        for (int round = 0; round < 2; ++round) {
            clear_core(m, kEmptyCell94);
            place_program(m, 0, cells_of({kCounter[0], kCounter[1], kCounter[2]}, k8000), 0, 0);
            place_program(m, 1, cells_of({kLooper[0]}, k8000), 4000, 0);
            RoundObserver none;
            const RoundEnd end = observed ? kRules94.observed_round(m, 0, 30, none) : kRules94.round(m, 0, 30);
            EXPECT_EQ(end.alive, 2u);
            EXPECT_EQ(end.cycle, 30u);
            // STP ran at cycles 2, 5, ..., 29: ten times, the last with the count at 10.
            EXPECT_EQ(m.pspace.at(0, 1), 10) << "observed " << observed;
            EXPECT_EQ(m.pspace.at(0, 0), 2);
            EXPECT_EQ(m.pspace.at(1, 0), 2);
        }
    }
}

// A program that dies leaves 0 in its cell 0, the survivor 1; the next round reads them.
TEST(Rules94, ResultOfARoundWithADeath) {
    Mars m;
    mars_init(m, k8000, kTaskLimit94, 2);
    begin_pspace_battle(m.pspace, 500, 2, k8000);
    clear_core(m, kEmptyCell94);
    place_program(m, 0, cells_of({"DIV.A #0, $1"}, k8000), 0, 0);
    place_program(m, 1, cells_of({"LDP.AB #0, $1"}, k8000), 4000, 0);
    RoundEnd end = kRules94.round(m, 1, 100);
    EXPECT_EQ(end.alive, 1u);
    EXPECT_EQ(end.died_among, (std::vector<uint32_t>{2, 0}));
    EXPECT_EQ(end.cycle, 1u);
    EXPECT_EQ(m.core[4001].b, 7999);  // read before the first round's result
    EXPECT_EQ(m.pspace.result, (std::vector<uint16_t>{0, 1}));
}

// The loop of two programs and the turns of any number give the same rounds: the observed round
// (any number) against the plain one (two programs) on programs that use every kind of cell.
TEST(Rules94, PlainAndObservedRoundsAgree) {
    const std::vector<const char*> a = {"SPL.B $2, <-10", "MOV.I }3, >3", "DJN.F $-1, {2", "DIV.X #0, #1",
                                        "SLT.AB #3, $-20", "JMP.B $-5, $0", "MUL.F $-6, $200"};
    const std::vector<const char*> b = {"ADD.AB #7, $1", "MOV.I *-1, @0", "SNE.X $-2, }-1", "JMP.B $-3, {-3",
                                        "STP.AB #9, #9", "MOD.F $3, $300", "NOP.I <3, >-4"};
    for (uint32_t position : {200u, 1000u, 4321u}) {
        Mars plain, observed;
        for (Mars* m : {&plain, &observed}) {
            mars_init(*m, k8000, kTaskLimit94, 2);
            begin_pspace_battle(m->pspace, 500, 2, k8000);
            clear_core(*m, kEmptyCell94);
            place_program(*m, 0, cells_of(a, k8000), 0, 0);
            place_program(*m, 1, cells_of(b, k8000), position, 0);
        }
        RoundObserver none;
        const RoundEnd p = kRules94.round(plain, 1, 20000);
        const RoundEnd o = kRules94.observed_round(observed, 1, 20000, none);
        EXPECT_EQ(p.died_among, o.died_among) << position;
        EXPECT_EQ(p.cycle, o.cycle) << position;
        EXPECT_EQ(plain.core, observed.core) << position;
        EXPECT_EQ(plain.pspace.cells, observed.pspace.cells) << position;
        EXPECT_EQ(plain.tasks[0].contents(), observed.tasks[0].contents()) << position;
        EXPECT_EQ(plain.tasks[1].contents(), observed.tasks[1].contents()) << position;
    }
}

// The loop of two programs looks up a program's next instruction as its turn ends: when the
// other program then writes over that cell, the turn runs what the cell holds now. A program that
// jumps to itself has its cell bombed with a DAT and dies on its second turn, as either program,
// by a MOV.I of its own instance ($ $) or through the one that reads the code (* $).
TEST(Rules94, ATurnRunsTheCellAsTheOtherProgramLeftIt) {
    const std::vector<const char*> jumper = {"JMP.B $0, $0"};
    for (const char* bomb : {"MOV.I $2, $-10", "MOV.I *2, $-10"}) {
        const std::vector<const char*> bomber = {bomb, "JMP.B $-1, $0", "DAT.F $0, $0"};
        for (std::size_t victim : {0u, 1u}) {
            Mars plain, observed;
            for (Mars* m : {&plain, &observed}) {
                mars_init(*m, k8000, kTaskLimit94, 2);
                begin_pspace_battle(m->pspace, 500, 2, k8000);
                clear_core(*m, kEmptyCell94);
                place_program(*m, victim, cells_of(jumper, k8000), 0, 0);
                place_program(*m, 1 - victim, cells_of(bomber, k8000), 10, 0);
            }
            RoundObserver none;
            const RoundEnd p = kRules94.round(plain, victim, 100);
            const RoundEnd o = kRules94.observed_round(observed, victim, 100, none);
            std::vector<uint32_t> died(2, 0);
            died[victim] = 2;
            EXPECT_EQ(p.died_among, died) << bomb << ", victim " << victim;
            EXPECT_EQ(p.cycle, 2u) << bomb << ", victim " << victim;
            EXPECT_EQ(p.died_among, o.died_among) << bomb << ", victim " << victim;
            EXPECT_EQ(plain.core, observed.core) << bomb << ", victim " << victim;
        }
    }
}

// The turns of any number of programs (three here, or two whose task limit takes longer rings
// than the loop of two programs has) against the observed round.
TEST(Rules94, RoundsOfAnyNumberAgreeWithTheObservedRound) {
    const std::vector<std::vector<const char*>> programs = {
        {"SPL.B $2, <-10", "MOV.I }3, >3", "DJN.F $-1, {2", "SLT.AB #3, $-20", "JMP.B $-4, $0"},
        {"ADD.AB #7, $1", "MOV.I *-1, @0", "SNE.X $-2, }-1", "JMP.B $-3, {-3", "STP.AB #9, #9"},
        {"SPL.B $0, >5", "MOV.I #1, }4", "MUL.X $-1, $3", "DIV.F #2, #0"},
    };
    struct Setting {
        std::size_t count;
        uint32_t limit;
    };
    for (const Setting& setting : {Setting{3, kTaskLimit94}, Setting{2, 20000}}) {
        Mars plain, observed;
        for (Mars* m : {&plain, &observed}) {
            mars_init(*m, k8000, setting.limit, setting.count);
            begin_pspace_battle(m->pspace, 500, setting.count, k8000);
            clear_core(*m, kEmptyCell94);
            for (std::size_t i = 0; i < setting.count; ++i)
                place_program(*m, i, cells_of(programs[i], k8000), static_cast<uint32_t>(i * 2500), 0);
        }
        RoundObserver none;
        const RoundEnd p = kRules94.round(plain, 1, 30000);
        const RoundEnd o = kRules94.observed_round(observed, 1, 30000, none);
        EXPECT_EQ(p.died_among, o.died_among) << setting.count;
        EXPECT_EQ(p.alive, o.alive) << setting.count;
        EXPECT_EQ(p.cycle, o.cycle) << setting.count;
        EXPECT_EQ(plain.core, observed.core) << setting.count;
        EXPECT_EQ(plain.pspace.result, observed.pspace.result) << setting.count;
    }
}

// Cells: the '94 code keeps eight modes and nineteen opcodes; one out of range ends the task.
TEST(Rules94, CellsAndWhatEndsATask) {
    const Instruction in = parse("STP.X }-1, >2");
    const Cell c = to_cell94(in, k8000);
    EXPECT_EQ(c.a, 7999);
    EXPECT_EQ(code94_opcode(c.code), STP);
    EXPECT_EQ(code94_amode(c.code), A_POSTINCREMENT);
    EXPECT_EQ(code94_bmode(c.code), B_POSTINCREMENT);
    Instruction back;
    ASSERT_TRUE(cell_instruction94(c, back));
    EXPECT_EQ(back.opcode, STP);
    EXPECT_EQ(back.modifier, Modifier::X);
    Instruction bad = in;
    bad.opcode = kMarsOpcodeCount;
    EXPECT_EQ(to_cell94(bad, k8000).code, kIllegalCode94);
    EXPECT_FALSE(cell_instruction94(to_cell94(bad, k8000), back));
    for (int op : {int{DAT}, int{DIV}, int{MOD}}) EXPECT_TRUE(ends_task94(cell_code94(op, 1, 1, 1))) << op;
    for (int op : {int{MOV}, int{SPL}, int{SLT}, int{LDP}, int{STP}, int{NOP}}) EXPECT_FALSE(ends_task94(cell_code94(op, 1, 1, 1))) << op;
    EXPECT_TRUE(ends_task94(kIllegalCode94));
    EXPECT_EQ(kEmptyCell94, to_cell94(parse("DAT.F $0, $0"), k8000));
    // A record that stands for no instruction ends the task and keeps its bytes.
    const Record r{12, 0x11, 1, 2};
    EXPECT_EQ(record_cell94(r, k8000).code, kIllegalCode94);
    EXPECT_EQ(record_cell94(r, k8000).raw, record_cell(r, k8000).raw);
    // The '88 loop runs what has only the ten opcodes and four modes.
    EXPECT_TRUE(runs_under_rules88(parse("MOV.I <1, @2")));
    EXPECT_FALSE(runs_under_rules88(parse("MOV.I >1, $2")));
    EXPECT_FALSE(runs_under_rules88(parse("SLT.B $1, $2")));
}

}  // namespace

}  // namespace rules94_test

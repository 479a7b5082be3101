// The trace of a recorded round, line by line.
#include "mars/output/trace.h"

#include "mars/engine/rules86.h"
#include "mars/engine/rules94.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace trace_test {

using namespace brant;

namespace {

// The header of the traces below: the '88 rules, the task limit of their Mars, seed 17.
const TraceHeader kHeader{"88", 8, std::nullopt, 17};

std::string traced(const Recorder& r, const std::vector<std::string>& names, uint32_t round,
                   const TraceHeader& header = kHeader) {
    char* buf = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&buf, &size);
    EXPECT_TRUE(write_trace(f, r, header, names, round));
    std::fclose(f);
    std::string out(buf, size);
    std::free(buf);
    return out;
}

Cell cell(uint8_t opcode, uint8_t modes, int16_t a, int16_t b) {
    return record_cell(Record{opcode, modes, static_cast<uint16_t>(a), static_cast<uint16_t>(b)}, 20);
}

// A splitting program and one that dies, in a core of 20 cells, for 3 cycles: every kind of line.
TEST(Trace, EveryKindOfLine) {
    Mars m;
    mars_init(m, 20, 8, 2);
    clear_core(m);
    // SPL 0 ; MOV <1, 1 (at 19, so that the next cell wraps to 0)
    place_program(m, 0, {cell(9, 0x01, 0, 0)}, 18, 0);
    place_program(m, 0, {cell(1, 0x31, 1, 1)}, 19, 0);
    m.tasks[0].clear();
    m.tasks[0].push(18);
    place_program(m, 1, {cell(0, 0x00, 0, 0)}, 5, 0);
    Recorder r;
    begin_recording(r, m, {18, 5}, {2, 1}, 1, 3);
    r.end = run_round(m, 1, 3, r);
    EXPECT_EQ(traced(r, {"Split\ter", "Dat"}, 2),
              "trace 1 rules 88 tasks 8 seed 17\n"
              "round 2 20 3 2 1\n"
              "program 0 18 Split?er\n"
              "program 1 5 Dat\n"
              "load 5 1 DAT.F #0, #0\n"
              "load 18 0 SPL.B $0, $0\n"
              "load 19 0 MOV.I <1, $1\n"
              "task 0 18\n"
              "task 1 5\n"
              "step 1 1 1 5 DAT.F #0, #0\n"
              "died 1\n"
              "end 1 1 1\n");

    // Alone, the splitter runs its 3 cycles.
    Mars one;
    mars_init(one, 20, 8, 1);
    clear_core(one);
    place_program(one, 0, {cell(9, 0x01, 0, 0), cell(1, 0x31, 1, 1)}, 18, 0);
    begin_recording(r, one, {18}, {2}, 0, 3);
    r.end = run_round(one, 0, 3, r);
    EXPECT_EQ(traced(r, {"Splitter"}, 1),
              "trace 1 rules 88 tasks 8 seed 17\n"
              "round 1 20 3 1 0\n"
              "program 0 18 Splitter\n"
              "load 18 0 SPL.B $0, $0\n"
              "load 19 0 MOV.I <1, $1\n"
              "task 0 18\n"
              "step 1 1 0 18 SPL.B $0, $0\n"
              "queue 0 19 back\n"
              "queue 0 18 back\n"
              "step 2 2 0 19 MOV.I <1, $1\n"
              "decrement 0 DAT.F $0, $19\n"
              "write 0 MOV.I <1, $1\n"
              "queue 0 0 back\n"
              "step 3 3 0 18 SPL.B $0, $0\n"
              "queue 0 19 back\n"
              "queue 0 18 back\n"
              "end 3 3 1\n");
}

// The header states the rules, the task limit and the seed, or the position when one was given,
// after the format's version; a name with blanks is the rest of its line.
TEST(Trace, HeaderAndNamesWithBlanks) {
    Mars m;
    mars_init(m, 20, 64, 2);
    clear_core(m, kEmptyCell86);
    place_program(m, 0, {rules86_cell(Record{0, 0x00, 0, 0}, 20)}, 0, 0);
    place_program(m, 1, {rules86_cell(Record{0, 0x00, 0, 0}, 20)}, 10, 0);
    Recorder r;
    begin_recording(r, m, {0, 10}, {1, 1}, 0, 1);
    r.modifiers = false;
    r.end = run_round86(m, 0, 1, r);
    struct Case {
        TraceHeader header;
        const char* first_line;
    };
    const Case cases[] = {
        {{"86", 64, 10u, 0}, "trace 1 rules 86 tasks 64 position 10"},
        {{"86", 64, std::nullopt, 2147483646}, "trace 1 rules 86 tasks 64 seed 2147483646"},
        {{"88", 1, std::nullopt, 0}, "trace 1 rules 88 tasks 1 seed 0"},
    };
    for (const Case& c : cases) {
        const std::string text = traced(r, {"Two words", " edge "}, 1, c.header);
        EXPECT_EQ(text.substr(0, text.find('\n')), c.first_line);
        EXPECT_NE(text.find("\nprogram 0 0 Two words\nprogram 1 10  edge \n"), std::string::npos) << text;
    }
}

// A predecrement is marked apart from a store under both rules, in the order the step made
// them: under the '88 rules as each operand is evaluated, under the '86 rules after both.
TEST(Trace, MarksDecrementsApartFromStores) {
    // MOV <2, <2 at 10, then two cells whose B fields point at 13.
    const Record mov{1, 0x33, 2, 2}, pointer{0, 0x00, 0, 1}, target{0, 0x00, 0, 7};
    struct Rules {
        const char* name;
        bool r86;
        std::vector<std::string> want;
    };
    const Rules rules[] = {
        {"88", false,
         {"step 1 1 0 10 MOV.I <2, <2", "decrement 12 DAT.F #0, #0", "decrement 12 DAT.F #0, #19",
          "write 11 DAT.F #0, #0", "queue 0 11 back"}},
        {"86", true,
         {"step 1 1 0 10 MOV <2, <2", "decrement 12 DAT #0, #0", "decrement 12 DAT #0, #19",
          "write 12 DAT #0, #1", "queue 0 11 back"}},
    };
    for (const Rules& rule : rules) {
        SCOPED_TRACE(rule.name);
        auto to_cell = [&](const Record& rec) { return rule.r86 ? rules86_cell(rec, 20) : record_cell(rec, 20); };
        Mars m;
        mars_init(m, 20, 8, 1);
        clear_core(m, rule.r86 ? kEmptyCell86 : kEmptyCell);
        place_program(m, 0, {to_cell(mov), to_cell(pointer), to_cell(pointer), to_cell(target)}, 10, 0);
        Recorder r;
        begin_recording(r, m, {10}, {4}, 0, 1);
        r.modifiers = !rule.r86;
        r.end = rule.r86 ? run_round86(m, 0, 1, r) : run_round(m, 0, 1, r);
        const std::string text = traced(r, {"P"}, 1);
        std::vector<std::string> events;
        std::size_t at = text.find("step ");
        for (std::size_t end; at != std::string::npos && (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            if (text.compare(at, 4, "end ") != 0) events.push_back(text.substr(at, end - at));
        EXPECT_EQ(events, rule.want) << text;
    }
}

// A round under the '94 rules: cells with their modifiers and the modes * { } >, each store in the
// order the instruction makes it (A operand, B operand, then its own store; an A field lowered by
// { is a store, as a decrement is the B field's), and the P-space as the round found and left it.
TEST(Trace, NinetyFourCellsAndPSpace) {
    auto in = [](uint8_t op, Modifier mod, uint8_t am, int16_t a, uint8_t bm, int16_t b) {
        return to_cell94(Instruction{.opcode = op, .modifier = mod, .amode = am, .bmode = bm, .a = a, .b = b}, 20);
    };
    Mars m;
    mars_init(m, 20, 8, 1);
    clear_core(m, kRules94.empty_cell);
    place_program(m, 0,
                  {in(MOV, Modifier::I, A_PREDECREMENT, 2, A_POSTINCREMENT, 3),  // 10: MOV.I {2, }3
                   in(STP, Modifier::AB, IMMEDIATE, 7, IMMEDIATE, 1),            // 11: STP.AB #7, #1
                   in(DAT, Modifier::F, DIRECT, 3, DIRECT, 0),                   // 12: A pointer 3, then 2
                   in(DAT, Modifier::F, DIRECT, 4, DIRECT, 0),                   // 13: B pointer 4, then 5
                   in(SNE, Modifier::X, A_INDIRECT, 1, B_POSTINCREMENT, 19)},    // 14: what 10 moves to 17
                  10, 0);
    begin_pspace_battle(m.pspace, 5, 1, 20);
    Recorder r;
    const std::vector<uint32_t> positions{10};
    const std::vector<std::size_t> lengths{5};
    r.began(RoundStart{.mars = m, .positions = positions, .lengths = lengths, .first = 0, .cycles = 2,
                       .modifiers_shown = true, .rules = &kRules94});
    r.ended(kRules94.observed_round(m, 0, 2, r));
    EXPECT_EQ(traced(r, {"Ninety-four"}, 1, TraceHeader{"94", 8, std::nullopt, 17}),
              "trace 1 rules 94 tasks 8 seed 17\n"
              "round 1 20 2 1 0\n"
              "program 0 10 Ninety-four\n"
              "load 10 0 MOV.I {2, }3\n"
              "load 11 0 STP.AB #7, #1\n"
              "load 12 0 DAT.F $3, $0\n"
              "load 13 0 DAT.F $4, $0\n"
              "load 14 0 SNE.X *1, >19\n"
              "task 0 10\n"
              "pspace 0 0 19\n"
              "step 1 1 0 10 MOV.I {2, }3\n"
              "write 12 DAT.F $2, $0\n"
              "write 13 DAT.F $5, $0\n"
              "write 17 SNE.X *1, >19\n"
              "queue 0 11 back\n"
              "step 2 2 0 11 STP.AB #7, #1\n"
              "queue 0 12 back\n"
              "pspace-left 0 0 1\n"
              "pspace-left 0 1 7\n"
              "end 2 2 1\n");
}

}  // namespace

}  // namespace trace_test

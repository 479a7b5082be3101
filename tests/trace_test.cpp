// The trace of a recorded round, line by line.
#include "mars/output/trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace brant;

namespace {

std::string traced(const Recorder& r, const std::vector<std::string>& names, uint32_t round) {
    char* buf = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&buf, &size);
    EXPECT_TRUE(write_trace(f, r, names, round));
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
              "round 1 20 3 1 0\n"
              "program 0 18 Splitter\n"
              "load 18 0 SPL.B $0, $0\n"
              "load 19 0 MOV.I <1, $1\n"
              "task 0 18\n"
              "step 1 1 0 18 SPL.B $0, $0\n"
              "queue 0 19 back\n"
              "queue 0 18 back\n"
              "step 2 2 0 19 MOV.I <1, $1\n"
              "write 0 DAT.F $0, $19\n"
              "write 0 MOV.I <1, $1\n"
              "queue 0 0 back\n"
              "step 3 3 0 18 SPL.B $0, $0\n"
              "queue 0 19 back\n"
              "queue 0 18 back\n"
              "end 3 3 1\n");
}

}  // namespace

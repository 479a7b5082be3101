// The trace: a recorded round as text, one line for each event, for tools and tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "mars/output/recorder.h"

namespace brant {

// What decided the recorded round beyond what the recorder holds, for the trace's first line.
struct TraceHeader {
    const char* rules = "88";             // the rules' name (--rules), unless the recorder names those that ran the round
    uint32_t task_limit = 0;              // the most tasks of one program (-p)
    std::optional<uint32_t> position;     // the second program's position in round 1 (-F), when given
    int32_t seed = 0;                     // else the positions' seed (-g), given or drawn
};

// The version of the trace's format that write_trace writes, the second field of its first line.
constexpr int kTraceVersion = 1;

// Writes the round that `recorder` recorded, round number `round` (from 1), of the programs `names`.
// The lines, each a keyword and its fields separated by single blanks:
//   trace VERSION rules 94|88|86 tasks LIMIT seed S|position P
//                                    the header: kTraceVersion, then pairs of a name and a value;
//                                    the rules that ran the round: under --rules 94, programs made
//                                    only of '88 instructions run as the '88 rules run them, "88"
//   round R CORESIZE CYCLES PROGRAMS FIRST
//   program P POSITION NAME          one per program, by index from 0
//   load ADDRESS P TEXT              each cell a program was loaded into
//   task P ADDRESS                   each program's first task
//   pspace P INDEX VALUE             under the '94 rules: each program's P-space as the round
//                                    began, cell 0 (the last round's result) and every other
//                                    cell that is not 0, the cells of a shared PIN under each
//   step N CYCLE P ADDRESS TEXT      the Nth instruction run (from 1), as it was fetched
//   write ADDRESS TEXT               a store of that step: the cell's new contents
//   decrement ADDRESS TEXT           a predecrement of that step: the cell's new contents
//   queue P ADDRESS back|front       a task that step added
//   died P                           the step ended the program's last task
//   pspace-left P INDEX VALUE        under the '94 rules: the same as the round left it
//   end STEPS CYCLE ALIVE            instructions run, the last cycle, programs alive
// A step's stores and decrements come in the order it made them. NAME and TEXT are the rest of
// their line, blanks included: TEXT is cell_text (mars/output/celltext.h) in the layout of the
// rules that ran the round ("MOV.I }2, *3" under the '94 rules), and a name's control
// characters show as '?', so that neither holds a newline.
// Returns false when a write failed.
bool write_trace(std::FILE* out, const Recorder& recorder, const TraceHeader& header,
                 const std::vector<std::string>& names, uint32_t round);

// A program's name as the trace shows it: each control character becomes '?', so that the name
// stays on its line.
std::string controls_shown(const std::string& name);

}  // namespace brant

// Per-round records: made from a round's end, and written as BRANTM's --rounds lines.
#include "mars/battle/roundrecord.h"

#include "mars/engine/simulator.h"

namespace brant {

namespace {

// `field` turns an element into the number to write, so one function serves plain numbers and
// members of a struct. The blank comes first, so lists can be appended one after another to a line
// already begun.
template <class T, class Field>
void append_list(std::string& line, const char* name, const std::vector<T>& values, Field field) {
    line += ' ';
    line += name;
    line += '=';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) line += ',';
        line += std::to_string(field(values[i]));
    }
}

}  // namespace

RoundRecord make_round_record(uint32_t round, const std::vector<uint32_t>& positions, uint32_t first,
                              const RoundEnd& end) {
    RoundRecord r;
    r.round = round;
    r.positions = positions;
    r.first = first;
    // Going through the programs in order leaves the survivors sorted: died_among of 0, 2, 0 gives
    // survivors 0 and 2. The measures stay empty here, and round_line then leaves their lists out.
    for (std::size_t p = 0; p < end.died_among.size(); ++p)
        if (end.died_among[p] == 0) r.survivors.push_back(static_cast<uint32_t>(p));
    r.cycle = end.cycle;
    return r;
}

std::string round_line(const RoundRecord& r) {
    std::string line = "round=" + std::to_string(r.round) + " first=" + std::to_string(r.first) +
                       " cycle=" + std::to_string(r.cycle);
    auto same = [](uint32_t v) { return v; };
    append_list(line, "positions", r.positions, same);
    append_list(line, "survivors", r.survivors, same);
    // The four lists are written together or not at all, and all come from the same vector, so
    // their values line up by program.
    if (!r.measures.empty()) {
        append_list(line, "cycles_alive", r.measures, [](const ProgramMeasures& m) { return m.cycles_alive; });
        append_list(line, "peak_tasks", r.measures, [](const ProgramMeasures& m) { return m.peak_tasks; });
        append_list(line, "spawned", r.measures, [](const ProgramMeasures& m) { return m.spawned; });
        append_list(line, "cells_written", r.measures, [](const ProgramMeasures& m) { return m.cells_written; });
    }
    line += '\n';
    return line;
}

}  // namespace brant

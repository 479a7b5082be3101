// Writing a recorded round as the text trace.
#include "mars/output/trace.h"

#include "mars/output/celltext.h"

namespace brant {

std::string controls_shown(const std::string& name) {
    std::string shown = name;
    // The cast matters where char is signed: bytes from 0x80 up would be negative, pass as below
    // 0x20, and turn a UTF-8 name into question marks.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return shown;
}

namespace {

// Each program's P-space as lines `KEYWORD P INDEX VALUE`: its cell 0, then every other cell
// that is not 0. Nothing for rules without P-space.
void write_pspace(std::FILE* out, const char* keyword, PSpace p) {
    // Cell 0 prints even when it is zero, so a P-space holding 0, 0, 7 gives lines for indexes 0
    // and 2 only.
    for (std::size_t program = 0; program < p.result.size(); ++program)
        for (uint32_t k = 0; k < p.size; ++k)
            if (k == 0 || p.at(program, k) != 0) std::fprintf(out, "%s %zu %u %u\n", keyword, program, k, p.at(program, k));
}

}  // namespace

// `names` needs an entry for each recorded position, since both are read with the same index.
bool write_trace(std::FILE* out, const Recorder& recorder, const TraceHeader& header,
                 const std::vector<std::string>& names, uint32_t round) {
    const std::size_t n = recorder.positions.size();
    // A given position wins over the seed, which is then left out of the header.
    const std::string placed =
        header.position ? "position " + std::to_string(*header.position) : "seed " + std::to_string(header.seed);
    std::fprintf(out, "trace %d rules %s tasks %u %s\n", kTraceVersion, recorder.rules ? recorder.rules : header.rules, header.task_limit, placed.c_str());
    std::fprintf(out, "round %u %u %llu %zu %zu\n", round, recorder.coresize, static_cast<unsigned long long>(recorder.cycles), n,
                 recorder.first);
    for (std::size_t p = 0; p < n; ++p) std::fprintf(out, "program %zu %u %s\n", p, recorder.positions[p], controls_shown(names[p]).c_str());
    // A negative `loaded_by` marks a cell that no program was loaded into; it gets no line.
    for (uint32_t a = 0; a < recorder.coresize; ++a)
        if (recorder.loaded_by[a] >= 0) std::fprintf(out, "load %u %d %s\n", a, recorder.loaded_by[a], cell_text(recorder.initial[a], recorder.modifiers, recorder.layout).c_str());
    for (std::size_t p = 0; p < n; ++p)
        for (uint32_t t : recorder.initial_tasks[p]) std::fprintf(out, "task %zu %u\n", p, t);
    write_pspace(out, "pspace", recorder.pspace_before);
    // Worked out once for the whole round; `cycle[i]` belongs to `steps[i]`.
    const std::vector<uint32_t> cycle = step_cycles(recorder);
    for (std::size_t i = 0; i < recorder.steps.size(); ++i) {
        const Recorder::Step& s = recorder.steps[i];
        std::fprintf(out, "step %zu %u %u %u %s\n", i + 1, cycle[i], s.program, s.address, cell_text(s.cell, recorder.modifiers, recorder.layout).c_str());
        // The steps share one flat list of writes, each owning the stretch from its `write_begin`;
        // an empty stretch prints nothing.
        for (std::size_t w = s.write_begin; w < writes_end(recorder, i); ++w)
            std::fprintf(out, "%s %u %s\n", recorder.writes[w].decremented ? "decrement" : "write", recorder.writes[w].address,
                         cell_text(recorder.writes[w].cell, recorder.modifiers, recorder.layout).c_str());
        // A queue entry packs the address and the `kFront` flag into one number, so the flag is
        // masked off before the address is printed.
        for (std::size_t q = s.queue_begin; q < queue_end(recorder, i); ++q)
            std::fprintf(out, "queue %u %u %s\n", s.program, recorder.queue[q] & ~Recorder::kFront,
                         recorder.queue[q] & Recorder::kFront ? "front" : "back");
        if (s.died) std::fprintf(out, "died %u\n", s.program);
    }
    write_pspace(out, "pspace-left", recorder.pspace_after);
    // With no steps `cycle` is empty and `back()` would be undefined, so the last cycle is given
    // as 0.
    std::fprintf(out, "end %zu %u %u\n", recorder.steps.size(), cycle.empty() ? 0 : cycle.back(), recorder.end.alive);
    // The fprintf results above go unchecked because the stream's error flag stays set; flushing
    // first brings out failures still hidden in the buffer.
    return std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace brant

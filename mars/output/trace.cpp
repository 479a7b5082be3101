// Writing a recorded round as the text trace.
#include "mars/output/trace.h"

#include "mars/output/celltext.h"

namespace brant {

std::string one_line(const std::string& name) {
    std::string shown = name;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return shown;
}

bool write_trace(std::FILE* out, const Recorder& r, const std::vector<std::string>& names, uint32_t round) {
    const std::size_t n = r.positions.size();
    std::fprintf(out, "round %u %u %llu %zu %zu\n", round, r.coresize, static_cast<unsigned long long>(r.cycles), n,
                 r.first);
    for (std::size_t p = 0; p < n; ++p) std::fprintf(out, "program %zu %u %s\n", p, r.positions[p], one_line(names[p]).c_str());
    for (uint32_t a = 0; a < r.coresize; ++a)
        if (r.loaded_by[a] >= 0) std::fprintf(out, "load %u %d %s\n", a, r.loaded_by[a], cell_text(r.initial[a], r.modifiers).c_str());
    for (std::size_t p = 0; p < n; ++p)
        for (uint32_t t : r.initial_tasks[p]) std::fprintf(out, "task %zu %u\n", p, t);
    const std::vector<uint32_t> cycle = step_cycles(r);
    for (std::size_t i = 0; i < r.steps.size(); ++i) {
        const Recorder::Step& s = r.steps[i];
        std::fprintf(out, "step %zu %u %u %u %s\n", i + 1, cycle[i], s.program, s.address, cell_text(s.cell, r.modifiers).c_str());
        for (std::size_t w = s.write_begin; w < writes_end(r, i); ++w)
            std::fprintf(out, "%s %u %s\n", r.writes[w].decremented ? "decrement" : "write", r.writes[w].address,
                         cell_text(r.writes[w].cell, r.modifiers).c_str());
        for (std::size_t q = s.queue_begin; q < queue_end(r, i); ++q)
            std::fprintf(out, "queue %u %u %s\n", s.program, r.queue[q] & ~Recorder::kFront,
                         r.queue[q] & Recorder::kFront ? "front" : "back");
        if (s.died) std::fprintf(out, "died %u\n", s.program);
    }
    std::fprintf(out, "end %zu %u %u\n", r.steps.size(), cycle.empty() ? 0 : cycle.back(), r.end.alive);
    return std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace brant

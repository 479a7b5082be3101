// Writing the replay page: the round's data, encoded compactly, inside the page template.
#include "mars/output/replaypage.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "brant_version.h"
#include "common/opcodes.h"
#include "mars/output/celltext.h"
#include "mars/output/replay_template.h"

namespace brant {

namespace {

// Where the template takes the data.
constexpr char kPlaceholder[] = "@REPLAY_DATA@";

void put16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// The bits of a step's flags byte.
// bits 0-2: the stores of the step
constexpr unsigned kQueueCountShift = 3;      // bits 3-4: the tasks it added
constexpr unsigned kDiedBit = 1u << 5;        // the program's last task ended
constexpr unsigned kNextTaskShift = 6;        // bits 6-7: task 0 and 1 is the next cell, at the back
// The bits of a store's mask: which fields of the cell it changed.
constexpr unsigned kFieldA = 1, kFieldB = 2, kFieldCode = 4, kFieldRaw = 8;

}  // namespace

// Each step, in order:
//   u8 program, u8 flags, u16 address;
//   for each store: u16 address, u8 mask, then each field the mask names (a, b, code, raw) as
//   u16: fields left out are as they were;
//   for each task added, unless its flag bit says it is the next cell at the back: u8 front
//   (1 at the front of the queue), u16 address.
// All u16 low byte first.
std::string encode_steps(const Recorder& r) {
    std::string out;
    out.reserve(r.steps.size() * 12);
    std::vector<Cell> core = r.initial;  // the core as the page will have it
    for (std::size_t i = 0; i < r.steps.size(); ++i) {
        const Recorder::Step& s = r.steps[i];
        const std::size_t w0 = s.write_begin, w1 = writes_end(r, i), q0 = s.queue_begin, q1 = queue_end(r, i);
        const uint32_t next = s.address + 1u == r.coresize ? 0 : s.address + 1u;
        unsigned flags = static_cast<unsigned>(w1 - w0) | static_cast<unsigned>(q1 - q0) << kQueueCountShift;
        if (s.died) flags |= kDiedBit;
        for (std::size_t q = q0; q < q1 && q < q0 + 2; ++q)
            if (r.queue[q] == next) flags |= 1u << (kNextTaskShift + (q - q0));
        out.push_back(static_cast<char>(s.program));
        out.push_back(static_cast<char>(flags));
        put16(out, s.address);
        for (std::size_t w = w0; w < w1; ++w) {
            const Recorder::Write& wr = r.writes[w];
            Cell& old = core[wr.address];
            unsigned mask = (wr.cell.a != old.a ? kFieldA : 0) | (wr.cell.b != old.b ? kFieldB : 0) |
                            (wr.cell.code != old.code ? kFieldCode : 0) | (wr.cell.raw != old.raw ? kFieldRaw : 0);
            put16(out, wr.address);
            out.push_back(static_cast<char>(mask));
            if (mask & kFieldA) put16(out, wr.cell.a);
            if (mask & kFieldB) put16(out, wr.cell.b);
            if (mask & kFieldCode) put16(out, wr.cell.code);
            if (mask & kFieldRaw) put16(out, wr.cell.raw);
            old = wr.cell;
        }
        for (std::size_t q = q0; q < q1; ++q) {
            if (q < q0 + 2 && (flags >> (kNextTaskShift + (q - q0)) & 1)) continue;
            out.push_back(r.queue[q] & Recorder::kFront ? 1 : 0);
            put16(out, r.queue[q] & ~Recorder::kFront);
        }
    }
    return out;
}

std::string base64(const std::string& bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0, n = bytes.size();
    for (; i + 3 <= n; i += 3) {
        uint32_t v = p[i] << 16 | p[i + 1] << 8 | p[i + 2];
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    if (i < n) {
        uint32_t v = p[i] << 16 | (i + 1 < n ? p[i + 1] << 8 : 0);
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < n ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string json_string(const std::string& text) {
    std::string out = "\"";
    auto escape = [&out](uint32_t u) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "\\u%04x", u);
        out += hex;
    };
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        unsigned c = p[i];
        if (c < 0x80) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == '&') {
                escape(c);
            } else {
                out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // A UTF-8 sequence: its length from the first byte, then continuation bytes, the shortest
        // form and no surrogates.
        int len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        uint32_t u = len == 4 ? c & 7 : len == 3 ? c & 15 : c & 31;
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            ok = (p[i + k] & 0xC0) == 0x80;
            u = u << 6 | (p[i + k] & 0x3F);
        }
        if (ok && ((len == 3 && (u < 0x800 || (u >= 0xD800 && u < 0xE000))) || (len == 4 && (u < 0x10000 || u > 0x10FFFF))))
            ok = false;
        if (!ok) {
            escape(0xFFFD);
            ++i;
            continue;
        }
        if (u >= 0x10000) {
            escape(0xD800 + ((u - 0x10000) >> 10));
            escape(0xDC00 + ((u - 0x10000) & 0x3FF));
        } else {
            escape(u);
        }
        i += len;
    }
    return out + "\"";
}

bool write_replay_page(std::FILE* out, const Recorder& r, const std::vector<std::string>& names, uint32_t round) {
    const std::string page(kReplayTemplate, kReplayTemplateSize);
    const std::size_t at = page.find(kPlaceholder);
    auto list = [](auto begin, auto end, auto item) {
        std::string s = "[";
        for (auto it = begin; it != end; ++it) {
            if (it != begin) s += ',';
            s += item(*it);
        }
        return s + "]";
    };
    auto number = [](uint64_t v) { return std::to_string(v); };

    // The core as loaded: four u16 fields a cell, then the program loaded into each (255: none).
    std::string core;
    core.reserve(r.coresize * 9);
    for (const Cell& c : r.initial) {
        put16(core, c.a);
        put16(core, c.b);
        put16(core, c.code);
        put16(core, c.raw);
    }
    for (int8_t p : r.loaded_by) core.push_back(static_cast<char>(p < 0 ? 255 : p));

    // Steps in each cycle from cycle 1 on, as runs: [steps in a cycle, cycles in a row].
    const std::vector<uint32_t> cycle = step_cycles(r);
    std::vector<std::pair<uint64_t, uint64_t>> runs;
    auto add_cycle = [&runs](uint64_t steps) {
        if (!runs.empty() && runs.back().first == steps) ++runs.back().second;
        else runs.push_back({steps, 1});
    };
    for (std::size_t i = 0, c = 1; i < cycle.size(); ++c) {
        std::size_t k = i;
        while (k < cycle.size() && cycle[k] == c) ++k;
        add_cycle(k - i);
        i = k;
    }

    // A list of numbers, "[1,2,3]".
    auto numbers = [&](std::initializer_list<uint64_t> values) { return list(values.begin(), values.end(), number); };

    // Deaths: [program, step, cycle].
    std::vector<std::string> died;
    for (std::size_t i = 0; i < r.steps.size(); ++i)
        if (r.steps[i].died) died.push_back(numbers({r.steps[i].program, i + 1, cycle[i]}));

    std::vector<unsigned> codes(kCellCodes >> 4);
    for (unsigned k = 0; k < codes.size(); ++k) codes[k] = k;

    // The data as JSON, field after field.
    std::string data = "{";
    auto field = [&data](const char* name, const std::string& value) {
        if (data.size() > 1) data += ',';
        data += '"';
        data += name;
        data += "\":";
        data += value;
    };
    field("version", json_string(BRANT_VERSION));
    field("round", number(round));
    field("coresize", number(r.coresize));
    field("cycles", number(r.cycles));
    field("first", number(r.first));
    field("steps", number(r.steps.size()));
    field("names", list(names.begin(), names.end(), json_string));
    field("positions", list(r.positions.begin(), r.positions.end(), number));
    field("tasks", list(r.initial_tasks.begin(), r.initial_tasks.end(),
                        [&](const std::vector<uint32_t>& q) { return list(q.begin(), q.end(), number); }));
    field("instructionCount", number(kInstructionCount));
    field("mnemonics", list(codes.begin(), codes.end(), [&](unsigned k) { return json_string(instruction_name(k, r.modifiers)); }));
    field("modes", json_string(kModeChars));
    field("cycleRuns", list(runs.begin(), runs.end(), [&](const std::pair<uint64_t, uint64_t>& run) {
              return numbers({run.first, run.second});
          }));
    std::string end = "{\"alive\":";
    end += number(r.end.alive);
    end += ",\"died\":";
    end += list(died.begin(), died.end(), [](const std::string& d) { return d; });
    end += '}';
    field("end", end);
    field("core", json_string(base64(core)));
    field("events", json_string(base64(encode_steps(r))));
    data += '}';

    bool ok = std::fwrite(page.data(), 1, at, out) == at;
    ok = ok && std::fwrite(data.data(), 1, data.size(), out) == data.size();
    const std::size_t rest = at + std::strlen(kPlaceholder);
    ok = ok && std::fwrite(page.data() + rest, 1, page.size() - rest, out) == page.size() - rest;
    return ok && std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace brant

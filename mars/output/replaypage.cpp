// Writing the replay page: the round's data, encoded compactly, inside the page template.
#include "mars/output/replaypage.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif
#include <initializer_list>
#include <memory>
#include <utility>

#include "brant_version.h"
#include "common/opcodes.h"
#include "mars/engine/rules94.h"
#include "mars/output/celltext.h"
#include "mars/output/replay_template.h"

namespace brant {

namespace {

// Where the template takes the data.
constexpr char kPlaceholder[] = "@REPLAY_DATA@";

unsigned char* put16(unsigned char* o, uint32_t v) {
    o[0] = static_cast<unsigned char>(v);
    o[1] = static_cast<unsigned char>(v >> 8);
    return o + 2;
}

// Writes the low four bytes of `v` at `o`, low byte first: one store where the processor keeps
// its words so.
void put32(unsigned char* o, uint32_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(o, &v, 4);
    } else {
        for (int k = 0; k < 4; ++k) o[k] = static_cast<unsigned char>(v >> (8 * k));
    }
}

// The bits of a step's flags byte.
constexpr unsigned kStoreCountMask = 7;       // bits 0-2: the stores of the step
constexpr unsigned kQueueCountShift = 3;      // bits 3-4: the tasks it added
constexpr unsigned kQueueCountMask = 3;
constexpr unsigned kDiedBit = 1u << 5;        // the program's last task ended
constexpr unsigned kNextTaskShift = 6;        // bits 6-7: task 0 and 1 is the next cell, at the back
// The bits of a store's mask: which fields of the cell it changed, and whether it was a
// predecrement.
constexpr unsigned kFieldA = 1, kFieldB = 2, kFieldCode = 4, kFieldRaw = 8, kDecremented = 16;

// The core as loaded: each cell in kCellBytes, its four fields as u16 at these offsets; then
// kOwnerBytes a cell for the program loaded there, kNoProgram for none.
constexpr std::size_t kCellBytes = 8, kOwnerBytes = 1;
constexpr std::size_t kOffsetA = 0, kOffsetB = 2, kOffsetCode = 4, kOffsetRaw = 6;
constexpr unsigned kNoProgram = 255;
static_assert(kOffsetRaw + 2 <= kCellBytes, "the fields fit in a cell's bytes");

// The bytes of the encoding at most: a step's head, a store with all four fields, a task; and the
// byte past the end that a store's head, written as four, may touch.
constexpr std::size_t kStepBytes = 4, kStoreBytes = 11, kTaskBytes = 3, kSlackBytes = 1;

// The lowest bit that an accessor of a cell's code (mars/engine/core.h) reads.
template <class Field>
constexpr unsigned field_shift(Field field) {
    unsigned k = 0;
    while (field(static_cast<uint16_t>(1u << k)) == 0) ++k;
    return k;
}

// How the page reads a cell's code under the rules that ran the round: where each part lies (the
// accessors of mars/engine/core.h, or of mars/engine/rules94.h), the mnemonic of each value of the
// opcode-and-modifier bits, the opcodes that are instructions and the modes' characters.
struct CodeView {
    unsigned opcode_shift, opmod_shift, modifier_shift, modifier_mask, amode_shift, bmode_shift, mode_mask;
    std::vector<std::string> mnemonics;
    unsigned instructions;
    const char* modes;
};

template <class Part>
constexpr unsigned part_mask(Part part) {
    return static_cast<unsigned>(part(static_cast<uint16_t>(0xFFFF)));
}

CodeView code_view(CellLayout layout, bool modifiers) {
    if (layout == CellLayout::rules94) {
        CodeView v{field_shift(code94_opcode), field_shift(code94_opmod), field_shift(code94_modifier),
                   part_mask(code94_modifier), field_shift(code94_amode), field_shift(code94_bmode),
                   part_mask(code94_amode), {}, kMarsOpcodeCount, kMarsModeChars};
        for (unsigned k = 0; k <= static_cast<unsigned>(code94_opmod(kIllegalCode94)); ++k)
            v.mnemonics.push_back(instruction_name94(k));
        return v;
    }
    CodeView v{field_shift(code_opcode), field_shift(code_opmod), field_shift(code_modifier), part_mask(code_modifier),
               field_shift(code_amode), field_shift(code_bmode), part_mask(code_amode), {}, kInstructionCount,
               kModeChars};
    for (unsigned k = 0; k < (kCellCodes >> field_shift(code_opmod)); ++k)
        v.mnemonics.push_back(instruction_name(k, modifiers));
    return v;
}

}  // namespace

namespace {

// A buffer of bytes, left unset until written: the page's large texts are written once, and
// setting them first would cost as much again.
struct Bytes {
    std::unique_ptr<unsigned char[]> data;
    std::size_t size = 0;
};

// A cell's four fields as one word, A in the low 16 bits, then B, the code and raw: the order
// of the mask's bits.
uint64_t cell_word(const Cell& c) {
    static_assert(sizeof(Cell) == 8 && offsetof(Cell, a) == 0 && offsetof(Cell, b) == 2 && offsetof(Cell, code) == 4 &&
                  offsetof(Cell, raw) == 6);
    uint64_t w;
    std::memcpy(&w, &c, sizeof w);
    return w;
}

// The fields that differ between two cells as a store's mask: bit k for the 16-bit field k.
unsigned changed_fields(uint64_t before, uint64_t after) {
    const uint64_t x = before ^ after, low = 0x7FFF7FFF7FFF7FFFull;
    // The top bit of each field set when the field is not zero, then those four bits gathered.
    const uint64_t top = (((x & low) + low) | x) & ~low;
    return static_cast<unsigned>(((top >> 15) * ((1ull << 60) | (1ull << 45) | (1ull << 30) | (1ull << 15))) >> 60);
}
static_assert(kFieldA == 1 && kFieldB == 2 && kFieldCode == 4 && kFieldRaw == 8, "the mask's bits follow the fields");

// Each step, in order:
//   u8 program, u8 flags, u16 address;
//   for each store: u16 address, u8 mask, then each field the mask names (a, b, code, raw) as
//   u16: fields left out are as they were; the mask's bit kDecremented marks a predecrement;
//   for each task added, unless its flag bit says it is the next cell at the back: u8 front
//   (1 at the front of the queue), u16 address.
// All u16 low byte first.
Bytes encode_step_bytes(const Recorder& r) {
    Bytes out;
    out.data.reset(new unsigned char[r.steps.size() * kStepBytes + r.writes.size() * kStoreBytes + r.queue.size() * kTaskBytes +
                                     kSlackBytes]);
    unsigned char* o = out.data.get();
    std::vector<uint64_t> core(r.initial.size());  // the core as the page will have it
    for (std::size_t x = 0; x < core.size(); ++x) core[x] = cell_word(r.initial[x]);
    uint64_t* const cells = core.data();
    const Recorder::Step* const steps = r.steps.data();
    const Recorder::Write* const writes = r.writes.data();
    const uint32_t* const queue = r.queue.data();
    const std::size_t n = r.steps.size(), all_writes = r.writes.size(), all_tasks = r.queue.size();
    const uint32_t coresize = r.coresize;
    // One plain loop with its state in locals, which the compiler keeps in registers.
    for (std::size_t i = 0; i < n; ++i) {
        const Recorder::Step& s = steps[i];
        // Step i's stores end where step i + 1's begin, and the last step's at the end.
        const std::size_t w0 = s.write_begin, q0 = s.queue_begin;
        const std::size_t w1 = i + 1 < n ? steps[i + 1].write_begin : all_writes;
        const std::size_t q1 = i + 1 < n ? steps[i + 1].queue_begin : all_tasks;
        const uint32_t next = s.address + 1u == coresize ? 0 : s.address + 1u;
        unsigned flags = static_cast<unsigned>(w1 - w0) | static_cast<unsigned>(q1 - q0) << kQueueCountShift |
                         (s.died ? kDiedBit : 0);
        if (q1 > q0 && queue[q0] == next) flags |= 1u << kNextTaskShift;
        if (q1 > q0 + 1 && queue[q0 + 1] == next) flags |= 2u << kNextTaskShift;
        put32(o, s.program | flags << 8 | static_cast<uint32_t>(s.address) << 16);
        o += 4;
        for (std::size_t w = w0; w < w1; ++w) {
            const Recorder::Write& wr = writes[w];
            const uint64_t now = cell_word(wr.cell);
            uint64_t& old = cells[wr.address];
            const unsigned mask = changed_fields(old, now) | (wr.decremented ? kDecremented : 0);
            old = now;
            put32(o, wr.address | mask << 16);  // its fourth byte is the next one's to write
            o += 3;
            if (mask & kFieldA) o = put16(o, wr.cell.a);
            if (mask & kFieldB) o = put16(o, wr.cell.b);
            if (mask & kFieldCode) o = put16(o, wr.cell.code);
            if (mask & kFieldRaw) o = put16(o, wr.cell.raw);
        }
        if (q1 == q0 + 1 && (flags >> kNextTaskShift & 1)) continue;  // the usual step: the next cell queued
        for (std::size_t q = q0; q < q1; ++q) {
            if (q < q0 + 2 && (flags >> (kNextTaskShift + (q - q0)) & 1)) continue;
            o[0] = queue[q] & Recorder::kFront ? 1 : 0;
            o = put16(o + 1, queue[q] & ~Recorder::kFront);
        }
    }
    out.size = static_cast<std::size_t>(o - out.data.get());
    return out;
}

constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The characters of `n` bytes in base64.
constexpr std::size_t base64_size(std::size_t n) { return (n + 2) / 3 * 4; }

#if defined(__x86_64__)
// Whether the processor has SSSE3, asked of it the first time a page is written. (The compiler's
// __builtin_cpu_supports links a constructor that asks at every start of the program, about 40
// microseconds in a virtual machine, where each question traps.)
bool has_ssse3() {
    unsigned eax, ebx, ecx, edx;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_SSSE3) != 0;
}

// Twelve bytes at a time into sixteen digits with SSSE3, where the processor has it: the bytes
// spread into 6-bit indices by two multiplies, then each index turned into its digit by adding
// the offset of its range, looked up with a shuffle. Returns the bytes it wrote the digits of.
__attribute__((target("ssse3"))) std::size_t base64_ssse3(const unsigned char* p, std::size_t n, char* out) {
    std::size_t i = 0;
    const __m128i spread = _mm_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1);
    const __m128i offsets = _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                          '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    for (; i + 16 <= n; i += 12, out += 16) {
        const __m128i in = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), spread);
        const __m128i high = _mm_mulhi_epu16(_mm_and_si128(in, _mm_set1_epi32(0x0FC0FC00)), _mm_set1_epi32(0x04000040));
        const __m128i low = _mm_mullo_epi16(_mm_and_si128(in, _mm_set1_epi32(0x003F03F0)), _mm_set1_epi32(0x01000010));
        const __m128i index = _mm_or_si128(high, low);
        // 0..51 to 0, 52..61 to 1..10, 62 to 11, 63 to 12; then 0..25 to 13.
        __m128i range = _mm_subs_epu8(index, _mm_set1_epi8(51));
        range = _mm_or_si128(range, _mm_and_si128(_mm_cmpgt_epi8(_mm_set1_epi8(26), index), _mm_set1_epi8(13)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi8(_mm_shuffle_epi8(offsets, range), index));
    }
    return i;
}
#endif

// Writes `n` bytes from `p` in base64 into `out`, which has room for base64_size(n).
void base64_into(const unsigned char* p, std::size_t n, char* out) {
    // Two digits for each 12 bits, little-endian in a u16, so that six bytes take four look-ups.
    static const auto kPairs = [] {
        std::array<uint16_t, 4096> t{};
        for (unsigned v = 0; v < 4096; ++v)
            t[v] = static_cast<uint16_t>(static_cast<unsigned char>(kDigits[v >> 6]) |
                                         static_cast<unsigned char>(kDigits[v & 63]) << 8);
        return t;
    }();
    std::size_t i = 0;
#if defined(__x86_64__)
    static const bool kSsse3 = has_ssse3();
    if (kSsse3) {
        i = base64_ssse3(p, n, out);
        out += i / 3 * 4;
    }
#endif
    // Six bytes at a time, read as the top of a big-endian word of eight.
    for (; i + 8 <= n; i += 6, out += 8) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        v = __builtin_bswap64(v);
        const uint64_t digits = static_cast<uint64_t>(kPairs[v >> 52]) | static_cast<uint64_t>(kPairs[(v >> 40) & 0xFFF]) << 16 |
                                static_cast<uint64_t>(kPairs[(v >> 28) & 0xFFF]) << 32 |
                                static_cast<uint64_t>(kPairs[(v >> 16) & 0xFFF]) << 48;
        std::memcpy(out, &digits, 8);
    }
    for (; i + 3 <= n; i += 3, out += 4) {
        const uint32_t v = p[i] << 16 | p[i + 1] << 8 | p[i + 2];
        const uint16_t hi = kPairs[v >> 12], lo = kPairs[v & 0xFFF];
        std::memcpy(out, &hi, 2);
        std::memcpy(out + 2, &lo, 2);
    }
    if (i < n) {
        const uint32_t v = p[i] << 16 | (i + 1 < n ? p[i + 1] << 8 : 0);
        out[0] = kDigits[v >> 18];
        out[1] = kDigits[(v >> 12) & 63];
        out[2] = i + 1 < n ? kDigits[(v >> 6) & 63] : '=';
        out[3] = '=';
    }
}

}  // namespace

std::string encode_steps(const Recorder& r) {
    const Bytes b = encode_step_bytes(r);
    return std::string(reinterpret_cast<const char*>(b.data.get()), b.size);
}

std::string base64(const std::string& bytes) {
    std::string out(base64_size(bytes.size()), '\0');
    base64_into(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out.data());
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

// Each program's P-space under the '94 rules, as the round found it and as it left it:
// [[before, after], ...], each a list of [index, value] of cell 0 and the other cells not 0; [] for
// rules without P-space.
std::string pspace_json(const Recorder& r) {
    auto cells = [](PSpace p, std::size_t program) {
        std::string s = "[";
        for (uint32_t k = 0; k < p.size; ++k) {
            if (k != 0 && p.at(program, k) == 0) continue;
            if (s.size() > 1) s += ',';
            s += '[';
            s += std::to_string(k);
            s += ',';
            s += std::to_string(p.at(program, k));
            s += ']';
        }
        return s + "]";
    };
    std::string s = "[";
    for (std::size_t p = 0; p < r.pspace_before.result.size(); ++p) {
        if (p > 0) s += ',';
        s += '[';
        s += cells(r.pspace_before, p);
        s += ',';
        s += cells(r.pspace_after, p);
        s += ']';
    }
    return s + "]";
}

bool write_replay_page(std::FILE* out, const Recorder& r, const std::vector<std::string>& names, uint32_t round,
                       const std::string& round_line, const std::string& chosen) {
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

    // The core as loaded, laid out as kCellBytes and the offsets say.
    std::string core(r.coresize * (kCellBytes + kOwnerBytes), '\0');
    {
        auto* o = reinterpret_cast<unsigned char*>(core.data());
        for (const Cell& c : r.initial) {
            put16(o + kOffsetA, c.a);
            put16(o + kOffsetB, c.b);
            put16(o + kOffsetCode, c.code);
            put16(o + kOffsetRaw, c.raw);
            o += kCellBytes;
        }
        for (int8_t p : r.loaded_by) {
            *o = static_cast<unsigned char>(p < 0 ? kNoProgram : static_cast<unsigned>(p));
            o += kOwnerBytes;
        }
    }

    // Steps in each cycle from cycle 1 on, as runs: [steps in a cycle, cycles in a row] (a cycle
    // that a death skipped has no step); and the deaths: [program, step, cycle].
    const RoundCycles cycles = round_cycles(r);
    auto numbers = [&](std::initializer_list<uint64_t> values) { return list(values.begin(), values.end(), number); };
    std::vector<std::string> died;
    for (const RoundCycles::Death& d : cycles.deaths) died.push_back(numbers({r.steps[d.step].program, d.step + 1, d.cycle}));

    const CodeView view = code_view(r.layout, r.modifiers);

    // An object of named numbers, "{"a":1,"b":2}".
    auto object = [&](std::initializer_list<std::pair<const char*, uint64_t>> fields) {
        std::string s = "{";
        for (const auto& [name, value] : fields) {
            if (s.size() > 1) s += ',';
            s += '"';
            s += name;
            s += "\":";
            s += number(value);
        }
        return s + "}";
    };

    // The data as JSON, field after field; the core and the steps, in base64, go last.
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
    field("roundLine", json_string(round_line));
    field("chosen", json_string(chosen));
    field("coresize", number(r.coresize));
    field("cycles", number(r.cycles));
    field("first", number(r.first));
    field("steps", number(r.steps.size()));
    field("stores", number(r.writes.size()));
    field("queued", number(r.queue.size()));
    field("names", list(names.begin(), names.end(), json_string));
    field("positions", list(r.positions.begin(), r.positions.end(), number));
    field("tasks", list(r.initial_tasks.begin(), r.initial_tasks.end(),
                        [&](const std::vector<uint32_t>& q) { return list(q.begin(), q.end(), number); }));
    field("instructionCount", number(view.instructions));
    field("mnemonics", list(view.mnemonics.begin(), view.mnemonics.end(), json_string));
    field("modes", json_string(view.modes));
    // Where a cell's code keeps each part (under the rules that ran the round), the bytes of the
    // core as loaded, and the bits of the steps' encoding (encode_steps), so that the page's
    // script states none.
    field("codeLayout", object({{"opcodeShift", view.opcode_shift},
                                {"opmodShift", view.opmod_shift},
                                {"modifierShift", view.modifier_shift},
                                {"modifierMask", view.modifier_mask},
                                {"aModeShift", view.amode_shift},
                                {"bModeShift", view.bmode_shift},
                                {"modeMask", view.mode_mask}}));
    field("pspace", pspace_json(r));
    field("coreLayout", object({{"cellBytes", kCellBytes},
                                {"aOffset", kOffsetA},
                                {"bOffset", kOffsetB},
                                {"codeOffset", kOffsetCode},
                                {"rawOffset", kOffsetRaw},
                                {"noProgram", kNoProgram}}));
    field("stepLayout", object({{"storeCountMask", kStoreCountMask},
                                {"queueCountShift", kQueueCountShift},
                                {"queueCountMask", kQueueCountMask},
                                {"diedBit", kDiedBit},
                                {"nextTaskShift", kNextTaskShift},
                                {"fieldA", kFieldA},
                                {"fieldB", kFieldB},
                                {"fieldCode", kFieldCode},
                                {"fieldRaw", kFieldRaw},
                                {"decremented", kDecremented}}));
    field("cycleRuns", list(cycles.runs.begin(), cycles.runs.end(), [&](const RoundCycles::Run& run) {
              return numbers({run.steps, run.cycles});
          }));
    std::string end = "{\"alive\":";
    end += number(r.end.alive);
    end += ",\"died\":";
    end += list(died.begin(), died.end(), [](const std::string& d) { return d; });
    end += '}';
    field("end", end);
    // Base64 has nothing that a JSON string or a script element would need escaped.
    data += ",\"core\":\"";
    const std::string core64 = base64(core);
    const Bytes events = encode_step_bytes(r);
    const std::size_t events64_size = base64_size(events.size);
    const std::unique_ptr<char[]> events64(new char[events64_size]);
    base64_into(events.data.get(), events.size, events64.get());
    const std::string between = "\",\"events\":\"", last = "\"}";

    bool ok = true;
    auto put = [&](const char* bytes, std::size_t size) { ok = ok && std::fwrite(bytes, 1, size, out) == size; };
    put(page.data(), at);
    put(data.data(), data.size());
    put(core64.data(), core64.size());
    put(between.data(), between.size());
    put(events64.get(), events64_size);
    put(last.data(), last.size());
    const std::size_t rest = at + std::strlen(kPlaceholder);
    put(page.data() + rest, page.size() - rest);
    return ok && std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace brant

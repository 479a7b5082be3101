// Round trip: an object file shown by brantd, hex columns cut off, assembles back to the same bytes.
//
// brantd's text part (everything after the 24 hex columns) is itself assembler source: "START:"
// ends a line of its own holding the label START, which takes the location of the next
// instruction, the start record. The property test generates random objects of the kind branta
// writes and requires the round trip to give them back byte for byte. The bulk runs the two
// programs' cores in-process; a smaller batch goes through the built executables. Where the two
// formats cannot agree, a separate case below records what happens and why.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "assembler/driver.h"
#include "common/objectfile.h"
#include "disassembler/disasm.h"
#include "testutil.h"

namespace roundtrip_test {

using namespace testutil;

namespace {

enum { DAT, MOV, ADD, SUB, JMP, JMZ, JMN, DJN, CMP, SPL };

struct Record {
    int opcode;
    int amode, bmode;
    uint16_t a, b;
};

struct LoadedProgram {
    uint16_t start = 0;
    std::vector<Record> records;
};

// A small, fully specified generator, so that a seed means the same program everywhere.
struct Rng {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
};

// Any word but 32767, the assembler's undefined value: small offsets, the edges of the range,
// and anything at all.
uint16_t random_value(Rng& r) {
    static const uint16_t kEdges[] = {0, 1, 0xFFFF, 0x7FFE, 0x8000, 0x8001, 0xFFFE, 2, 100, 0xFF9C};
    for (;;) {
        uint16_t v;
        switch (r.below(3)) {
            case 0: v = static_cast<uint16_t>(r.below(41) - 20); break;
            case 1: v = kEdges[r.below(sizeof kEdges / sizeof kEdges[0])]; break;
            default: v = static_cast<uint16_t>(r.next()); break;
        }
        if (v != 0x7FFF) return v;
    }
}

// One record as branta writes it: DAT and SPL with A field #0, JMP with B field #0, no immediate
// B field for MOV, ADD and SUB, no immediate A field for JMP, JMZ, JMN and DJN.
Record random_record(Rng& r) {
    Record rec{};
    rec.opcode = r.below(10);
    bool a_immediate_ok = rec.opcode != JMP && rec.opcode != JMZ && rec.opcode != JMN && rec.opcode != DJN;
    bool b_immediate_ok = rec.opcode != MOV && rec.opcode != ADD && rec.opcode != SUB;
    rec.amode = a_immediate_ok ? r.below(4) : 1 + r.below(3);
    rec.bmode = b_immediate_ok ? r.below(4) : 1 + r.below(3);
    rec.a = random_value(r);
    rec.b = random_value(r);
    if (rec.opcode == DAT || rec.opcode == SPL) rec.amode = 0, rec.a = 0;
    if (rec.opcode == JMP) rec.bmode = 0, rec.b = 0;
    return rec;
}

// 0 to 20 records; the start word on one of them, or 0 for an empty program.
LoadedProgram random_program(uint64_t seed) {
    Rng r{seed};
    LoadedProgram p;
    int n = r.below(21);
    for (int i = 0; i < n; ++i) p.records.push_back(random_record(r));
    p.start = n == 0 ? 0 : static_cast<uint16_t>(r.below(n));
    return p;
}

void put_word(std::string& out, uint16_t w) {
    out.push_back(static_cast<char>(w & 0xFF));
    out.push_back(static_cast<char>(w >> 8));
}

// The object file: start word, then per record the opcode byte, the modes byte (A mode x 16 +
// B mode), the A value and the B value, words low byte first.
std::string object_of(const LoadedProgram& p) {
    std::string out;
    put_word(out, p.start);
    for (const Record& rec : p.records) {
        out.push_back(static_cast<char>(rec.opcode));
        out.push_back(static_cast<char>(rec.amode * 16 + rec.bmode));
        put_word(out, rec.a);
        put_word(out, rec.b);
    }
    return out;
}

std::string hex_bytes(const std::string& bytes) {
    std::string s;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        s += buf;
    }
    if (!s.empty()) s.pop_back();
    return s;
}

// Drops the first 24 columns (the hex fields) of every line.
std::string cut_hex_columns(const std::string& listing) {
    std::string out;
    std::size_t pos = 0;
    while (pos < listing.size()) {
        std::size_t end = listing.find('\n', pos);
        if (end == std::string::npos) end = listing.size();
        if (end - pos > 24) out.append(listing, pos + 24, end - pos - 24);
        out.push_back('\n');
        pos = end + 1;
    }
    return out;
}

// Collects what is written to a stream in memory.
struct MemOut {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&data, &size);
    ~MemOut() {
        if (f) std::fclose(f);
        std::free(data);
    }
    std::string take() {
        std::fclose(f);
        f = nullptr;
        return std::string(data, size);
    }
};

std::string disassemble_in_process(const std::string& object) {
    std::string copy = object;
    std::FILE* in = fmemopen(copy.data(), copy.size(), "rb");
    MemOut out;
    brant::Disassembler d;
    EXPECT_TRUE(brant::disassemble(d, in, out.f));
    std::fclose(in);
    return out.take();
}

struct Assembled {
    std::string object;
    std::string console;
    int errors = 0;
};

Assembled assemble_in_process(const std::string& source, std::FILE* listing) {
    std::string copy = source;
    // A stream over no bytes at all is an empty source file.
    std::FILE* in = copy.empty() ? std::fopen("/dev/null", "rb") : fmemopen(copy.data(), copy.size(), "rb");
    MemOut console, object;
    auto a = std::make_unique<brant::Assembler>();
    a->diag.ipfile = "ROUNDTRP.RDC";
    a->source.file = in;
    a->listing = listing;
    a->diag.console = console.f;
    brant::assemble(*a);
    std::fclose(in);
    brant::write_words(object.f, a->image.program.data(), brant::object_words(*a));
    Assembled r;
    r.errors = a->diag.errors;
    r.console = console.take();
    r.object = object.take();
    return r;
}

uint64_t base_seed() {
    // BRANT_ROUNDTRIP_SEED replays a run from another base; a failure names the seed to use.
    const char* s = std::getenv("BRANT_ROUNDTRIP_SEED");
    return s && *s ? std::strtoull(s, nullptr, 0) : 0x6272616E74ull;
}

// Describes a failed round trip: the seed, the first record that differs and both texts.
std::string describe(uint64_t seed, const std::string& want, const std::string& got, const std::string& text,
                     const std::string& console) {
    std::string s;
    char buf[160];
    std::snprintf(buf, sizeof buf, "seed 0x%llX (BRANT_ROUNDTRIP_SEED=0x%llX makes it the first object)\n",
                  static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
    s += buf;
    if (want.size() != got.size()) {
        std::snprintf(buf, sizeof buf, "object sizes differ: %zu bytes generated, %zu assembled\n", want.size(),
                      got.size());
        s += buf;
    }
    if (want.substr(0, 2) != got.substr(0, 2))
        s += "start word: generated " + hex_bytes(want.substr(0, 2)) + ", assembled " + hex_bytes(got.substr(0, 2)) + "\n";
    for (std::size_t k = 2; k < want.size() || k < got.size(); k += 6) {
        std::string w = k < want.size() ? want.substr(k, 6) : "";
        std::string g = k < got.size() ? got.substr(k, 6) : "";
        if (w != g) {
            std::snprintf(buf, sizeof buf, "record %zu: generated %s, assembled %s\n", (k - 2) / 6,
                          hex_bytes(w).c_str(), hex_bytes(g).c_str());
            s += buf;
            break;
        }
    }
    return s + "source given to the assembler:\n" + text + "assembler console:\n" + console;
}

constexpr int kObjects = 10000;
constexpr int kObjectsThroughPrograms = 150;

}  // namespace

TEST(Roundtrip, GeneratedObjectsComeBackByteForByteInProcess) {
    uint64_t base = base_seed();
    std::FILE* listing = std::fopen("/dev/null", "w");
    ASSERT_NE(listing, nullptr);
    int failures = 0;
    long records = 0;
    for (int i = 0; i < kObjects && failures < 5; ++i) {
        uint64_t seed = base + static_cast<uint64_t>(i);
        LoadedProgram p = random_program(seed);
        records += static_cast<long>(p.records.size());
        std::string want = object_of(p);
        std::string text = cut_hex_columns(disassemble_in_process(want));
        Assembled got = assemble_in_process(text, listing);
        // Only the empty program may warn, and then exactly about its missing start and code.
        bool console_ok = got.errors == 0 &&
                          (p.records.empty() ? got.console.find("Warning: no start indicator") != std::string::npos &&
                                                   got.console.find("Warning: no code was assembled") != std::string::npos
                                             : got.console.find("Warning") == std::string::npos);
        if (got.object != want || !console_ok) {
            ++failures;
            ADD_FAILURE() << describe(seed, want, got.object, text, got.console);
        }
    }
    std::fclose(listing);
    // The generator is meant to give objects of several records on average.
    EXPECT_GT(records, kObjects * 5L);
}

TEST(Roundtrip, GeneratedObjectsComeBackThroughThePrograms) {
    TempDir dir;
    uint64_t base = base_seed() + 1000000;
    int failures = 0;
    for (int i = 0; i < kObjectsThroughPrograms && failures < 5; ++i) {
        uint64_t seed = base + static_cast<uint64_t>(i);
        LoadedProgram p = random_program(seed);
        std::string want = object_of(p);
        write_file(dir.file("in.mrs"), want);
        RunResult d = run(brantd(), {"in"}, dir.path());
        std::string text = cut_hex_columns(d.out);
        write_file(dir.file("out.rdc"), text);
        RunResult a = run(branta(), {"out"}, dir.path());
        std::string got = read_file(dir.file("OUT.MRS"));
        bool ok = d.status == 0 && a.status == 0 && got == want && a.out.find("Error") == std::string::npos &&
                  (p.records.empty() || a.out.find("Warning") == std::string::npos);
        if (!ok) {
            ++failures;
            ADD_FAILURE() << "brantd status " << d.status << ", branta status " << a.status << "\n"
                          << describe(seed, want, got, text, a.out);
        }
    }
}

// Objects that branta never writes, or fields that brantd does not show: the text cannot carry
// them back, and the reassembled object differs in the way given.
TEST(Roundtrip, WhereTheFormatsCannotAgree) {
    const std::string dat1("\0\0\0\0\1\0", 6);   // DAT #1
    const std::string zero(6, '\0');               // a record of zeros
    struct Case {
        const char* why;
        std::string object;     // given to brantd
        std::string assembled;  // what branta makes of brantd's text
        const char* console;    // a line branta prints about it
    } cases[] = {
        {"32767 is the undefined value: the operand is refused (error 2) and its record is not "
         "stored, so the records after it move up and the object ends in zeros",
         std::string("\0\0\1\x11\0\0\xFF\x7F", 8) + dat1, std::string("\0\0", 2) + dat1 + zero,
         "Error 2 in ROUNDTRP.RDC line 2 : Invalid expression or label not found\n\"32767\" not evaluated.\n"},
        {"a start word past the last record marks no line, so no START label is written and the start "
         "is taken as 0",
         std::string("\2\0", 2) + dat1 + dat1, std::string("\0\0", 2) + dat1 + dat1,
         "Warning: no start indicator, first instruction word assumed\n"},
        {"a negative start word marks no line either", std::string("\xFF\xFF", 2) + dat1,
         std::string("\0\0", 2) + dat1, "Warning: no start indicator, first instruction word assumed\n"},
        {"JMP shows only its A operand: a B field other than #0 is lost",
         std::string("\0\0\4\x12\3\0\5\0", 8), std::string("\0\0\4\x10\3\0\0\0", 8), "0 errors"},
        {"DAT shows only its B operand: an A field other than #0 is lost",
         std::string("\0\0\0\x21\3\0\5\0", 8), std::string("\0\0\0\x01\0\0\5\0", 8), "0 errors"},
        {"SPL shows only its B operand: an A field other than #0 is lost",
         std::string("\0\0\x09\x31\xFE\xFF\5\0", 8), std::string("\0\0\x09\x01\0\0\5\0", 8), "0 errors"},
        {"an immediate B field on MOV is refused (error 9): no record is stored",
         std::string("\0\0\1\x10\1\0\2\0", 8), std::string("\0\0", 2) + zero,
         "Error 9 in ROUNDTRP.RDC line 2 : Immediate addressing not allowed here\n"},
        {"an immediate A field on JMP is refused (error 9): no record is stored",
         std::string("\0\0\4\x00\1\0\0\0", 8), std::string("\0\0", 2) + zero,
         "Error 9 in ROUNDTRP.RDC line 2 : Immediate addressing not allowed here\n"},
    };
    std::FILE* listing = std::fopen("/dev/null", "w");
    ASSERT_NE(listing, nullptr);
    for (const Case& c : cases) {
        std::string text = cut_hex_columns(disassemble_in_process(c.object));
        Assembled got = assemble_in_process(text, listing);
        EXPECT_EQ(hex_bytes(got.object), hex_bytes(c.assembled)) << c.why << "\nsource:\n" << text;
        EXPECT_NE(got.console.find(c.console), std::string::npos) << c.why << "\nconsole:\n" << got.console;
    }
    std::fclose(listing);
}

}  // namespace roundtrip_test

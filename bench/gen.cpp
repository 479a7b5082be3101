// Benchmark inputs: deterministic object files and Redcode sources of a chosen size.
//
//   gen obj BYTES FILE        an object file of about BYTES bytes of varied records
//   gen src LINES FILE        a source of LINES lines: 8 equates, then 6 instructions
//                             in every 100 lines (60,000 at 1M lines, the most it makes;
//                             8 of them labelled), the rest comments and blank lines,
//                             with tabs throughout
//   gen typical LINES FILE    a source shaped like a real program: mostly instructions,
//                             some with comments, a comment or blank line now and then
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A small fixed generator, so that every run and every machine gets the same bytes.
struct Rng {
    uint64_t s;
    uint32_t next() {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(s >> 33);
    }
};

constexpr int kLabels = 8;  // labelled instructions, all within the first lines
constexpr int kMaxInstructions = 60000;
const char* const kEquates[] = {"STEP", "GAP", "BOMB", "SIZE", "DIST", "HALF", "KEEP", "WIDTH"};
const int kEquateValues[] = {4, 9, -3, 100, 2365, 50, 7, 12};

int write_object(long bytes, const char* path) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return 1;
    Rng r{12345};
    long records = (bytes - 2) / 6;
    std::string buf;
    buf.reserve(1 << 16);
    buf.push_back(5);  // start word: record 5
    buf.push_back(0);
    for (long i = 0; i < records; ++i) {
        uint32_t x = r.next(), y = r.next();
        unsigned char op = static_cast<unsigned char>(x % 10);
        unsigned char modes = static_cast<unsigned char>(((x >> 4) % 4) << 4 | ((x >> 6) % 4));
        // Mostly short offsets, as real programs have, and now and then any word.
        auto value = [](uint32_t v) -> uint16_t {
            if ((v & 7) == 0) return static_cast<uint16_t>(v >> 8);
            return static_cast<uint16_t>(static_cast<int>((v >> 8) % 201) - 100);
        };
        uint16_t av = value(y), bv = value(y >> 12 | x << 20);
        unsigned char rec[6] = {op, modes, static_cast<unsigned char>(av & 0xFF), static_cast<unsigned char>(av >> 8),
                                static_cast<unsigned char>(bv & 0xFF), static_cast<unsigned char>(bv >> 8)};
        buf.append(reinterpret_cast<char*>(rec), 6);
        if (buf.size() >= (1 << 16) - 6) {
            std::fwrite(buf.data(), 1, buf.size(), f);
            buf.clear();
        }
    }
    std::fwrite(buf.data(), 1, buf.size(), f);
    return std::fclose(f) != 0;
}

// One instruction line; `n` counts the instructions so far.
std::string instruction(Rng& r, int n) {
    char label[24] = "";
    if (n == 0)
        std::strcpy(label, "start");
    else if (n < kLabels)
        std::snprintf(label, sizeof label, "lbl%02d", n);
    int target = 1 + static_cast<int>(r.next() % (kLabels - 1));
    // A distance of 32767 would read as the undefined value: take the next label then.
    if (target - n == 32767 - 65536) target = target % (kLabels - 1) + 1;
    const char* eq = kEquates[r.next() % 8];
    int off = static_cast<int>(r.next() % 17) - 8;
    char buf[200];
    switch (r.next() % 12) {
        case 0: std::snprintf(buf, sizeof buf, "%s\tMOV\t#%s, @lbl%02d", label, eq, target); break;
        case 1: std::snprintf(buf, sizeof buf, "%s\tADD\t#%s*2, %d", label, eq, off); break;
        case 2: std::snprintf(buf, sizeof buf, "%s\tDJN\t%d, <%s", label, off, eq); break;
        case 3: std::snprintf(buf, sizeof buf, "%s\tJMP\tlbl%02d", label, target); break;
        case 4: std::snprintf(buf, sizeof buf, "%s\tSPL\t@%d", label, off); break;
        case 5: std::snprintf(buf, sizeof buf, "%s\tDAT\t#%d", label, off); break;
        case 6: std::snprintf(buf, sizeof buf, "%s\tCMP\t%d, @lbl%02d", label, off, target); break;
        case 7: std::snprintf(buf, sizeof buf, "%s\tJMZ\t$%d, lbl%02d", label, off, target); break;
        case 8: std::snprintf(buf, sizeof buf, "%s\tSUB\t#%s+1, %d", label, eq, off); break;
        case 9: std::snprintf(buf, sizeof buf, "%s\tMOV\t<%d, @%d\t\t; move it along", label, off, off + 3); break;
        case 10: std::snprintf(buf, sizeof buf, "%s\tJMN\tlbl%02d, %s-1", label, target, eq); break;
        default: std::snprintf(buf, sizeof buf, "%s\tMOV\t%d, %d\t; copy", label, off, off - 1); break;
    }
    return buf;
}

std::string comment(Rng& r, long i) {
    static const char* const kWords[] = {"bomb", "scan", "the", "core", "step", "imp", "gate", "decoy",
                                         "clear", "loop", "ahead", "of", "vampire", "paper", "stone"};
    std::string s;
    unsigned kind = r.next() % 4;
    if (kind == 0) s = ";";
    else if (kind == 1) s = "\t\t\t; ";
    else if (kind == 2) s = "; ---- section " + std::to_string(i) + " ----\t";
    else s = "\t; ";
    int words = 2 + static_cast<int>(r.next() % 9);
    for (int w = 0; w < words; ++w) {
        s += kWords[r.next() % 15];
        s += (r.next() % 3 == 0) ? '\t' : ' ';
    }
    return s;
}

int write_source(long lines, bool typical, const char* path) {
    std::FILE* f = std::fopen(path, "w");
    if (!f) return 1;
    Rng r{987654321};
    int n = 0;
    std::string out;
    for (long i = 0; i < lines; ++i) {
        std::string line;
        long j = i % 100;
        if (i < 8) {
            line = std::string(kEquates[i]) + "\tEQU\t" + std::to_string(kEquateValues[i]);
            if (i == 0) line += "\t\t; the step of the bombs";
        } else if (typical) {
            if (j % 10 == 3) line = comment(r, i);
            else if (j % 12 == 7) line = (j % 2) ? "" : "\t";
            else if (n < kMaxInstructions) line = instruction(r, n++);
            else line = comment(r, i);
        } else {
            // The same share of instructions at every size; the labelled ones, the first 8,
            // all fall within the first 1000 lines, so that every size has every symbol.
            bool code = (j == 8 || j == 23 || j == 37 || j == 52 || j == 70 || j == 88);
            if (code && n < kMaxInstructions) line = instruction(r, n++);
            else if (j % 7 == 3) line = "";
            else if (j % 11 == 5) line = "\t";
            else line = comment(r, i);
        }
        if (i == lines - 1) line = "\tEND";
        out += line;
        out += '\n';
        if (out.size() >= (1 << 16)) {
            std::fwrite(out.data(), 1, out.size(), f);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), f);
    return std::fclose(f) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: gen obj BYTES FILE | gen src LINES FILE | gen typical LINES FILE\n", stderr);
        return 2;
    }
    long n = std::strtol(argv[2], nullptr, 10);
    if (std::strcmp(argv[1], "obj") == 0) return write_object(n, argv[3]);
    if (std::strcmp(argv[1], "src") == 0) return write_source(n, false, argv[3]);
    if (std::strcmp(argv[1], "typical") == 0) return write_source(n, true, argv[3]);
    return 2;
}

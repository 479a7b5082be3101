// The shard file of a round robin: writing it, reading it back and merging shards.
#include "mars/battle/shard.h"

#include <cinttypes>
#include <cstring>
#include <sstream>

#include "brant_version.h"
#include "mars/engine/rules88.h"

namespace brant {

namespace {

const char kMagic[] = "brantm round robin shard";
// The second line: the program that wrote the shard and its version, as brantm --version says it.
const char kWriter[] = "brantm " BRANT_VERSION;

// A hash of a program's code (FNV-1a over its start and every cell as the '88 rules load it into a
// core of `coresize` cells, whatever the rules), so that shards compare programs by content and
// not by name.
uint64_t program_hash(const LoadedProgram& p, uint32_t coresize) {
    uint64_t h = 14695981039346656037ull;
    auto add = [&h](uint32_t word) {
        for (int i = 0; i < 4; ++i) {
            h ^= (word >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    add(p.start);
    for (const Cell& c : program_cells(p, kRules88, coresize)) {
        add(c.a | (static_cast<uint32_t>(c.b) << 16));
        add(c.code | (static_cast<uint32_t>(c.raw) << 16));
    }
    // What the '88 cells cannot hold of a text program's instructions: each opcode past SPL or
    // mode past '<', as one word more.
    for (const Instruction& in : p.instructions)
        if (in.opcode >= kInstructionCount || in.amode >= kModeCount || in.bmode >= kModeCount)
            add(static_cast<uint32_t>(in.opcode) << 16 | static_cast<uint32_t>(in.amode) << 8 | in.bmode);
    return h;
}

std::string battle_line(const Settings& s, const std::optional<int32_t>& seed) {
    char text[200];
    std::snprintf(text, sizeof text, "battle -r %lld -s %lld -c %lld -p %u -l %lld -d %u", static_cast<long long>(s.rounds),
                  static_cast<long long>(s.coresize), static_cast<long long>(s.cycles), task_limit_of(s),
                  static_cast<long long>(s.max_length), distance_of(s));
    std::string line = text;
    line += seed ? " -g " + std::to_string(*seed) : std::string(" -f");
    // So that shards of other rules are not merged; the default rules' line names none.
    if (s.rules->shard_name) line += std::string(" --rules ") + s.rules->shard_name;
    return line;
}

}  // namespace

void write_shard(std::FILE* out, const Settings& s, uint32_t shard, uint32_t shards,
                 const std::vector<LoadedProgram>& programs, const std::vector<std::string>& names,
                 const std::optional<int32_t>& seed, const std::vector<PairTally>& pairs, bool stopped) {
    std::fprintf(out, "%s %u/%u\n%s\n%s\n", kMagic, shard, shards, kWriter, battle_line(s, seed).c_str());
    for (std::size_t i = 0; i < programs.size(); ++i)
        std::fprintf(out, "program %016" PRIx64 " %s\n", program_hash(programs[i], static_cast<uint32_t>(s.coresize)), names[i].c_str());
    for (const PairTally& p : pairs) {
        const Tally& t = p.tally;
        std::fprintf(out, "pair %u %u %u %u %u %u %u %u\n", p.first, p.second, t.survived[0][0], t.survived[0][1],
                     t.died[0][1], t.survived[1][0], t.survived[1][1], t.died[1][1]);
    }
    if (stopped)
        std::fprintf(out, "stopped %zu of %zu\n", pairs.size(), shard_pairs(programs.size(), shard, shards));
    else
        std::fprintf(out, "end %zu\n", pairs.size());
}

namespace {

// What one shard file holds.
struct Shard {
    std::string writer;  // the line of the program that wrote it
    std::string battle;
    uint32_t rounds = 0;
    std::string seed;    // the seed of -g, or empty for -f
    std::vector<std::string> hashes, names;
    std::vector<PairTally> pairs;
};

bool refuse(std::string& error, const std::string& file, const std::string& why) {
    error = file + ": " + why;
    return false;
}

// The rounds and seed of a battle line: "battle -r R ... -g SEED" or "... -f".
void read_battle_line(Shard& s) {
    std::istringstream fields(s.battle);
    std::string word;
    while (fields >> word) {
        if (word == "-r") fields >> s.rounds;
        if (word == "-g") fields >> s.seed;
    }
}

// Whether a pair's counts are those of its rounds: each program ended every round once, alone
// alive, alive beside the other or dead, and a round that one won the other lost (so that both
// count the same ties).
bool counts_add_up(const Tally& t, uint32_t rounds) {
    for (std::size_t k = 0; k < 2; ++k)
        if (static_cast<uint64_t>(t.survived[k][0]) + t.survived[k][1] + t.died[k][1] != rounds) return false;
    return t.survived[0][0] == t.died[1][1] && t.survived[1][0] == t.died[0][1];
}

bool read_shard(const ShardFile& f, Shard& s, std::string& error) {
    const std::string not_a_shard = "not a shard of a round robin";
    const std::size_t magic = std::strlen(kMagic);
    // A shard cut within its first line is still cut short.
    if (!f.text.empty() && f.text.size() < magic && f.text.find('\n') == std::string::npos &&
        std::string(kMagic).compare(0, f.text.size(), f.text) == 0)
        return refuse(error, f.name, "the shard is cut short");
    std::istringstream in(f.text);
    std::string line;
    if (!std::getline(in, line) || line.compare(0, magic, kMagic) != 0) return refuse(error, f.name, not_a_shard);
    // A shard ends with a newline; a text without one was cut, wherever in a line that was.
    if (f.text.back() != '\n') return refuse(error, f.name, "the shard is cut short");
    if (!std::getline(in, line)) return refuse(error, f.name, "the shard is cut short");
    if (line.rfind("battle ", 0) == 0)
        return refuse(error, f.name,
                      "a shard of an earlier brantm, which does not say its version: run its share again with " +
                          std::string(kWriter));
    if (line.rfind("brantm ", 0) != 0) return refuse(error, f.name, not_a_shard);
    s.writer = line;
    if (!std::getline(in, line)) return refuse(error, f.name, "the shard is cut short");
    if (line.rfind("battle ", 0) != 0) return refuse(error, f.name, not_a_shard);
    s.battle = line;
    read_battle_line(s);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        if (word == "program" && s.pairs.empty()) {
            std::string hash;
            fields >> hash;
            std::string name;
            std::getline(fields, name);
            if (hash.empty() || name.size() < 2) return refuse(error, f.name, "a program line is cut short");
            s.hashes.push_back(hash);
            s.names.push_back(name.substr(1));
        } else if (word == "pair") {
            PairTally p;
            tally_init(p.tally, 2);
            Tally& t = p.tally;
            if (!(fields >> p.first >> p.second >> t.survived[0][0] >> t.survived[0][1] >> t.died[0][1] >>
                  t.survived[1][0] >> t.survived[1][1] >> t.died[1][1]) ||
                p.first >= p.second || p.second >= s.names.size())
                return refuse(error, f.name, "a pair line is not one of this round robin");
            if (!counts_add_up(t, s.rounds))
                return refuse(error, f.name,
                              "a pair line whose counts do not add up to the " + std::to_string(s.rounds) +
                                  (s.rounds == 1 ? " round" : " rounds") + ": \"" + line + "\"");
            s.pairs.push_back(std::move(p));
        } else if (word == "end") {
            std::size_t count = 0;
            if (!(fields >> count) || count != s.pairs.size()) return refuse(error, f.name, "the shard is cut short");
            if (s.names.size() < 2) return refuse(error, f.name, "a round robin needs at least two programs");
            return true;
        } else if (word == "stopped") {
            std::string of;
            std::size_t done = 0, total = 0;
            fields >> done >> of >> total;
            return refuse(error, f.name,
                          "the run of this shard was stopped after " + std::to_string(done) + " of its " +
                              std::to_string(total) + " pairs: run it again");
        } else {
            return refuse(error, f.name, not_a_shard + ": \"" + line + "\"");
        }
    }
    return refuse(error, f.name, "the shard is cut short");
}

}  // namespace

std::size_t shard_pairs(std::size_t programs, uint32_t shard, uint32_t shards) {
    const std::size_t all = programs * (programs - 1) / 2;
    std::size_t count = 0;
    for (std::size_t k = 0; k < all; ++k) count += in_shard(k, shard, shards);
    return count;
}

bool merge_shards(const std::vector<ShardFile>& files, MergedRoundRobin& out, std::string& error) {
    std::vector<Shard> shards(files.size());
    for (std::size_t k = 0; k < files.size(); ++k)
        if (!read_shard(files[k], shards[k], error)) return false;
    const Shard& first = shards[0];
    for (std::size_t k = 1; k < files.size(); ++k) {
        if (shards[k].writer != first.writer)
            return refuse(error, files[k].name,
                          "written by " + shards[k].writer + ", and " + files[0].name + " by " + first.writer +
                              ": shards of different versions are not merged");
        if (shards[k].battle != first.battle)
            return refuse(error, files[k].name,
                        "a shard of another battle: \"" + shards[k].battle + "\", not \"" + first.battle + "\"");
        if (shards[k].hashes != first.hashes)
            return refuse(error, files[k].name, "a shard of another battle: its programs differ from those of " + files[0].name);
    }
    const std::size_t n = first.names.size();
    MergedRoundRobin m;
    m.names = first.names;
    m.pairs = all_pairs(n);
    std::vector<std::size_t> index(n * n, 0);
    for (std::size_t k = 0; k < m.pairs.size(); ++k) index[m.pairs[k].first * n + m.pairs[k].second] = k;
    std::vector<const std::string*> given(m.pairs.size(), nullptr);
    for (std::size_t k = 0; k < files.size(); ++k) {
        for (PairTally& p : shards[k].pairs) {
            const std::size_t at = index[p.first * n + p.second];
            if (given[at])
                return refuse(error, files[k].name,
                            "the pair " + m.names[p.first] + " against " + m.names[p.second] + " is also in " + *given[at]);
            given[at] = &files[k].name;
            m.pairs[at].tally = std::move(p.tally);
        }
    }
    for (std::size_t k = 0; k < m.pairs.size(); ++k)
        if (!given[k]) {
            error = "the pair " + m.names[m.pairs[k].first] + " against " + m.names[m.pairs[k].second] +
                    " is in none of the shards";
            return false;
        }
    m.rounds = first.rounds;
    if (!first.seed.empty()) m.seed_line = "seed " + first.seed;
    out = std::move(m);
    return true;
}

}  // namespace brant

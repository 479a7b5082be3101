// Fuzz target: BRANTM's readers of text it is handed, the shard files of --merge and the command
// line. A merge either refuses with a reason or gives every pair of its programs once, each pair's
// counts those of its rounds; a parse either refuses with a reason or gives options that hold
// together as the checks after the parse promise.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzzcheck.h"
#include "mars/battle/roundrobin.h"
#include "mars/battle/shard.h"
#include "mars/battle/settings.h"
#include "mars/front/options.h"

namespace {

// The pieces of `text` between bytes of `separator`.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        pieces.push_back(text.substr(start, at - start));
    pieces.push_back(text.substr(start));
    return pieces;
}

// The shard files: the input's pieces between NUL bytes, at most four.
void merge(const std::string& text) {
    std::vector<brant::ShardFile> files;
    for (const std::string& piece : split(text, '\0')) {
        if (files.size() == 4) break;
        files.push_back({"f" + std::to_string(files.size()), piece});
    }
    brant::MergedRoundRobin m;
    std::string error;
    if (!brant::merge_shards(files, m, error)) {
        FUZZ_CHECK(!error.empty(), "a refused merge has a reason");
        return;
    }
    const std::size_t n = m.names.size();
    FUZZ_CHECK(n >= 2, "a round robin of %zu programs", n);
    FUZZ_CHECK(m.pairs.size() == n * (n - 1) / 2, "every pair once: %zu pairs of %zu programs", m.pairs.size(), n);
    const std::vector<brant::PairTally> all = brant::all_pairs(n);
    for (std::size_t k = 0; k < m.pairs.size(); ++k) {
        const brant::PairTally& p = m.pairs[k];
        FUZZ_CHECK(p.first == all[k].first && p.second == all[k].second, "pair %zu in its place", k);
        for (std::size_t side = 0; side < 2; ++side)
            FUZZ_CHECK(brant::wins(p.tally, side) + brant::losses(p.tally, side) + brant::ties(p.tally, side) == m.rounds,
                       "pair %zu: every round counted once for program %zu", k, side);
        FUZZ_CHECK(brant::wins(p.tally, 0) == brant::losses(p.tally, 1), "pair %zu: a win is the other's loss", k);
    }
    fuzzcheck::MemOut out;
    brant::write_ranking(out.file(), brant::rank(n, m.pairs), m.names, m.rounds, m.seed_line);
    brant::write_pair_koth(out.file(), m.pairs);
}

// The command line: the input's pieces between NUL bytes, at most 64 arguments.
void parse(const std::string& text) {
    std::vector<std::string> args = split(text, '\0');
    if (args.size() > 64) args.resize(64);
    brant::Options o;
    std::string error;
    if (!brant::parse_options(args, o, error)) {
        FUZZ_CHECK(!error.empty(), "a refused command line has a reason");
        return;
    }
    brant::Options again;
    FUZZ_CHECK(brant::parse_options(args, again, error), "a command line parses the same twice");
    if (o.help || o.version) return;
    FUZZ_CHECK(!o.files.empty(), "a run or a merge has files");
    if (o.merge) return;
    const brant::Settings& s = o.settings;
    FUZZ_CHECK(brant::distance_of(s) >= s.max_length, "the distance is at least the length");
    // A round robin and a benchmark battle two programs at a time.
    const uint64_t together = o.round_robin || o.benchmark ? 2 : o.files.size();
    FUZZ_CHECK(uint64_t{brant::distance_of(s)} * together <= static_cast<uint64_t>(s.coresize), "the programs fit the core");
    FUZZ_CHECK(s.recorded_round >= 1 && s.recorded_round <= s.rounds, "the recorded round is one of the rounds");
    FUZZ_CHECK(s.fixed_position.has_value() + s.seed.has_value() + s.fixed_series <= 1, "one way to seed");
    FUZZ_CHECK(!o.shards || (o.round_robin && o.shard >= 1 && o.shard <= o.shards), "a shard of a round robin");
    FUZZ_CHECK(!brant::check_settings(s, o.files.size(), o.round_robin || o.benchmark ? "--round-robin" : nullptr),
               "the settings pass the library's checks");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The first byte chooses the reader: even for the shards, odd for the command line.
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0)
        merge(text);
    else
        parse(text);
    return 0;
}

// BRANTM: the command line of the Redcode battle simulator.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "brant_version.h"
#include "common/exitstatus.h"
#include "common/filelookup.h"
#include "common/stdfds.h"
#include "common/stdoutcheck.h"
#include "mars/battle.h"
#include "mars/loader.h"
#include "mars/options.h"
#include "mars/results.h"
#include "mars/roundrobin.h"
#include "mars/shard.h"

namespace {

constexpr int kFailure = brant::kExitFailure;

int fail(const std::string& message) {
    std::fprintf(stderr, "brantm: %s\n", message.c_str());
    return kFailure;
}

// Opens the object file `name`, or else `name` with .mrs added. On failure, says why and returns
// nullptr; `path` is the name of the file opened.
std::FILE* open_object(const std::string& name, std::string& path) {
    path = name;
    std::FILE* in = brant::open_existing(path);
    if (in) return in;
    int err = errno;
    std::string alternative = name + ".mrs";
    in = brant::open_existing(alternative);
    if (in) {
        path = alternative;
        return in;
    }
    int alternative_err = errno;
    if (err == ENOENT && alternative_err == ENOENT)
        fail(name + ": cannot be opened, nor " + alternative + ": " + std::strerror(err));
    else if (err == ENOENT)
        fail(alternative + ": cannot be opened: " + std::strerror(alternative_err));
    else
        fail(name + ": cannot be opened: " + std::strerror(err));
    return nullptr;
}

// Reads the whole of a shard file, named exactly as given; on failure says why.
bool read_shard_file(const std::string& name, std::string& text) {
    std::FILE* in = std::fopen(name.c_str(), "rb");
    if (!in) {
        fail(name + ": cannot be opened: " + std::strerror(errno));
        return false;
    }
    char block[65536];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, in)) > 0) text.append(block, got);
    bool ok = !std::ferror(in);
    std::fclose(in);
    if (!ok) fail(name + ": cannot be read");
    return ok;
}

// --merge: the round robin that the shard files make up, as one run prints it.
int merge(const brant::Options& o) {
    std::vector<brant::ShardFile> files(o.files.size());
    for (std::size_t i = 0; i < o.files.size(); ++i) {
        files[i].name = o.files[i];
        if (!read_shard_file(o.files[i], files[i].text)) return kFailure;
    }
    brant::MergedRoundRobin m;
    std::string error;
    if (!brant::merge_shards(files, m, error)) return fail(error);
    if (o.koth)
        brant::write_pair_koth(stdout, m.pairs);
    else
        brant::write_ranking(stdout, brant::rank(m.names.size(), m.pairs), m.names, m.rounds, m.seed_line);
    return brant::finish_stdout("brantm", brant::kExitOk);
}

// --round-robin: every pair, or the pairs of one shard.
int round_robin(const brant::Options& o, const std::vector<brant::Program>& programs,
                const std::vector<std::string>& names) {
    std::optional<int32_t> seed = brant::common_seed(o, programs);
    std::vector<brant::PairResult> pairs;
    std::vector<brant::PairResult> all = brant::all_pairs(programs.size());
    for (std::size_t k = 0; k < all.size(); ++k)
        if (brant::in_shard(k, o.shard, o.shards)) pairs.push_back(all[k]);
    brant::run_pairs(o, programs, pairs, seed);
    if (o.shards)
        brant::write_shard(stdout, o, programs, names, seed, pairs);
    else if (o.koth)
        brant::write_pair_koth(stdout, pairs);
    else
        brant::write_ranking(stdout, brant::rank(programs.size(), pairs), names, o.rounds,
                             seed ? "seed " + std::to_string(*seed) : std::string());
    return brant::finish_stdout("brantm", brant::kExitOk);
}

}  // namespace

int main(int argc, char** argv) {
    if (!brant::hold_standard_descriptors()) return kFailure;
    if (argc < 2) {
        std::fputs(brant::usage_text(), stdout);
        return brant::finish_stdout("brantm", kFailure);
    }
    // As the whole first argument, --help and --version answer and end the run.
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(brant::usage_text(), stdout);
        return brant::finish_stdout("brantm", brant::kExitOk);
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::fputs("brantm " BRANT_VERSION "\n", stdout);
        return brant::finish_stdout("brantm", brant::kExitOk);
    }
    brant::Options o;
    std::string error;
    if (!brant::parse_options(std::vector<std::string>(argv + 1, argv + argc), o, error)) {
        int status = fail(error);
        std::fputs(brant::usage_text(), stderr);
        return status;
    }
    if (o.merge) return merge(o);
    std::vector<brant::Program> programs(o.files.size());
    std::vector<std::string> names;
    for (std::size_t i = 0; i < o.files.size(); ++i) {
        std::string path;
        std::FILE* in = open_object(o.files[i], path);
        if (!in) return kFailure;
        bool loaded = brant::load_program(in, o.coresize, o.max_length, programs[i], error);
        std::fclose(in);
        if (!loaded) return fail(path + ": " + error);
        names.push_back(brant::base_name(brant::resolve_path(path)));
    }
    if (o.round_robin) return round_robin(o, programs, names);
    int32_t seed = brant::first_seed(o, programs);
    brant::Tally t = brant::run_battle(o, programs, seed);
    if (o.koth) {
        brant::write_koth(stdout, t);
    } else {
        std::string seed_line;
        if (programs.size() > 1) seed_line = "seed " + std::to_string(seed);
        brant::write_summary(stdout, t, names, seed_line);
    }
    return brant::finish_stdout("brantm", brant::kExitOk);
}

// Shards of a round robin: the text file one share of the pairs writes, and merging such files
// back into the round robin they make up.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "mars/battle/loader.h"
#include "mars/battle/roundrobin.h"
#include "mars/battle/settings.h"

namespace brant {

// Writes share `shard` of `shards`: the version of brantm that wrote it, the settings and seed
// that decide its rounds, the programs (by a hash of their records, and their names), then the
// results of `pairs`, the pairs of the shard, and a closing line: "end N" when they are all its
// pairs, or with `stopped`, when the run was stopped before its end and `pairs` are those it
// finished, "stopped N of M", which merge_shards refuses.
void write_shard(std::FILE* out, const Settings& s, uint32_t shard, uint32_t shards,
                 const std::vector<LoadedProgram>& programs,
                 const std::vector<std::string>& names, const std::optional<int32_t>& seed,
                 const std::vector<PairTally>& pairs, bool stopped = false);

// The number of pairs in share `shard` of `shards` of a round robin of `programs` programs.
std::size_t shard_pairs(std::size_t programs, uint32_t shard, uint32_t shards);

// A round robin put together from shards.
struct MergedRoundRobin {
    std::vector<std::string> names;  // from the first shard
    uint32_t rounds = 0;
    std::string seed_line;           // "seed N", or empty when each pair took its seed from its programs
    std::vector<PairTally> pairs;   // every pair, in order
};

// One shard file: its name, for messages, and its bytes.
struct ShardFile {
    std::string name, text;
};

// Merges the shards. Refuses, with `error` naming the file and the fault: a file that is not a
// whole shard (cut short, at a line's end or within one), a shard of a run that was stopped, one
// of an earlier brantm that did not say its version, shards written by different versions, a
// pair line whose counts are not those of the battle's rounds, shards of another battle (other
// programs by content, other options, another seed), and pairs given twice or missing.
bool merge_shards(const std::vector<ShardFile>& files, MergedRoundRobin& out, std::string& error);

}  // namespace brant

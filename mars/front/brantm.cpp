// BRANTM: the command line of the Redcode battle simulator.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "brant_version.h"
#include "common/exitstatus.h"
#include "common/filelookup.h"
#include "common/outputfile.h"
#include "common/readfile.h"
#include "common/reason.h"
#include "common/stdfds.h"
#include "common/stdoutcheck.h"
#include "dialect/listing.h"
#include "mars/api/runs.h"
#include "mars/battle/battle.h"
#include "mars/battle/loader.h"
#include "mars/battle/results.h"
#include "mars/battle/roundevent.h"
#include "mars/battle/roundrecord.h"
#include "mars/battle/roundrobin.h"
#include "mars/battle/settings.h"
#include "mars/battle/shard.h"
#include "mars/front/options.h"
#include "mars/front/programfile.h"
#include "mars/front/progress.h"
#include "mars/front/signals.h"
#include "mars/output/recorder.h"
#include "mars/output/replaypage.h"
#include "mars/output/trace.h"

namespace {

constexpr int kFailure = brant::kExitFailure;
constexpr const char* kProgram = "brantm";
// What follows a refused command line on standard error, and all that no argument prints.
constexpr const char* kShortUsage = "Usage: brantm [options] FILE...  (brantm --help lists the options)\n";

// Ends the run with what was written to standard output. Output to a standard output that was
// closed at the start went nowhere: that is lost output too.
int finish(int status, bool stdout_closed) {
    if (stdout_closed) {
        brant::tell(kProgram, "error writing output");
        return kFailure;
    }
    return brant::finish_stdout(kProgram, status);
}

// Tells why the run fails; returns its status.
int fail(const std::string& message) {
    brant::tell(kProgram, message);
    return kFailure;
}

// Reads the whole of a shard file, named exactly as given; on failure says why.
bool read_shard_file(const std::string& name, std::string& text) {
    std::FILE* in = std::fopen(name.c_str(), "rb");
    if (!in) {
        brant::tell_reason(kProgram, name, "cannot be opened: " + std::string(std::strerror(errno)));
        return false;
    }
    bool ok = brant::read_file(in, text);
    std::fclose(in);
    if (!ok) brant::tell_reason(kProgram, name, "cannot be read");
    return ok;
}

// --merge: the round robin that the shard files make up, as one run prints it.
int merge(const brant::Options& o, bool stdout_closed) {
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
    return finish(brant::kExitOk, stdout_closed);
}

// What a run asks besides its results: the line of progress, when standard error is a terminal,
// and the stop flag of SIGINT and SIGTERM.
brant::RunHooks front_hooks(brant::ProgressLine& progress) {
    brant::RunHooks hooks;
    if (brant::progress_wanted())
        hooks.progress = [&progress](uint64_t done, uint64_t total) { brant::draw_progress(progress, done, total); };
    hooks.stop = brant::stop_on_signals();
    return hooks;
}

// The mark that ends the results of a run stopped by a signal: what it finished, of how many.
void mark_incomplete(std::size_t done, std::size_t total, const char* what) {
    std::printf("incomplete: %zu of %zu %s\n", done, total, what);
}

// --round-robin: every pair, or the pairs of one shard; --benchmark: the first program against
// each of the others.
int round_robin(const brant::Options& o, const brant::Settings& settings,
                const std::vector<brant::LoadedProgram>& programs, const std::vector<std::string>& names, bool stdout_closed) {
    std::vector<brant::PairTally> chosen;
    std::vector<brant::PairTally> all =
        o.benchmark ? brant::challenger_pairs(programs.size()) : brant::all_pairs(programs.size());
    for (std::size_t k = 0; k < all.size(); ++k)
        if (brant::in_shard(k, o.shard, o.shards)) chosen.push_back(all[k]);
    brant::ProgressLine progress;
    progress.pair_rounds = settings.rounds;
    brant::PairsRun run = brant::run_pair_battles(settings, programs, std::move(chosen), front_hooks(progress));
    brant::clear_progress(progress);
    const std::optional<int32_t>& seed = run.seed;
    // A stopped run finished the pairs that ran all their rounds, and those alone count.
    std::vector<brant::PairTally> pairs;
    for (std::size_t k = 0; k < run.pairs.size(); ++k)
        if (run.rounds_run[k] == settings.rounds) pairs.push_back(run.pairs[k]);
    const bool stopped = pairs.size() < run.pairs.size();
    const std::string seed_line = seed ? "seed " + std::to_string(*seed) : std::string();
    if (o.shards)
        brant::write_shard(stdout, settings, o.shard, o.shards, programs, names, seed, pairs, stopped);
    else if (o.koth)
        brant::write_pair_koth(stdout, pairs);
    else if (o.benchmark)
        brant::write_benchmark(stdout, run.pairs, run.rounds_run, names, static_cast<uint32_t>(settings.rounds), seed_line);
    else
        brant::write_ranking(stdout, brant::rank(programs.size(), pairs), names, settings.rounds, seed_line);
    if (stopped && !o.shards) mark_incomplete(pairs.size(), run.pairs.size(), "pairs");
    return finish(stopped ? brant::kExitStopped : brant::kExitOk, stdout_closed);
}

// The files a run writes besides its results: the replay page, the trace and the rounds' lines,
// each written as a new file and renamed into place once complete (an OutputFile never committed
// is discarded).
struct Outputs {
    brant::OutputFile replay, trace, rounds;
    std::vector<brant::OutputFile*> open;  // those in use, in the order they are committed
    std::vector<std::string> paths;        // their paths as given
};

// Opens the outputs the options ask for, so that a path that cannot be written is found before
// the battle. On failure says why.
bool open_outputs(const brant::Options& o, Outputs& out) {
    struct Wanted {
        const std::string& path;
        brant::OutputFile& file;
    };
    const Wanted wanted[] = {{o.replay_path, out.replay},
                             {o.trace_path == "-" ? std::string() : o.trace_path, out.trace},
                             {o.rounds_path == "-" ? std::string() : o.rounds_path, out.rounds}};
    for (const Wanted& w : wanted) {
        if (w.path.empty()) continue;
        std::string why = brant::open_output(w.file, w.path, "w");
        for (std::size_t k = 0; why.empty() && k < out.open.size(); ++k)
            if (brant::same_output(*out.open[k], w.file)) why = "the same file as " + out.paths[k];
        if (!why.empty()) {
            brant::discard_output(w.file);
            fail(w.path + ": cannot be written: " + why);
            return false;
        }
        out.open.push_back(&w.file);
        out.paths.push_back(w.path);
    }
    return true;
}

// Writes the outputs that are open and puts them in place: with `round`, the recorded round's page
// and trace (the page saying, when `chosen` is not empty, why its round was chosen); with `lines`,
// the rounds' lines already written. Those left out are discarded. On failure says why, and leaves
// the files they replace as they were.
bool write_outputs(const brant::Options& o, Outputs& out, const brant::Recorder& recorder, const brant::RoundRecord& recorded,
                   const std::vector<std::string>& names, int32_t seed, bool round, bool lines, const std::string& chosen) {
    const brant::Settings& s = o.settings;
    const brant::TraceHeader header{s.rules->name, brant::task_limit_of(s), s.fixed_position, seed};
    if (round && o.trace_path == "-" && !brant::write_trace(stdout, recorder, header, names, recorded.round)) return false;
    struct Written {
        const std::string& path;
        brant::OutputFile& file;
        bool ok;
    };
    std::vector<Written> written;
    if (lines && !o.rounds_path.empty() && o.rounds_path != "-") written.push_back({o.rounds_path, out.rounds, true});
    if (round && !o.trace_path.empty() && o.trace_path != "-")
        written.push_back(
            {o.trace_path, out.trace, brant::write_trace(out.trace.stream, recorder, header, names, recorded.round)});
    if (round && !o.replay_path.empty()) {
        // The page shows the recorded round's line of --rounds.
        std::string line = brant::round_line(recorded);
        line.pop_back();
        written.push_back({o.replay_path, out.replay,
                           brant::write_replay_page(out.replay.stream, recorder, names, recorded.round, line, chosen)});
    }
    // The outputs left out are never put in place.
    std::vector<brant::OutputFile*> kept;
    std::vector<std::string> kept_paths;
    for (std::size_t k = 0; k < out.open.size(); ++k) {
        const bool writes = std::any_of(written.begin(), written.end(), [&](const Written& w) { return &w.file == out.open[k]; });
        if (writes) {
            kept.push_back(out.open[k]);
            kept_paths.push_back(out.paths[k]);
        } else {
            brant::discard_output(*out.open[k]);
        }
    }
    out.open = std::move(kept);
    out.paths = std::move(kept_paths);
    for (Written& w : written) {
        std::string why = brant::close_output(w.file);
        if (!w.ok && why.empty()) why = w.file.write_error ? std::strerror(w.file.write_error) : "write error";
        if (!why.empty()) {
            fail(w.path + ": cannot be written: " + why);
            return false;
        }
    }
    std::size_t failed = 0;
    std::string why = brant::commit_outputs(out.open.data(), out.open.size(), failed);
    out.open.clear();
    if (!why.empty()) {
        fail(out.paths[failed] + ": cannot be written: " + why);
        return false;
    }
    return true;
}

// The files that record a round, as messages name them: "page.html and t.txt".
std::string recorded_files(const brant::Options& o) {
    std::vector<std::string> files;
    if (!o.replay_path.empty()) files.push_back(o.replay_path);
    if (o.trace_path == "-") files.push_back("the trace on standard output");
    else if (!o.trace_path.empty()) files.push_back(o.trace_path);
    return files.size() == 2 ? files[0] + " and " + files[1] : files[0];
}

// How the command line's `index`-th program is assembled when it is text.
brant::TextTerms terms_of(const brant::Options& o, std::size_t index) {
    return brant::TextTerms{.warriors = o.files.size(), .index = index, .icws88 = o.eighty_eight};
}

// -r 0 and -A: each program printed as assembled, as a listing or as a load file, and no battle.
int list(const brant::Options& o, bool stdout_closed) {
    for (std::size_t i = 0; i < o.files.size(); ++i) {
        brant::TextTerms terms = terms_of(o, i);
        if (o.listing) terms.rounds = 0;
        const brant::dialect::Settings settings = brant::dialect_settings(o.settings, terms);
        brant::dialect::Program program;
        if (!brant::read_listed_program(o.files[i], o.settings, settings, program, stderr, !o.quiet)) return kFailure;
        const std::string text =
            o.load_text ? brant::dialect::load_text(program, settings) : brant::dialect::listing(program, settings);
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    return finish(brant::kExitOk, stdout_closed);
}

// The run of BRANTM with its arguments; its status.
int run(int argc, char** argv) {
    unsigned filled = 0;
    if (!brant::hold_standard_descriptors(&filled)) return kFailure;
    const bool stdout_closed = (filled & brant::descriptor_bit(STDOUT_FILENO)) != 0;
    // Nothing to run: the short usage of a refused command line.
    if (argc < 2) {
        std::fputs(kShortUsage, stderr);
        return kFailure;
    }
    brant::Options o;
    std::string error;
    if (!brant::parse_options(std::vector<std::string>(argv + 1, argv + argc), o, error)) {
        fail(error);
        std::fputs(kShortUsage, stderr);
        return kFailure;
    }
    if (o.help) {
        std::fputs(brant::usage_text().c_str(), stdout);
        return finish(brant::kExitOk, stdout_closed);
    }
    if (o.version) {
        std::fputs("brantm " BRANT_VERSION "\n", stdout);
        return finish(brant::kExitOk, stdout_closed);
    }
    if (o.merge) return merge(o, stdout_closed);
    if (o.listing || o.load_text) return list(o, stdout_closed);
    // The battle's settings, from here on apart from the command line.
    const brant::Settings& settings = o.settings;
    std::vector<brant::LoadedProgram> programs(o.files.size());
    std::vector<std::string> names;
    for (std::size_t i = 0; i < o.files.size(); ++i) {
        std::string path;
        if (!brant::read_program(o.files[i], settings, terms_of(o, i), programs[i], path, stderr, !o.quiet))
            return kFailure;
        names.push_back(brant::shown_name(programs[i], path));
    }
    if (o.round_robin || o.benchmark) return round_robin(o, settings, programs, names, stdout_closed);
    // --round lost:NAME, won:NAME or tie: the round recorded is found among the rounds' records,
    // then run again, observed. The program named is found before any round.
    const brant::RoundEvent& event = o.round_event;
    const bool by_event = event.kind != brant::RoundEvent::Kind::none;
    std::size_t named = 0;
    if (!event.name.empty()) {
        const std::optional<std::size_t> found = brant::find_program_by_name(event.name, names, o.files);
        if (!found) {
            std::string known;
            for (std::size_t i = 0; i < names.size(); ++i) known += (i ? ", " : "") + names[i];
            fail("--round " + event.text + ": no program of the battle is named " + event.name + " (" + known +
                 "; or give a file as on the command line)");
            return kFailure;
        }
        named = *found;
    }
    Outputs outputs;
    if (!open_outputs(o, outputs)) return kFailure;
    const bool recording = !o.replay_path.empty() || !o.trace_path.empty();
    brant::Recorder recorder;
    brant::ProgressLine progress;
    brant::RunHooks hooks = front_hooks(progress);
    // The records of the rounds: each written as its line of --rounds, and the recorded round's
    // kept for the replay page, which shows its line.
    brant::RoundRecord recorded;
    bool found = false;
    std::FILE* lines = o.rounds_path.empty() ? nullptr : o.rounds_path == "-" ? stdout : outputs.rounds.stream;
    if (lines || recording) {
        hooks.on_round = [&, lines](std::size_t, brant::RoundRecord&& r) {
            if (lines) {
                const std::string line = brant::round_line(r);
                std::fwrite(line.data(), 1, line.size(), lines);
            }
            if (found) return;
            found = by_event ? brant::round_shows(r, event.kind, named, programs.size())
                             : r.round == settings.recorded_round;
            if (found) recorded = std::move(r);
        };
        hooks.measures = o.measures;
    }
    brant::BattleRun run = brant::run_one_battle(settings, programs, recording && !by_event ? &recorder : nullptr, hooks);
    brant::clear_progress(progress);
    const int32_t seed = run.seed;
    const brant::Tally& t = run.tally;
    const bool stopped = run.rounds_run < settings.rounds;
    // The round chosen by what happened in it runs again, as it ran in the battle, now recorded.
    if (recording && by_event && found) recorded = brant::run_round_observed(settings, programs, seed, recorded.round, recorder);
    const std::string chosen = by_event ? brant::event_words(event.kind, names[named]) + " (--round " + event.text + ")" : "";
    // A stopped battle writes the page and trace of its recorded round if that round finished,
    // and no other file: those it would replace stay as they were.
    const bool round_written = recording && found;
    if ((recording || !o.rounds_path.empty()) &&
        !write_outputs(o, outputs, recorder, recorded, names, seed, round_written, !stopped, chosen))
        return kFailure;
    if (recording) {
        const std::string files = recorded_files(o);
        const std::string missed = brant::event_missed_words(event.kind, names[named], run.rounds_run);
        if (stopped && round_written)
            brant::tell(kProgram, "stopped: " + files + (o.replay_path.empty() || o.trace_path.empty() ? " holds" : " hold") +
                                      " round " + std::to_string(recorded.round) + ", which had finished" +
                                      (by_event ? ", " + chosen : ""));
        else if (stopped && by_event)
            brant::tell(kProgram, "stopped: " + missed + " that ran: " + files + " not written");
        else if (stopped)
            brant::tell(kProgram, "stopped before round " + std::to_string(settings.recorded_round) + " had run: " + files +
                                      " not written");
        else if (!round_written)
            brant::tell(kProgram, "--round " + event.text + ": " + missed + ": " + files + " not written");
    }
    if (o.koth) {
        brant::write_koth(stdout, t);
    } else {
        std::string seed_line;
        if (programs.size() > 1) seed_line = "seed " + std::to_string(seed);
        brant::write_summary(stdout, t, names, seed_line);
    }
    if (stopped) mark_incomplete(run.rounds_run, settings.rounds, "rounds");
    return finish(stopped ? brant::kExitStopped : brant::kExitOk, stdout_closed);
}

}  // namespace

// An allocation that fails, or a thread that cannot start, anywhere in the run ends it with a
// message and the failure status.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

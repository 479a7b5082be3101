// BRANTM: the command line of the Redcode battle simulator.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "brant_version.h"
#include "common/exitstatus.h"
#include "common/filelookup.h"
#include "common/outputfile.h"
#include "common/stdfds.h"
#include "common/stdoutcheck.h"
#include "mars/battle.h"
#include "mars/loader.h"
#include "mars/options.h"
#include "mars/recorder.h"
#include "mars/replaypage.h"
#include "mars/results.h"
#include "mars/trace.h"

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

// The files a run writes besides its results: the replay page and the trace, each written as a
// new file and renamed into place once complete.
struct Outputs {
    brant::OutputFile replay, trace;
    std::vector<brant::OutputFile*> open;  // those in use, in the order they are committed
    std::vector<std::string> paths;        // their paths as given

    ~Outputs() {
        for (brant::OutputFile* f : open) brant::discard_output(*f);
    }
};

// Opens the outputs the options ask for, so that a path that cannot be written is found before
// the battle. On failure says why.
bool open_outputs(const brant::Options& o, Outputs& out) {
    struct Wanted {
        const std::string& path;
        brant::OutputFile& file;
    };
    const Wanted wanted[] = {{o.replay_path, out.replay}, {o.trace_path == "-" ? std::string() : o.trace_path, out.trace}};
    for (const Wanted& w : wanted) {
        if (w.path.empty()) continue;
        std::string why = brant::open_output(w.file, w.path, "w");
        if (why.empty() && !out.open.empty() && brant::same_output(*out.open.front(), w.file))
            why = "the same file as " + o.replay_path;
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

// Writes the recorded round into the outputs that are open and puts them in place. On failure
// says why, and leaves the files they replace as they were.
bool write_outputs(const brant::Options& o, Outputs& out, const brant::Recorder& r, const std::vector<std::string>& names) {
    if (o.trace_path == "-" && !brant::write_trace(stdout, r, names, o.recorded_round)) return false;
    struct Written {
        const std::string& path;
        brant::OutputFile& file;
        bool ok;
    };
    std::vector<Written> written;
    if (!o.trace_path.empty() && o.trace_path != "-")
        written.push_back({o.trace_path, out.trace, brant::write_trace(out.trace.stream, r, names, o.recorded_round)});
    if (!o.replay_path.empty())
        written.push_back({o.replay_path, out.replay, brant::write_replay_page(out.replay.stream, r, names, o.recorded_round)});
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
    Outputs outputs;
    if (!open_outputs(o, outputs)) return kFailure;
    const bool recording = !o.replay_path.empty() || !o.trace_path.empty();
    brant::Recorder recorder;
    int32_t seed = brant::first_seed(o, programs);
    brant::Tally t = brant::run_battle(o, programs, seed, recording ? &recorder : nullptr);
    if (recording && !write_outputs(o, outputs, recorder, names)) return kFailure;
    if (o.koth) {
        brant::write_koth(stdout, t);
    } else {
        std::string seed_line;
        if (programs.size() > 1) seed_line = "seed " + std::to_string(seed);
        brant::write_summary(stdout, t, names, seed_line);
    }
    return brant::finish_stdout("brantm", brant::kExitOk);
}

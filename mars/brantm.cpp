// BRANTM: the command line of the Redcode battle simulator.
#include <unistd.h>

#include <cstdio>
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
#include "mars/programfile.h"
#include "mars/results.h"

namespace {

// Runs one battle from the command line: the options give the settings and the files, each file is
// read into a Program, and the battle runs over them all. A bad option or a program that can't be
// read ends the run with kFailure before the battle starts. Every path that prints to standard
// output leaves through finish, which needs to know whether that output was closed at the start.
constexpr int kFailure = brant::kExitFailure;
constexpr const char* kProgram = "brantm";

// Ends the run with what was written to standard output. Output to a standard output that was
// closed at the start went nowhere: that is lost output too.
int finish(int status, bool stdout_closed) {
    if (stdout_closed) {
        std::fprintf(stderr, "%s: error writing output\n", kProgram);
        return kFailure;
    }
    return brant::finish_stdout(kProgram, status);
}

}  // namespace

int main(int argc, char** argv) {
    unsigned filled = 0;
    // Comes before any file is opened: open takes the lowest free descriptor, so with standard
    // output closed a program file could take its place.
    if (!brant::hold_standard_descriptors(&filled)) return kFailure;
    const bool stdout_closed = (filled & brant::descriptor_bit(STDOUT_FILENO)) != 0;
    if (argc < 2) {
        std::fputs(brant::usage_text().c_str(), stdout);
        // Usage printed for want of arguments still ends in failure, unlike the same text asked
        // for with --help.
        return finish(kFailure, stdout_closed);
    }
    brant::Options o;
    std::string error;
    if (!brant::parse_options(std::vector<std::string>(argv + 1, argv + argc), o, error)) {
        std::fprintf(stderr, "%s: %s\nUsage: brantm [options] FILE...  (brantm --help lists the options)\n", kProgram,
                     error.c_str());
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
    std::vector<brant::Program> programs(o.files.size());
    std::vector<std::string> names;
    for (std::size_t i = 0; i < o.files.size(); ++i) {
        std::string path;
        if (!brant::read_program(o.files[i], o.coresize, o.max_length, programs[i], path, stderr)) return kFailure;
        // Pushed in step with the loop, so names[i] belongs to programs[i].
        names.push_back(brant::base_name(brant::resolve_path(path)));
    }
    int32_t seed = brant::first_seed(o, programs);
    brant::Tally t = brant::run_battle(o, programs, seed);
    if (o.koth) {
        brant::write_koth(stdout, t);
    } else {
        std::string seed_line;
        // With a single program the seed line stays empty.
        if (programs.size() > 1) seed_line = "seed " + std::to_string(seed);
        brant::write_summary(stdout, t, names, seed_line);
    }
    return finish(brant::kExitOk, stdout_closed);
}

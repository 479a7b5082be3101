// BRANTM: the command line of the Redcode battle simulator.
#include <cerrno>
#include <cstdio>
#include <cstring>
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

// BRANTM: the command line of the Redcode battle simulator.
#include <cstdio>
#include <string>
#include <vector>

#include "common/filelookup.h"
#include "common/stdoutcheck.h"
#include "mars/battle.h"
#include "mars/loader.h"
#include "mars/options.h"
#include "mars/results.h"

namespace {

constexpr int kFailure = 20;

int fail(const std::string& message) {
    std::fprintf(stderr, "brantm: %s\n", message.c_str());
    return kFailure;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(brant::usage_text(), stdout);
        return brant::finish_stdout("brantm", kFailure);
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
        const std::string& name = o.files[i];
        std::string path = name;
        std::FILE* in = brant::open_existing(path);
        if (!in) {
            path = name + ".mrs";
            in = brant::open_existing(path);
        }
        if (!in) return fail(name + ": cannot be opened (nor " + name + ".mrs)");
        bool loaded = brant::load_program(in, o.coresize, o.max_length, programs[i], error);
        std::fclose(in);
        if (!loaded) return fail(name + ": " + error);
        names.push_back(brant::program_name(brant::resolve_path(path)));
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
    return brant::finish_stdout("brantm", 0);
}

// The library's API: the results of brantm and of the shared battle table, BRANTM's messages for
// wrong settings and programs, and round robins and benchmarks as brantm runs them.
#include "mars/api/brant.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testutil.h"

namespace brant_test {

using namespace testutil;
namespace api = brant::api;

namespace {

// The -k lines of a battle's result, as brantm -k writes them for two programs.
std::string koth_lines(const api::BattleResult& r) {
    std::string out;
    for (std::size_t p = 0; p < r.wins.size(); ++p)
        out += std::to_string(r.wins[p]) + " " + std::to_string(r.ties[p]) + "\n";
    return out;
}

std::string example(const std::string& name) { return read_file(source_dir() + "/examples/" + name); }

// Every battle of the shared table, one round with the second program at its position, ends in
// the library as it did in the reference simulator; and 20 rounds of each pair of the table, from
// one seed, give the library what they give brantm -k.
TEST(Api, ResultsOfTheBattleTableAndOfBrantm) {
    std::ifstream table(shared_dir() + "/mars/battles88.tsv");
    if (*TABLE_SKIP) GTEST_SKIP() << TABLE_SKIP;
    ASSERT_TRUE(table) << shared_dir() << "/mars/battles88.tsv cannot be read";
    TempDir dir;
    std::map<std::string, api::Program> programs;
    auto program = [&](const std::string& name) -> const api::Program& {
        if (!programs.count(name)) {
            const std::string text = read_file(corpus_dir() + "/" + name + ".rdc");
            write_file(dir.file(name + ".rdc"), text);
            programs.emplace(name, api::assemble(text, name + ".rdc"));
        }
        return programs.at(name);
    };
    std::string line;
    std::getline(table, line);  // the header
    std::set<std::pair<std::string, std::string>> pairs;
    int rows = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string first, second;
        uint32_t position = 0;
        int expected = 0;  // 1: the first wins, 2: the second wins, 0: a tie
        fields >> first >> second >> position >> expected;
        api::Settings s;
        s.fixed_position = position;
        api::BattleResult r = api::battle({program(first), program(second)}, s);
        EXPECT_EQ(r.wins[0] ? 1 : r.wins[1] ? 2 : 0, expected) << first << " against " << second << " at " << position;
        pairs.insert({first, second});
        ++rows;
    }
    EXPECT_EQ(rows, 600);
    for (const auto& [first, second] : pairs) {
        api::Settings s;
        s.rounds = 20;
        s.seed = 7;
        api::BattleResult r = api::battle({program(first), program(second)}, s);
        RunResult cli = run(brantm(), {"-k", "-r", "20", "-g", "7", first + ".rdc", second + ".rdc"}, dir.path());
        EXPECT_EQ(cli.status, 0) << cli.err;
        EXPECT_EQ(koth_lines(r), cli.out) << first << " against " << second;
        EXPECT_EQ(r.rounds_run, 20u);
        EXPECT_EQ(r.seed, 7);
    }
}

// A wrong setting throws the message brantm prints for the same option, before any round.
TEST(Api, WrongSettingsGiveBrantmsMessages) {
    struct Case {
        std::function<void(api::Settings&)> change;
        std::vector<std::string> options;
        std::size_t programs = 2;
    };
    const Case cases[] = {
        {[](api::Settings& s) { s.coresize = 1; }, {"-s", "1"}},
        {[](api::Settings& s) { s.cycles = 0; }, {"-c", "0"}},
        {[](api::Settings& s) { s.rounds = -3; }, {"-r", "-3"}},
        {[](api::Settings& s) { s.rules = api::rules_named("95"); }, {"--rules=95"}},
        {[](api::Settings& s) { s.pspace_size = 0; }, {"-S", "0"}},
        {[](api::Settings& s) { s.pspace_size = 8001; }, {"-S", "8001"}},
        {[](api::Settings& s) {
             s.coresize = 800;
             s.pspace_size = 801;
         }, {"-s", "800", "-S", "801"}},
        {[](api::Settings& s) { s.permute = true; }, {"-P"}, 3},
        {[](api::Settings& s) { s.permute = true; }, {"-P"}, 1},
        {[](api::Settings& s) { s.distance = 50; }, {"-d", "50"}},
        {[](api::Settings& s) {
             s.seed = 5;
             s.fixed_position = 4000;
         }, {"-g", "5", "-F", "4000"}},
        {[](api::Settings& s) { s.fixed_position = 7950; }, {"-F", "7950"}},
        {[](api::Settings& s) { s.task_limit = 1 << 25; }, {"-p", "33554432"}},
        {[](api::Settings& s) { s.coresize = 150; }, {"-s", "150"}},
        {[](api::Settings&) {}, {"-r", "1"}, 0},
        {[](api::Settings&) {}, {}, 37},
    };
    TempDir dir;
    write_file(dir.file("imp.rdc"), example("imp.rdc"));
    const api::Program imp = api::assemble(example("imp.rdc"), "imp.rdc");
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        for (std::size_t i = 0; i < c.programs; ++i) args.push_back("imp.rdc");
        RunResult cli = run(brantm(), args, dir.path());
        ASSERT_EQ(cli.status, 20) << cli.err;
        const std::string said = lines_of(cli.err).at(0);
        try {
            api::Settings s;
            c.change(s);
            api::battle(std::vector<api::Program>(c.programs, imp), s);
            ADD_FAILURE() << said << ": no error";
        } catch (const api::Error& e) {
            EXPECT_EQ("brantm: " + std::string(e.what()), said);
        }
    }
}

// A source with errors throws its reports, as brantm prints them, and the message brantm ends
// with; an object or a load file that cannot be loaded throws brantm's message for it.
TEST(Api, WrongProgramsGiveBrantmsMessages) {
    TempDir dir;
    const std::string wrong = "start MOV 0, 1\n       FOO 3\n       JMP start, 2, 3\n";
    write_file(dir.file("wrong.rdc"), wrong);
    RunResult cli = run(brantm(), {"wrong.rdc", "wrong.rdc"}, dir.path());
    ASSERT_EQ(cli.status, 20);
    try {
        api::assemble(wrong, "wrong.rdc");
        ADD_FAILURE() << "no error";
    } catch (const api::AssemblyError& e) {
        std::string shown;
        for (const std::string& report : e.reports()) shown += report + "\n";
        EXPECT_FALSE(e.reports().empty());
        EXPECT_EQ(shown + "brantm: " + e.what() + "\n", cli.err);
    }

    write_file(dir.file("cut.mrs"), std::string("\0\0\1\x11\0", 5));
    cli = run(brantm(), {"cut.mrs", "cut.mrs"}, dir.path());
    ASSERT_EQ(cli.status, 20);
    api::Program cut = api::load(dir.file("cut"));
    EXPECT_EQ(cut.name, "cut");
    EXPECT_EQ(cut.path, dir.file("cut.mrs"));
    cut.path = "cut.mrs";  // as brantm was given it
    try {
        api::battle({cut, cut}, {});
        ADD_FAILURE() << "no error";
    } catch (const api::Error& e) {
        EXPECT_EQ("brantm: " + std::string(e.what()) + "\n", cli.err);
    }

    // A load file: its modifiers run under the '88 rules, as brantm runs the file; under the '86
    // rules the one its record does not imply is refused with brantm's message.
    write_file(dir.file("ab.red"), ";redcode\nMOV.AB #1, $2\nMOV.F $0, $1\nJMP.B $-2, $0\nEND\n");
    const api::Program ab = api::load(dir.file("ab.red"));
    api::Settings s;
    s.rounds = 3;
    s.seed = 4;
    const api::BattleResult r = api::battle({ab, ab}, s);
    EXPECT_EQ(run(brantm(), {"-k", "-r", "3", "-g", "4", "ab.red", "ab.red"}, dir.path()).out,
              std::to_string(r.wins[0]) + " " + std::to_string(r.ties[0]) + "\n" + std::to_string(r.wins[1]) + " " +
                  std::to_string(r.ties[1]) + "\n");
    s.rules = api::rules_named("86");
    cli = run(brantm(), {"-q", "--rules", "86", "ab.red", "ab.red"}, dir.path());
    ASSERT_EQ(cli.status, 20);
    api::Program relative = ab;
    relative.path = "ab.red";
    try {
        api::battle({relative, relative}, s);
        ADD_FAILURE() << "no error";
    } catch (const api::Error& e) {
        EXPECT_EQ("brantm: " + std::string(e.what()) + "\n", cli.err);
    }
    try {
        api::load(dir.file("missing"));
        ADD_FAILURE() << "no error";
    } catch (const api::Error& e) {
        RunResult missing = run(brantm(), {dir.file("missing"), "cut.mrs"}, dir.path());
        EXPECT_EQ("brantm: " + std::string(e.what()) + "\n", missing.err);
    }
}

// A round robin and a benchmark give each pair what brantm --round-robin -k and --benchmark -k
// give it, threads or not; the benchmark's pairs are the round robin's pairs of the challenger.
TEST(Api, RoundRobinAndBenchmarkAsBrantmRunsThem) {
    TempDir dir;
    std::vector<api::Program> programs;
    std::vector<std::string> names;
    for (const char* name : {"bomber.rdc", "replica.rdc", "imp.rdc", "equates.rdc"}) {
        write_file(dir.file(name), example(name));
        programs.push_back(api::load(dir.file(name)));
        names.push_back(name);
    }
    api::Settings s;
    s.rounds = 30;
    s.seed = 321;
    s.cycles = 20000;
    std::vector<std::string> args = {"-k", "-r", "30", "-g", "321", "-c", "20000"};
    for (int threads : {1, 2}) {
        s.threads = threads;
        api::TableResult all = api::round_robin(programs, s);
        std::vector<std::string> rr = args;
        rr.push_back("--round-robin");
        rr.insert(rr.end(), names.begin(), names.end());
        std::string lines;
        for (const api::PairResult& p : all.pairs) lines += koth_lines(p.result);
        EXPECT_EQ(lines, run(brantm(), rr, dir.path()).out);
        ASSERT_EQ(all.pairs.size(), 6u);
        EXPECT_EQ(all.seed, 321);

        api::TableResult bench = api::benchmark(programs[0], {programs[1], programs[2], programs[3]}, s);
        std::vector<std::string> bm = args;
        bm.push_back("--benchmark");
        bm.insert(bm.end(), names.begin(), names.end());
        lines.clear();
        for (const api::PairResult& p : bench.pairs) lines += koth_lines(p.result);
        EXPECT_EQ(lines, run(brantm(), bm, dir.path()).out);
        ASSERT_EQ(bench.pairs.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(bench.pairs[k].first, 0u);
            EXPECT_EQ(bench.pairs[k].second, k + 1);
            EXPECT_EQ(koth_lines(bench.pairs[k].result), koth_lines(all.pairs[k].result));
        }
        EXPECT_EQ(bench.standings.size(), 4u);
        uint64_t others = 0;
        for (std::size_t p = 1; p < 4; ++p) others += bench.losses[p];
        EXPECT_EQ(bench.wins[0], others);
    }
}

// The records of a run come to its function in round order, and into the result when asked for.
TEST(Api, RoundRecordsWhenAskedFor) {
    const api::Program bomber = api::assemble(example("bomber.rdc"), "bomber");
    const api::Program imp = api::assemble(example("imp.rdc"), "imp");
    api::Settings s;
    s.rounds = 25;
    s.seed = 3;
    s.threads = 2;
    EXPECT_TRUE(api::battle({bomber, imp}, s).rounds.empty());
    std::vector<uint32_t> seen;
    api::Run run;
    run.measures = true;
    run.on_round = [&](std::size_t battle, const api::RoundRecord& r) {
        EXPECT_EQ(battle, 0u);
        seen.push_back(r.round);
    };
    api::BattleResult r = api::battle({bomber, imp}, s, run);
    ASSERT_EQ(r.rounds.size(), 25u);
    for (uint32_t k = 0; k < 25; ++k) {
        EXPECT_EQ(seen.at(k), k + 1);
        EXPECT_EQ(r.rounds[k].round, k + 1);
        EXPECT_EQ(r.rounds[k].measures.size(), 2u);
    }
}

}  // namespace

}  // namespace brant_test

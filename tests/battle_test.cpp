// Battles: the results of the reference simulator on real programs, round series and their tallies.
#include "mars/battle/battle.h"

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <system_error>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/objectfile.h"
#include "dialect/assemble.h"
#include "mars/api/dialectprogram.h"
#include "mars/api/runs.h"
#include "mars/engine/rules86.h"
#include "mars/engine/rules88.h"
#include "mars/front/options.h"
#include "mars/output/recorder.h"
#include "testutil.h"
#include "testprogram.h"

namespace battle_test {

using namespace brant;
using namespace testutil;

namespace {

struct TableRow {
    std::string first, second;
    uint32_t position = 0;
    int result = 0;  // 1: the first wins, 2: the second wins, 0: a tie
};

// Assembles each named program of the corpus with branta in `dir`, and loads its object file.
std::map<std::string, LoadedProgram> assemble(const TempDir& dir, const std::vector<std::string>& names) {
    std::map<std::string, LoadedProgram> programs;
    for (const std::string& name : names) {
        if (programs.count(name)) continue;
        write_file(dir.file(name + ".rdc"), read_file(corpus_dir() + "/" + name + ".rdc"));
        RunResult r = run(branta(), {name}, dir.path());
        EXPECT_EQ(r.status, 0) << name << "\n" << r.out;
        std::string upper;
        for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::string error;
        LoadedProgram p;
        EXPECT_TRUE(load_program(read_file(dir.file(upper + ".MRS")), 100, p, error)) << name << ": " << error;
        programs[name] = p;
    }
    return programs;
}

// Every battle of the table, one round with the second program at the given position, ends as
// it did in the reference simulator.
TEST(Battle, TableOfReferenceResults) {
    std::ifstream table(shared_dir() + "/mars/battles88.tsv");
    if (*TABLE_SKIP) GTEST_SKIP() << TABLE_SKIP;
    ASSERT_TRUE(table) << shared_dir() << "/mars/battles88.tsv cannot be read";
    std::vector<TableRow> rows;
    std::vector<std::string> names;
    std::string line;
    std::getline(table, line);  // the header
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        TableRow row;
        fields >> row.first >> row.second >> row.position >> row.result;
        rows.push_back(row);
        names.push_back(row.first);
        names.push_back(row.second);
    }
    ASSERT_EQ(rows.size(), 600u);
    TempDir dir;
    std::map<std::string, LoadedProgram> programs = assemble(dir, names);
    int matched = 0;
    for (const TableRow& row : rows) {
        Settings o;
        o.distance = o.max_length;
        o.fixed_position = row.position;
        std::vector<LoadedProgram> pair = {programs[row.first], programs[row.second]};
        Tally t = run_one_battle(o, pair).tally;
        int result = t.survived[0][0] ? 1 : t.survived[1][0] ? 2 : 0;
        EXPECT_EQ(result, row.result) << row.first << " against " << row.second << " at " << row.position;
        matched += result == row.result;
    }
    EXPECT_EQ(matched, 600);
}

const Record kImp = {1, 0x11, 0, 1};           // MOV 0, 1
const Record kBomb = {0, 0x00, 0, 0};          // DAT #0
const Record kDwarfAdd = {2, 0x01, 4, 0xFFFF};  // ADD #4, -1
const Record kDwarfMov = {1, 0x12, 0xFFFE, 0xFFFE};  // MOV -2, @-2
const Record kDwarfJmp = {4, 0x10, 0xFFFE, 0};  // JMP -2

// Over several rounds the positions move on from the seed, the programs take turns to move
// first, and each round is counted once; the same seed gives the same series.
TEST(Battle, SeriesOfRoundsRepeatsFromItsSeed) {
    std::vector<LoadedProgram> programs = {code_of({kBomb, kDwarfAdd, kDwarfMov, kDwarfJmp}, 1), code_of({kImp})};
    Settings o;
    o.rounds = 20;
    o.distance = o.max_length;
    o.seed = 12345;
    Tally a = run_one_battle(o, programs).tally;
    Tally b = run_one_battle(o, programs).tally;
    EXPECT_EQ(a.survived, b.survived);
    EXPECT_EQ(a.died, b.died);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(wins(a, i) + ties(a, i) + losses(a, i), 20u);
    EXPECT_EQ(wins(a, 0), losses(a, 1));
    EXPECT_EQ(ties(a, 0), ties(a, 1));
    EXPECT_EQ(score(a, 0), 3 * wins(a, 0) + ties(a, 0));
}

// The seed of a fixed position is the position less the distance; of -f, the programs' checksum.
TEST(Battle, FirstSeed) {
    std::vector<LoadedProgram> programs = {code_of({kImp}), code_of({kImp})};
    Settings o;
    o.distance = 100;
    o.fixed_position = 4000;
    EXPECT_EQ(first_seed(o, programs), 3900);
    o.fixed_position.reset();
    o.seed = 77;
    EXPECT_EQ(first_seed(o, programs), 77);
    o.seed.reset();
    o.fixed_series = true;
    int32_t fixed = first_seed(o, programs);
    EXPECT_EQ(first_seed(o, programs), fixed);
    programs[1] = code_of({kImp, kImp});
    EXPECT_NE(first_seed(o, programs), fixed);
}

// Rounds spread over threads give the tally of one thread, whatever the number of threads, for
// two programs and for more.
TEST(Battle, ThreadsGiveTheSameTally) {
    const LoadedProgram dwarf = code_of({kBomb, kDwarfAdd, kDwarfMov, kDwarfJmp}, 1), imp = code_of({kImp});
    for (const std::vector<LoadedProgram>& programs :
         {std::vector<LoadedProgram>{dwarf, imp}, std::vector<LoadedProgram>{imp, dwarf, dwarf, imp}}) {
        Settings o;
        o.rounds = 97;
        o.cycles = 2000;
        o.distance = o.max_length;
        o.seed = 4242;
        o.threads = 1;
        const Tally one = run_one_battle(o, programs).tally;
        for (uint32_t threads : {2u, 3u, 8u}) {
            o.threads = threads;
            const Tally many = run_one_battle(o, programs).tally;
            EXPECT_EQ(many.survived, one.survived) << threads << " threads, " << programs.size() << " programs";
            EXPECT_EQ(many.died, one.died) << threads << " threads, " << programs.size() << " programs";
        }
    }
}

// An observer that keeps what it was told of a round: where it began, each event, how it ended.
struct EventLog final : RoundObserver {
    std::vector<std::string> events;
    void began(const RoundStart& start) override {
        std::string e = "began first=" + std::to_string(start.first) + " at";
        for (uint32_t p : start.positions) e += " " + std::to_string(p);
        events.push_back(e);
    }
    void ended(const RoundEnd& end) override { events.push_back("ended cycle=" + std::to_string(end.cycle)); }
    void executed(int program, uint32_t address, Cell) override {
        events.push_back("x" + std::to_string(program) + "@" + std::to_string(address));
    }
    void wrote(uint32_t address, Cell cell) override {
        events.push_back("w" + std::to_string(address) + "=" + std::to_string(cell.a) + "," + std::to_string(cell.b));
    }
    void died(int program) override { events.push_back("died " + std::to_string(program)); }
};

// A round run alone from the battle's seed is the round the battle ran as that number, whatever its
// threads: the same record, and told to its observer step for step as the battle's recorded round,
// with three programs taking turns to move first.
TEST(Battle, OneRoundRunAloneIsTheBattlesRound) {
    const LoadedProgram dwarf = code_of({kBomb, kDwarfAdd, kDwarfMov, kDwarfJmp}, 1), imp = code_of({kImp});
    const std::vector<LoadedProgram> programs = {dwarf, imp, dwarf};
    Settings s;
    s.rounds = 9;
    s.cycles = 3000;
    s.seed = 4242;
    s.threads = 3;
    std::vector<RoundRecord> records;
    RunHooks hooks;
    hooks.on_round = [&](std::size_t, RoundRecord&& r) { records.push_back(std::move(r)); };
    const int32_t seed = run_one_battle(s, programs, nullptr, hooks).seed;
    ASSERT_EQ(records.size(), 9u);
    for (uint32_t round : {1u, 2u, 6u, 9u}) {
        EventLog alone, in_battle;
        const RoundRecord r = run_round_observed(s, programs, seed, round, alone);
        EXPECT_EQ(round_line(r), round_line(records[round - 1]));
        s.recorded_round = round;
        run_one_battle(s, programs, &in_battle);
        EXPECT_EQ(alone.events, in_battle.events) << "round " << round;
        EXPECT_GT(alone.events.size(), 3u);
    }
}

// What ends one thread of a run ends the run at its caller, once every thread is joined (a thread
// left unjoined ends the process): a hook that throws, on one thread or several, is called no
// more and leaves rounds unrun.
TEST(Battle, AHookThatThrowsEndsTheRunWithItsError) {
    const LoadedProgram imp = code_of({kImp});
    for (unsigned threads : {1u, 2u, 8u}) {
        Settings o;
        o.rounds = 2000;
        o.cycles = 1000;
        const std::vector<const LoadedProgram*> pair = {&imp, &imp};
        std::vector<BattleJob> jobs(1);
        jobs[0].programs = pair;
        jobs[0].seed = 7;
        int calls = 0;
        RunHooks hooks;
        hooks.progress = [&calls](uint64_t, uint64_t) {
            ++calls;
            throw std::runtime_error("the hook gave up");
        };
        try {
            run_battles(o, jobs, threads, nullptr, hooks);
            ADD_FAILURE() << threads << " threads: the run ended without the hook's error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "the hook gave up") << threads << " threads";
        }
        EXPECT_EQ(calls, 1) << threads << " threads";
        EXPECT_LT(jobs[0].rounds_run, o.rounds) << threads << " threads";
    }
}

// The bytes of address space the process has taken so far.
long address_space_in_use() {
    long pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return pages * ::sysconf(_SC_PAGESIZE);
}

// Runs a battle of two imps, on `threads` threads with the task limit and cycle limit `limits`,
// with room for `room` more bytes of address space; exits with what it threw: 2 for
// std::bad_alloc, 3 for std::system_error (its text on standard error), 0 when nothing was thrown.
[[noreturn]] void run_with_room(long room, unsigned threads, uint32_t limits) {
    const LoadedProgram imp = code_of({kImp});
    Settings o;
    o.rounds = 64;
    o.cycles = limits;
    o.task_limit = limits;
    const std::vector<const LoadedProgram*> pair = {&imp, &imp};
    std::vector<BattleJob> jobs(1);
    jobs[0].programs = pair;
    jobs[0].seed = 7;
    const rlim_t cap = static_cast<rlim_t>(address_space_in_use() + room);
    const rlimit lim = {cap, cap};
    ::setrlimit(RLIMIT_AS, &lim);
    try {
        run_battles(o, jobs, threads);
    } catch (const std::bad_alloc&) {
        std::_Exit(2);
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::_Exit(3);
    }
    std::_Exit(0);
}

// Without room for a thread's stack, or for the task rings of a round, a run ends with the error,
// whichever thread met it, every thread started joined. The limit on the address space is set in
// a child process.
TEST(Battle, NoRoomForAThreadOrARingEndsTheRunWithTheError) {
    if (SANITIZED) GTEST_SKIP() << "a sanitizer's runtime reserves more address space than any limit here";
    // A thread's stack takes 8 MiB; rings for limits of 2^24 take 64 MiB a program.
    EXPECT_EXIT(run_with_room(2L << 20, 8, 8000), testing::ExitedWithCode(3), "^cannot start a thread: ");
    EXPECT_EXIT(run_with_room(48L << 20, 1, 1u << 24), testing::ExitedWithCode(2), "");
    EXPECT_EXIT(run_with_room(48L << 20, 2, 1u << 24), testing::ExitedWithCode(2), "");
    EXPECT_EXIT(run_with_room(1L << 30, 2, 8000), testing::ExitedWithCode(0), "");
}

// One program alone runs until it dies or the cycles run out.
TEST(Battle, OneProgramAlone) {
    Settings o;
    o.rounds = 3;
    o.distance = o.max_length;
    o.seed = 1;
    Tally imp = run_one_battle(o, {code_of({kImp})}).tally;
    EXPECT_EQ(ties(imp, 0), 3u);
    EXPECT_EQ(losses(imp, 0), 0u);
    Tally bomb = run_one_battle(o, {code_of({kBomb})}).tally;
    EXPECT_EQ(losses(bomb, 0), 3u);
    EXPECT_EQ(score(bomb, 0), 0u);
}

// Real battles whose outcome turns on the rules: one round each, the second program at the given
// position. Each row's '86 outcome also turns on at least one of the '86 rules: SPL's new task at
// the front, the 64-task limit, the decrements after both operands are read, ADD and SUB on B
// alone, or the tests of JMZ, JMN and DJN on the value register.
TEST(Battle, CorpusBattlesThatTheRulesDecide) {
    if (*CORPUS_SKIP) GTEST_SKIP() << CORPUS_SKIP;
    struct Row {
        const char* first;
        const char* second;
        uint32_t position;
        int result86, result88;  // 1: the first wins, 2: the second wins, 0: a tie
    };
    const Row rows[] = {
        {"dwarfgun", "dwarfer2", 1844, 2, 1},
        {"moonston", "coke", 6867, 0, 2},
        {"acme", "w2", 7843, 2, 0},
        {"acme", "w2", 937, 0, 2},
        {"ultima", "protonda", 1441, 1, 2},
        {"imp", "gnat2a", 996, 0, 2},
        {"divnconq", "shrapnel", 4158, 1, 0},
        {"divnconq", "shrapnel", 2189, 0, 1},
        {"tiedie", "bscanliv", 6187, 1, 2},
        {"asir", "antivamp", 1874, 1, 0},
        {"wipe5", "asir", 2931, 2, 0},
    };
    std::vector<std::string> names;
    for (const Row& row : rows) names.insert(names.end(), {row.first, row.second});
    TempDir dir;
    std::map<std::string, LoadedProgram> programs = assemble(dir, names);
    for (const Row& row : rows) {
        for (const RuleSet* rules : {&kRules86, &kRules88}) {
            std::vector<std::string> args = {row.first, row.second};
            if (rules == &kRules86) args.insert(args.begin(), {"--rules", "86"});
            Options options;
            std::string error;
            ASSERT_TRUE(parse_options(args, options, error)) << error;
            Settings o = options.settings;
            o.fixed_position = row.position;
            std::vector<LoadedProgram> pair = {programs[row.first], programs[row.second]};
            Tally t = run_one_battle(o, pair).tally;
            int result = t.survived[0][0] ? 1 : t.survived[1][0] ? 2 : 0;
            EXPECT_EQ(result, rules == &kRules86 ? row.result86 : row.result88)
                << row.first << " against " << row.second << " at " << row.position << " under the "
                << (rules == &kRules86 ? "'86" : "'88") << " rules";
        }
    }
}

// Under the '86 rules the core starts as zero records: a DAT #0 compares equal to an empty
// cell, where under the '88 rules the empty cell is DAT $0, $0 and does not.
TEST(Battle, CoreOfZeroRecordsUnderThe86Rules) {
    const Record compare = {8, 0x11, 2, 50};  // CMP 2, 50: skips to the DAT when equal
    const Record loop = {4, 0x10, 0, 0};      // JMP 0
    Settings o;
    o.distance = o.max_length;
    o.cycles = 100;
    o.seed = 1;
    o.rules = &kRules86;
    Tally t = run_one_battle(o, {code_of({compare, loop, kBomb})}).tally;
    EXPECT_EQ(losses(t, 0), 1u);
    o.rules = &kRules88;
    t = run_one_battle(o, {code_of({compare, loop, kBomb})}).tally;
    EXPECT_EQ(losses(t, 0), 0u);
}

}  // namespace

}  // namespace battle_test

namespace battle_test {

namespace {

// A program of the hills' dialect, assembled for the default settings.
LoadedProgram hill_program(const std::string& text) {
    const dialect::Assembly a = dialect::assemble(text, dialect::Settings{});
    EXPECT_TRUE(a.ok) << text;
    return loaded_program(a.program);
}

// Counts its rounds in P-space cell 1 and dies in the odd ones: its result is the count of the
// rounds before, which only rounds run in order keep.
const char* const kCounter =
    "c     dat 0, 0\n"
    "start ldp.ab #1, c\n"
    "      add.ab #1, c\n"
    "      stp.b c, #1\n"
    "      mod.ab #2, c\n"
    "      jmn.b die, c\n"
    "loop  jmp loop\n"
    "die   dat 0, 0\n"
    "      end start\n";

// The counter against a program that loops: it dies in rounds 1, 3, 5... and ties the others,
// whatever the threads, in one battle and in every pair of a round robin (each pair's P-space its
// own, from round 1).
TEST(Battle94, PSpaceRoundsRunInOrderOnEveryThread) {
    const std::vector<LoadedProgram> programs = {hill_program(kCounter), hill_program("jmp 0\n"),
                                                 hill_program(kCounter)};
    const std::vector<const LoadedProgram*> pair = {&programs[0], &programs[1]};
    EXPECT_TRUE(rounds_in_order(pair, false));
    const std::vector<const LoadedProgram*> loops = {&programs[1]};
    EXPECT_FALSE(rounds_in_order(loops, true));
    for (int64_t threads : {1, 4}) {
        SCOPED_TRACE(threads);
        Settings s{.rounds = 200, .seed = 11, .threads = threads};
        const BattleRun one = run_one_battle(s, {programs[0], programs[1]});
        EXPECT_EQ(wins(one.tally, 1), 100u);
        EXPECT_EQ(ties(one.tally, 0), 100u);
        const PairsRun pairs = run_pair_battles(s, programs, all_pairs(3), {});
        // (0,1) and (1,2): the counter dies in half the rounds; (0,2): both count alike and die in
        // the same rounds, the first to move first, in rounds 1, 3, 5..., which the second wins
        // (as the reference MARS gives them).
        EXPECT_EQ(wins(pairs.pairs[0].tally, 1), 100u);
        EXPECT_EQ(wins(pairs.pairs[1].tally, 1), 100u);
        EXPECT_EQ(wins(pairs.pairs[1].tally, 0), 0u);
        EXPECT_EQ(wins(pairs.pairs[2].tally, 0), 100u);
    }
}

// The P-space size: 1 cell leaves only cell 0, whose STP is the program's own result until the
// round ends, so the counter reads the last result (2 survivors, or 0 after a death) instead.
TEST(Battle94, PSpaceOfTheSizeGiven) {
    const std::vector<LoadedProgram> programs = {hill_program(kCounter), hill_program("jmp 0\n")};
    Settings s{.rounds = 10, .seed = 3, .threads = 1, .pspace_size = 1};
    EXPECT_EQ(pspace_size_of(s), 1u);
    EXPECT_EQ(pspace_size_of(Settings{.coresize = 80}), 5u);
    // Index 1 is cell 0 of a space of one cell: round 1 reads 7999, the first round's, and 8000
    // is even: a tie; each later round reads the last result, 2, and 3 is odd (as the reference
    // MARS gives them).
    const BattleRun run = run_one_battle(s, programs);
    EXPECT_EQ(ties(run.tally, 0), 1u);
    EXPECT_EQ(wins(run.tally, 1), 9u);
}

// The records and measures of '94 rounds, and the recorded round's P-space as the rounds before it
// left it, whatever the threads: the counter dies in its sixth cycle in rounds 1 and 3, and round
// 3 finds the count of the two before it and the tie of round 2.
TEST(Battle94, RecordsMeasuresAndTheRecordedRound) {
    const std::vector<LoadedProgram> programs = {hill_program(kCounter), hill_program("jmp 0\n")};
    Settings s{.rounds = 4, .seed = 5, .threads = 4, .recorded_round = 3};
    std::vector<RoundRecord> records;
    RunHooks hooks;
    hooks.on_round = [&records](std::size_t, RoundRecord&& r) { records.push_back(std::move(r)); };
    hooks.measures = true;
    run_one_battle(s, programs, nullptr, hooks);
    ASSERT_EQ(records.size(), 4u);
    for (const RoundRecord& r : records) {
        SCOPED_TRACE(r.round);
        ASSERT_EQ(r.measures.size(), 2u);
        const bool odd = r.round % 2 == 1;
        EXPECT_EQ(r.survivors, odd ? std::vector<uint32_t>{1} : (std::vector<uint32_t>{0, 1}));
        EXPECT_EQ(r.measures[0].cycles_alive, odd ? 6u : 80000u);
        EXPECT_EQ(r.measures[0].cells_written, 1u);  // c, three times; STP writes no cell of the core
    }
    Recorder recorder;
    run_one_battle(s, programs, &recorder);
    EXPECT_STREQ(recorder.rules, "94");
    EXPECT_EQ(recorder.pspace_before.at(0, 1), 2u);
    EXPECT_EQ(recorder.pspace_before.at(0, 0), 2u);
    EXPECT_EQ(recorder.pspace_after.at(0, 0), 0u);
    // A program that stores and never loads: its rounds run apart, but the recorded round's
    // P-space is still what the rounds before it left (round by round, one a share, on 4 threads).
    const std::vector<LoadedProgram> stores = {hill_program("stp.ab #5, #1\njmp 0\n"), hill_program("jmp 0\n")};
    const std::vector<const LoadedProgram*> both = {&stores[0], &stores[1]};
    EXPECT_FALSE(rounds_in_order(both, false));
    EXPECT_TRUE(rounds_in_order(both, true));
    run_one_battle(s, stores, &recorder);
    EXPECT_EQ(recorder.pspace_before.at(0, 1), 5u);
    EXPECT_EQ(recorder.pspace_before.at(0, 0), 2u);
}

// Many more battles than threads run whole, a block of battles at a time: each battle's tally and
// records are those of the battle run alone, whatever the threads, and a battle whose rounds read
// P-space (the counter's) runs them in order; progress counts every round once, a block at a
// time, and each battle is handed to on_battle once, after its records.
TEST(Battle94, ManyBattlesRunWholeEachAsAlone) {
    const std::vector<LoadedProgram> programs = {hill_program(kCounter), hill_program("jmp 0\n"), code_of({kImp}),
                                                 code_of({kBomb, kDwarfAdd, kDwarfMov, kDwarfJmp}, 1)};
    std::vector<std::vector<std::size_t>> lists;
    for (std::size_t k = 0; k < 150; ++k) {
        if (k % 3 == 2) lists.push_back({k % 4, (k + 1) % 4, (k + 2) % 4});
        else lists.push_back({k % 4, (k + 1) % 4});
    }
    Settings s{.rounds = 5, .cycles = 2000, .seed = 3, .threads = 1};
    std::vector<BattleRun> alone;
    std::vector<std::vector<std::string>> alone_lines(lists.size());
    for (std::size_t k = 0; k < lists.size(); ++k) {
        std::vector<LoadedProgram> battle;
        for (std::size_t i : lists[k]) battle.push_back(programs[i]);
        RunHooks hooks;
        hooks.on_round = [&](std::size_t, RoundRecord&& r) { alone_lines[k].push_back(round_line(r)); };
        alone.push_back(run_one_battle(s, battle, nullptr, hooks));
    }
    // The counter dies in rounds 1, 3 and 5: an odd number of rounds, so that a count carried
    // into the next battle would show.
    EXPECT_EQ(wins(alone[0].tally, 1), 3u);
    for (int64_t threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        s.threads = threads;
        std::vector<std::vector<std::string>> lines(lists.size());
        std::vector<int> handed(lists.size(), 0);
        uint64_t calls = 0, last_done = 0;
        RunHooks hooks;
        hooks.on_round = [&](std::size_t k, RoundRecord&& r) { lines[k].push_back(round_line(r)); };
        hooks.progress = [&](uint64_t done, uint64_t total) {
            EXPECT_EQ(total, lists.size() * 5);
            EXPECT_GT(done, last_done);
            last_done = done;
            ++calls;
        };
        std::mutex lock;
        hooks.on_battle = [&](std::size_t k, BattleJob& job) {
            std::lock_guard<std::mutex> guard(lock);
            ++handed[k];
            EXPECT_EQ(job.rounds_run, 5u);
            EXPECT_EQ(lines[k].size(), 5u);
            // The tally as handed over: the run takes it back for a later battle.
            EXPECT_EQ(job.tally.survived, alone[k].tally.survived) << "battle " << k;
            EXPECT_EQ(job.tally.died, alone[k].tally.died) << "battle " << k;
        };
        const std::vector<std::span<const std::size_t>> spans(lists.begin(), lists.end());
        const std::vector<BattleJob> many = run_many_battles(s, programs, spans, hooks);
        ASSERT_EQ(many.size(), lists.size());
        for (std::size_t k = 0; k < lists.size(); ++k) {
            EXPECT_EQ(many[k].seed, alone[k].seed);
            EXPECT_EQ(lines[k], alone_lines[k]) << "battle " << k;
            EXPECT_EQ(handed[k], 1) << "battle " << k;
        }
        EXPECT_EQ(last_done, lists.size() * 5);
        EXPECT_LT(calls, lists.size());
    }
}

// A run of whole battles ends as a run of rounds does: a hook that throws ends it with its error,
// called no more; a stop leaves the battles begun finished and counted, those not begun with no
// round, and every tally ready for its programs.
TEST(Battle, ManyBattlesStoppedOrEndedByAHook) {
    const LoadedProgram imp = code_of({kImp});
    for (unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(threads);
        Settings o{.rounds = 20, .cycles = 1000};
        const std::vector<const LoadedProgram*> pair = {&imp, &imp};
        std::vector<BattleJob> jobs(400);
        for (std::size_t k = 0; k < jobs.size(); ++k) {
            jobs[k].programs = pair;
            jobs[k].seed = static_cast<int32_t>(k + 1);
        }
        int calls = 0;
        RunHooks hooks;
        hooks.progress = [&calls](uint64_t, uint64_t) {
            ++calls;
            throw std::runtime_error("the hook gave up");
        };
        EXPECT_THROW(run_battles(o, jobs, threads, nullptr, hooks), std::runtime_error);
        EXPECT_EQ(calls, 1);

        std::atomic<bool> stop{false};
        uint64_t last_done = 0;
        RunHooks stopping;
        stopping.stop = &stop;
        stopping.progress = [&](uint64_t done, uint64_t) {
            last_done = done;
            stop = true;
        };
        run_battles(o, jobs, threads, nullptr, stopping);
        uint64_t ran = 0;
        std::size_t unrun = 0;
        for (const BattleJob& job : jobs) {
            ASSERT_EQ(job.tally.survived.size(), 2u);
            EXPECT_EQ(ties(job.tally, 0), job.rounds_run);
            ran += job.rounds_run;
            unrun += job.rounds_run == 0;
        }
        EXPECT_EQ(ran, last_done);
        EXPECT_GT(unrun, jobs.size() / 2);
    }
}

// -P: every order and position of two programs once, in a core of 20 at a distance of 5: 2 x 11
// rounds, then the combinations again; -F starts at its position with the first program first.
TEST(Battle94, PermuteRunsEveryCombinationOnce) {
    const std::vector<LoadedProgram> programs = {hill_program("jmp 0\n"), hill_program("jmp 0\n")};
    Settings s{.coresize = 20, .cycles = 10, .max_length = 5, .seed = 5, .threads = 3, .permute = true};
    EXPECT_EQ(permuted_rounds(s), 22);
    s.rounds = 44;
    std::vector<RoundRecord> records;
    RunHooks hooks;
    hooks.on_round = [&records](std::size_t, RoundRecord&& r) { records.push_back(std::move(r)); };
    run_one_battle(s, programs, nullptr, hooks);
    ASSERT_EQ(records.size(), 44u);
    for (std::size_t half : {0, 22}) {
        std::set<std::pair<uint32_t, uint32_t>> seen;
        for (std::size_t k = half; k < half + 22; ++k) seen.insert({records[k].positions[1], records[k].first});
        EXPECT_EQ(seen.size(), 22u);
        EXPECT_EQ(seen.begin()->first, 5u);
        EXPECT_EQ(seen.rbegin()->first, 15u);
    }
    s.seed.reset();
    s.fixed_position = 9;
    s.rounds = 1;
    records.clear();
    run_one_battle(s, programs, nullptr, hooks);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].positions[1], 9u);
    EXPECT_EQ(records[0].first, 0u);
}

}  // namespace

}  // namespace battle_test

// Tests of the hills' programs in battle: the conversion of an assembled program, and every row of
// the reference MARS's battles of today's hills, run through the battle at each hill's settings.
#include "mars/api/dialectprogram.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dialect/assemble.h"
#include "mars/api/runs.h"
#include "mars/battle/results.h"
#include "mars/engine/rules88.h"
#include "mars/engine/rules94.h"
#include "testutil.h"

namespace dialectprogram_test {

namespace {

using brant::LoadedProgram;

brant::dialect::Program assembled(const std::string& text, const brant::dialect::Settings& s = {}) {
    const brant::dialect::Assembly a = brant::dialect::assemble(text, s);
    EXPECT_TRUE(a.ok) << text;
    return a.program;
}

// The battle's program keeps every instruction as assembled, the start and the PIN, and no
// record; '88 instructions alone take the '88 rules' loop under the '94 rules, and one of another
// kind keeps the '94 rules.
TEST(DialectProgram, KeepsInstructionsStartAndPin) {
    const brant::dialect::Program p = assembled("pin 7\nx dat 0, 0\nstart mov.i {x, }x\nend start\n");
    const LoadedProgram loaded = brant::loaded_program(p);
    EXPECT_TRUE(loaded.records.empty());
    EXPECT_EQ(loaded.instructions, p.instructions);
    EXPECT_EQ(loaded.start, 1u);
    EXPECT_EQ(loaded.pin, std::optional<int64_t>(7));
    EXPECT_EQ(brant::program_length(loaded), 2u);
    EXPECT_FALSE(brant::runs_under_rules88(loaded));
    const LoadedProgram plain = brant::loaded_program(assembled("mov.i $0, $1\n"));
    EXPECT_EQ(plain.pin, std::nullopt);
    EXPECT_TRUE(brant::runs_under_rules88(plain));
    const LoadedProgram* both[] = {&loaded, &plain};
    EXPECT_EQ(&brant::rules_of_battle(brant::kRules94, both), &brant::kRules94);
    EXPECT_EQ(&brant::rules_of_battle(brant::kRules94, std::span(both + 1, 1)), &brant::kRules88);
    EXPECT_EQ(&brant::rules_of_battle(brant::kRules88, both), &brant::kRules88);
}

// A hill's settings, as the warriors' README gives them.
struct Hill {
    const char* name;
    int64_t coresize, processes, cycles, length;
    bool icws88;
};

constexpr Hill kHills[] = {
    {"88", 8000, 8000, 80000, 100, true},   {"94nop", 8000, 8000, 80000, 100, false},
    {"94", 8000, 8000, 80000, 100, false},  {"94x", 55440, 10000, 500000, 200, false},
    {"lp", 8000, 8, 80000, 200, false},     {"tiny", 800, 800, 8000, 20, false},
    {"nano", 80, 80, 800, 5, false},
};

const Hill* hill_named(const std::string& name) {
    for (const Hill& h : kHills)
        if (name == h.name) return &h;
    return nullptr;
}

// One row of battles.tsv: `pmars -b -k -r ROUNDS -F POSITION OPTIONS HILL/FIRST HILL/SECOND` and
// its two -k lines joined by '|'.
struct Row {
    std::string hill, first, second;
    int64_t rounds = 0, position = 0;
    std::string result;
};

std::vector<Row> rows_of(const std::string& table) {
    std::vector<Row> rows;
    for (const std::string& line : testutil::lines_of(table)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Row r;
        std::getline(fields, r.hill, '\t');
        std::getline(fields, r.first, '\t');
        std::getline(fields, r.second, '\t');
        fields >> r.rounds >> r.position;
        fields.ignore();
        std::getline(fields, r.result);
        rows.push_back(r);
    }
    return rows;
}

// The row's battle as BRANTM runs it: both programs assembled at the hill's settings for a battle of
// two, then the rounds from the row's position, as the two -k lines.
std::string battle_of(const Row& r, const Hill& h, const std::string& warriors, std::string& why) {
    const brant::dialect::Settings assembly{.core_size = h.coresize, .max_processes = h.processes,
                                            .max_cycles = h.cycles, .max_length = h.length,
                                            .min_distance = h.length, .rounds = r.rounds, .warriors = 2,
                                            .icws88 = h.icws88};
    std::vector<LoadedProgram> programs;
    for (const std::string* file : {&r.first, &r.second}) {
        brant::dialect::Settings s = assembly;
        s.first_program = programs.empty();
        const brant::dialect::Assembly a =
            brant::dialect::assemble(testutil::read_file(warriors + "/" + r.hill + "/" + *file), s);
        if (!a.ok) {
            why = *file + " does not assemble";
            return "";
        }
        programs.push_back(brant::loaded_program(a.program));
    }
    const brant::Settings s{.rounds = r.rounds, .coresize = h.coresize, .cycles = h.cycles, .task_limit = h.processes,
                            .max_length = h.length, .distance = h.length, .fixed_position = r.position,
                            .threads = 1};
    const brant::BattleRun run = brant::run_one_battle(s, programs);
    char text[96];
    std::snprintf(text, sizeof text, "%llu %llu|%llu %llu", static_cast<unsigned long long>(brant::wins(run.tally, 0)),
                  static_cast<unsigned long long>(brant::ties(run.tally, 0)),
                  static_cast<unsigned long long>(brant::wins(run.tally, 1)),
                  static_cast<unsigned long long>(brant::ties(run.tally, 1)));
    return text;
}

// Every battle of the reference MARS's table of today's hills (all seven, at their settings, the
// P-space hill's over 10 and 30 rounds) gives its -k lines. The rows share out over a few threads,
// each battle on one.
TEST(HillBattles, EveryRowAsThePmarsKothLines) {
    if (*WARRIORS_SKIP) GTEST_SKIP() << WARRIORS_SKIP;
    const std::string warriors = testutil::shared_dir() + "/warriors";
    const std::vector<Row> rows = rows_of(testutil::read_file(warriors + "/battles.tsv"));
    ASSERT_GT(rows.size(), 2000u);
    std::atomic<std::size_t> next{0};
    std::mutex lock;
    std::vector<std::string> faults;
    std::size_t equal = 0;
    auto work = [&] {
        for (std::size_t i = next++; i < rows.size(); i = next++) {
            const Row& r = rows[i];
            const Hill* h = hill_named(r.hill);
            std::string why;
            const std::string got = h ? battle_of(r, *h, warriors, why) : "";
            if (!h) why = "no hill " + r.hill;
            std::lock_guard<std::mutex> guard(lock);
            if (got == r.result) ++equal;
            else faults.push_back(r.hill + " " + r.first + " " + r.second + " -F " + std::to_string(r.position) + ": " +
                                  (why.empty() ? got + " against " + r.result : why));
        }
    };
    constexpr unsigned kThreads = 4;
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < kThreads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    for (std::size_t k = 0; k < faults.size() && k < 10; ++k) ADD_FAILURE() << faults[k];
    EXPECT_EQ(equal, rows.size());
}

}  // namespace

}  // namespace dialectprogram_test

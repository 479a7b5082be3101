// BRANTM's options: defaults, values in both forms, and every check with the option it names.
#include "mars/front/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mars/engine/rules86.h"
#include "mars/engine/rules88.h"
#include "mars/engine/rules94.h"
#include "testutil.h"

namespace options_test {

using namespace brant;

namespace {

TEST(Options, DefaultsAreThoseOfTheReferenceSimulator) {
    Options o;
    std::string error;
    ASSERT_TRUE(parse_options({"a", "b"}, o, error)) << error;
    EXPECT_EQ(o.settings.rounds, 1u);
    EXPECT_EQ(o.settings.coresize, 8000u);
    EXPECT_EQ(o.settings.cycles, 80000u);
    EXPECT_EQ(task_limit_of(o.settings), 8000u);
    EXPECT_EQ(o.settings.max_length, 100u);
    EXPECT_EQ(distance_of(o.settings), 100u);
    EXPECT_FALSE(o.settings.fixed_position || o.settings.seed || o.settings.fixed_series || o.koth);
    EXPECT_EQ(o.settings.rules, &kRules94);
    EXPECT_FALSE(o.settings.pspace_size || o.settings.permute);
    EXPECT_EQ(pspace_size_of(o.settings), 500u);
    EXPECT_EQ(o.files, (std::vector<std::string>{"a", "b"}));
}

TEST(Options, ValuesJoinedOrApartAndFilesAnywhere) {
    Options o;
    std::string error;
    ASSERT_TRUE(parse_options({"-r10", "a", "-s", "800", "-c", "5", "-p1", "b", "-l", "20", "-k", "-d50", "-F", "400",
                               "-b", "-8", "c"},
                              o, error))
        << error;
    EXPECT_EQ(o.settings.rounds, 10u);
    EXPECT_EQ(o.settings.coresize, 800u);
    EXPECT_EQ(o.settings.cycles, 5u);
    EXPECT_EQ(task_limit_of(o.settings), 1u);
    EXPECT_EQ(o.settings.max_length, 20u);
    EXPECT_EQ(distance_of(o.settings), 50u);
    EXPECT_EQ(o.settings.fixed_position, 400u);
    EXPECT_TRUE(o.koth);
    EXPECT_EQ(o.files, (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_TRUE(parse_options({"-l", "300", "-s", "1000", "-g", "0", "x"}, o, error)) << error;
    EXPECT_EQ(distance_of(o.settings), 300u);  // the distance follows the length when not given
    EXPECT_EQ(o.settings.seed, 0);
    ASSERT_TRUE(parse_options({"-f", "x"}, o, error)) << error;
    EXPECT_TRUE(o.settings.fixed_series);
}

// --rules picks the rules; under 86 a program has 64 tasks unless -p says otherwise, wherever
// -p stands; -8 is the '88 rules.
TEST(Options, RulesAndTheirTaskLimit) {
    struct Row {
        std::vector<std::string> args;
        const RuleSet* rules;
        uint32_t processes;
    };
    const Row rows[] = {
        {{"--rules", "86", "a"}, &kRules86, 64},
        {{"a", "--rules", "86", "-p", "8000"}, &kRules86, 8000},
        {{"-p5", "--rules", "86", "a"}, &kRules86, 5},
        {{"--rules", "86", "--rules", "88", "a"}, &kRules88, 8000},
        {{"-8", "--rules", "88", "a"}, &kRules88, 8000},
        {{"--rules=86", "a"}, &kRules86, 64},
    };
    for (const Row& r : rows) {
        Options o;
        std::string error;
        ASSERT_TRUE(parse_options(r.args, o, error)) << error;
        EXPECT_EQ(o.settings.rules, r.rules) << r.args[0] << " " << r.args[1];
        EXPECT_EQ(task_limit_of(o.settings), r.processes) << r.args[0] << " " << r.args[1];
        EXPECT_EQ(o.files, std::vector<std::string>{"a"});
    }
}

// Command lines written for the reference simulator: flags combined, and a letter that takes a
// value taking the rest of its argument or the next one.
TEST(Options, FlagsCombine) {
    struct Line {
        std::vector<std::string> args;
        uint32_t rounds;
        bool koth, fixed_series;
        std::vector<std::string> files;
    };
    const Line lines[] = {
        {{"-bk", "a"}, 1, true, false, {"a"}},
        {{"-br10", "a"}, 10, false, false, {"a"}},
        {{"-kbr", "7", "a", "b"}, 7, true, false, {"a", "b"}},
        {{"-8bkf", "a", "-r5"}, 5, true, true, {"a"}},
        {{"-kk", "-", "a"}, 1, true, false, {"-", "a"}},
        {{"-rk", "a"}, 1, false, false, {}},  // "k" is the value of -r: refused below
    };
    for (const Line& l : lines) {
        Options o;
        std::string error;
        bool parsed = parse_options(l.args, o, error);
        if (l.files.empty()) {
            EXPECT_FALSE(parsed);
            EXPECT_EQ(error, "-r k: the number of rounds must be from 1 to 2147483647");
            continue;
        }
        ASSERT_TRUE(parsed) << error;
        EXPECT_EQ(o.settings.rounds, l.rounds) << l.args[0];
        EXPECT_EQ(o.koth, l.koth) << l.args[0];
        EXPECT_EQ(o.settings.fixed_series, l.fixed_series) << l.args[0];
        EXPECT_EQ(o.files, l.files) << l.args[0];
    }
}

// The options of pMARS that print programs rather than run them: -r 0 for the listing, -A for
// the load files, with -8 for the '88 subset; a later -r N runs rounds again.
TEST(Options, ListingsAsPmarsPrintsThem) {
    struct Line {
        std::vector<std::string> args;
        bool listing, load_text, eighty_eight;
        int64_t rounds;
    };
    const Line lines[] = {
        {{"-r", "0", "a"}, true, false, false, 1},
        {{"-8r0", "a", "b"}, true, false, true, 1},
        {{"-A", "a"}, false, true, false, 1},
        {{"-r0", "-A", "a"}, true, true, false, 1},
        {{"-r0", "-r", "3", "a"}, false, false, false, 3},
    };
    for (const Line& l : lines) {
        Options o;
        std::string error;
        ASSERT_TRUE(parse_options(l.args, o, error)) << error;
        EXPECT_EQ(o.listing, l.listing) << l.args[0];
        EXPECT_EQ(o.load_text, l.load_text) << l.args[0];
        EXPECT_EQ(o.eighty_eight, l.eighty_eight) << l.args[0];
        EXPECT_EQ(o.settings.rounds, l.rounds) << l.args[0];
    }
}

// --help anywhere wins over everything else on the line, a wrong option included; --version
// answers a line that parses.
TEST(Options, HelpAnywhereAndVersion) {
    // The third line holds an unknown option and a number out of range, and in the last --help
    // stands where the value of -r would be; none of this may keep the help from being given.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"a", "--help"}, {"-x", "-r", "0", "--help"}, {"-r", "--help"}}) {
        Options o;
        std::string error;
        ASSERT_TRUE(parse_options(args, o, error)) << error;
        EXPECT_TRUE(o.help);
        // The "a" before --help in the second line must not be left among the files.
        EXPECT_TRUE(o.files.empty());
    }
    // No file is named here, though -k alone is refused for the lack of one: asking for the
    // version lifts that need.
    Options o;
    std::string error;
    ASSERT_TRUE(parse_options({"-k", "--version"}, o, error)) << error;
    EXPECT_TRUE(o.version);
    EXPECT_FALSE(o.help);
    EXPECT_FALSE(parse_options({"--version=2"}, o, error));
    EXPECT_EQ(error, "--version takes no value");
}

// The usage names every option the parser takes, with the range it checks.
TEST(Options, UsageListsEveryOptionWithItsRange) {
    const std::string usage = usage_text();
    for (const char* line : {"  -r N            rounds, 1 to 2147483647 (1; with -P every combination once)\n", "  -s N            core size, 2 to 65535 (8000)\n",
                             "  -p N            processes per program, 1 to 16777216 (8000)\n",
                             "  -g N            seed of the positions, 0 to 2147483646 (drawn at random)\n",
                             "  -S N            P-space size, at most -s, 1 to 65535 (-s / 16)\n", "  -P ",
                             "  --rules 94|88|86 ", "  -b ", "  -8 ",
                             "  -f ", "  -k ", "  --help ", "  --version ", ".mrs, then with .rdc", "Exit status: 0 "})
        EXPECT_NE(usage.find(line), std::string::npos) << line;
    for (const std::string& line : testutil::lines_of(usage)) EXPECT_LE(line.size(), 80u) << line;
}

// A command line that must fail, with the exact text of its error.
struct Refused {
    std::vector<std::string> args;
    const char* error;
};

const Refused kRefused[] = {
    {{}, "no object file given"},
    {{"-k"}, "no object file given"},
    {{"-x", "a"}, "unknown option -x"},
    {{"-kx", "a"}, "unknown option -x in -kx"},
    // A long option is its whole name: neither -r's name nor a part of --round.
    {{"--rround", "3", "a"}, "unknown option --rround"},
    {{"--roun", "3", "a"}, "unknown option --roun"},
    // --rounds takes a file name, not -r's number of rounds: digits alone are refused with the hint
    // to -r, before the files are looked at; "./3" is that file, and no program is given.
    {{"--rounds", "3"}, "--rounds 3: --rounds names the file of one line per round: for 3 rounds give -r 3 (a file named 3: ./3)"},
    {{"a", "--rounds=10"}, "--rounds 10: --rounds names the file of one line per round: for 10 rounds give -r 10 (a file named 10: ./10)"},
    {{"--rounds", "./3"}, "no object file given"},
    {{"--x=1", "a"}, "unknown option --x"},
    {{"a", "-r"}, "-r: the number of rounds is missing"},
    {{"a", "-kr"}, "-r: the number of rounds is missing"},
    {{"-e", "a"}, "-e (the debugger) is an option of pMARS that brantm does not take"},
    {{"-kR", "4", "a"}, "-R (the read limit) is an option of pMARS that brantm does not take"},
    {{"-@", "opts", "a"}, "-@ (options read from a file) is an option of pMARS that brantm does not take"},
    {{"-r", "-3", "a"}, "-r -3: the number of rounds must be from 1 to 2147483647"},
    {{"-r", "2147483648", "a"}, "-r 2147483648: the number of rounds must be from 1 to 2147483647"},
    {{"-r", "1x", "a"}, "-r 1x: the number of rounds must be from 1 to 2147483647"},
    {{"-s1", "a"}, "-s 1: the core size must be from 2 to 65535"},
    {{"-s65536", "a"}, "-s 65536: the core size must be from 2 to 65535"},
    {{"-c0", "a"}, "-c 0: the number of cycles must be from 1 to 2147483647"},
    {{"-p0", "a"}, "-p 0: the number of processes must be from 1 to 16777216"},
    {{"-l0", "a"}, "-l 0: the maximum length must be from 1 to 65535"},
    {{"-d", "", "a"}, "-d : the minimum distance must be from 1 to 65535"},
    {{"-g", "2147483647", "a"}, "-g 2147483647: the seed must be from 0 to 2147483646"},
    {{"-d", "99", "a"}, "-d 99: the minimum distance must be at least the maximum length (-l 100)"},
    {{"-s", "1000", "-d", "400", "a", "b", "c"}, "-s 1000: the core is too small for 3 programs 400 apart (-d)"},
    {{"-F", "99", "a", "b"}, "-F 99: the position must be from the minimum distance 100 to the core size less it, 7900"},
    // Past the end, the seed that wraps the position as the reference simulator does.
    {{"-F", "7901", "a", "b"},
     "-F 7901: the position must be from the minimum distance 100 to the core size less it, 7900; -g 7801 wraps it "
     "round as the reference simulator does"},
    {{"-F", "200", "-g", "1", "a", "b"}, "-F, -g and -f exclude each other"},
    {{"-f", "-g", "1", "a", "b"}, "-F, -g and -f exclude each other"},
    {{"a", "--rules"}, "--rules: the 94|88|86 is missing"},
    {{"--rules", "87", "a"}, "--rules 87: the rules are 94, 88 or 86"},
    {{"-8", "--rules", "86", "a"}, "-8 asks for the '88 rules: it cannot go with --rules 86"},
    {{"--rules", "86", "a", "-8"}, "-8 asks for the '88 rules: it cannot go with --rules 86"},
    {{"-8", "--rules", "94", "a"}, "-8 asks for the '88 rules: it cannot go with --rules 94"},
    {{"-S", "0", "a"}, "-S 0: the P-space size must be from 1 to 65535"},
    {{"-s", "800", "-S", "801", "a"}, "-S 801: the P-space size must be from 1 to 800"},
    {{"-P", "a", "b", "c"}, "-P runs every order and position of two programs: 3 are given"},
    {{"-P", "a"}, "-P runs every order and position of two programs: 1 is given"},
};

// -8 is --rules 88 whatever the default; -P without -r runs every combination once, with -r as
// many rounds as it says, and in a round robin each pair so.
TEST(Options, EightyEightAndPermute) {
    Options o;
    std::string error;
    ASSERT_TRUE(parse_options({"-8", "a"}, o, error)) << error;
    EXPECT_EQ(o.settings.rules, &kRules88);
    ASSERT_TRUE(parse_options({"-8", "--rules", "88", "a"}, o, error)) << error;
    EXPECT_EQ(o.settings.rules, &kRules88);
    ASSERT_TRUE(parse_options({"-P", "-s", "80", "-l", "5", "a", "b"}, o, error)) << error;
    EXPECT_TRUE(o.settings.permute);
    EXPECT_EQ(o.settings.rounds, 2 * (80 - 2 * 5 + 1));
    ASSERT_TRUE(parse_options({"-P", "-r", "7", "a", "b"}, o, error)) << error;
    EXPECT_EQ(o.settings.rounds, 7);
    ASSERT_TRUE(parse_options({"-P", "--round-robin", "-s", "80", "-l", "5", "-d", "10", "a", "b", "c"}, o, error)) << error;
    EXPECT_EQ(o.settings.rounds, 2 * (80 - 2 * 10 + 1));
}

TEST(Options, RefusedWithTheOptionThatIsWrong) {
    for (const Refused& r : kRefused) {
        Options o;
        o.settings.rounds = 99;
        std::string error;
        EXPECT_FALSE(parse_options(r.args, o, error)) << r.error;
        EXPECT_EQ(error, r.error);
        EXPECT_EQ(o.settings.rounds, 99u);
    }
    std::vector<std::string> many(kMaxPrograms + 1, "a");
    Options o;
    std::string error;
    EXPECT_FALSE(parse_options(many, o, error));
    EXPECT_EQ(error, "37 object files: at most 36 can battle");
}

}  // namespace

}  // namespace options_test

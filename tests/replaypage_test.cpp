// The replay page: the encodings it carries, and the page itself in a real browser against the
// trace of the same battle.
#include "mars/output/replaypage.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <utility>

#include "mars/battle/roundrecord.h"
#include "mars/engine/rules94.h"
#include "mars/output/trace.h"
#include "testutil.h"

namespace replaypage_test {

using namespace brant;
using namespace testutil;

namespace {

TEST(ReplayPage, Base64) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {bytes({0xFF, 0xFE, 0x00, 0x3E}), "//4APg=="},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(base64(in), out);
    // Long texts, read six bytes at a time, of every length modulo six, against the digits
    // worked out bit by bit.
    EXPECT_EQ(base64("The quick brown fox jumps over the lazy dog"), "VGhlIHF1aWNrIGJyb3duIGZveCBqdW1wcyBvdmVyIHRoZSBsYXp5IGRvZw==");
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (std::size_t n = 250; n <= 256; ++n) {
        std::string want;
        for (std::size_t bit = 0; bit < 8 * n; bit += 6) {
            unsigned v = 0;
            for (std::size_t k = bit; k < bit + 6; ++k)
                v = v << 1 | (k < 8 * n ? (static_cast<unsigned char>(all[k / 8]) >> (7 - k % 8)) & 1 : 0);
            want += digits[v];
        }
        want.append((4 - want.size() % 4) % 4, '=');
        EXPECT_EQ(base64(all.substr(0, n)), want) << n;
    }
}

// Names go into a script element: nothing in them may end it or break the JSON.
TEST(ReplayPage, JsonStrings) {
    const std::pair<std::string, std::string> cases[] = {
        {"IMP", "\"IMP\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"</script><!--&", "\"\\u003c/script\\u003e\\u003c!--\\u0026\""},
        {"tab\there\n", "\"tab\\u0009here\\u000a\""},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\"caf\\u00e9 \\u20ac \\ud83d\\ude00\""},
        {"\xC3", "\"\\ufffd\""},                   // cut short
        {"\xC0\xAF", "\"\\ufffd\\ufffd\""},        // overlong
        {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},  // a surrogate
        {"\xFF" "A", "\"\\ufffdA\""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(json_string(in), out) << in;
}

// One step of each form: stores give only the fields they change, the next cell at the back
// takes no bytes, any other task three.
TEST(ReplayPage, EncodedSteps) {
    Recorder r;
    r.coresize = 8000;
    r.initial.assign(8000, kEmptyCell);
    Cell moved = kEmptyCell;
    moved.b = 7;
    r.steps = {{kEmptyCell, 7999, 1, 0, 0, 0}, {kEmptyCell, 10, 0, 1, 2, 2}};
    r.writes = {{5, moved}, {5, moved}};
    r.queue = {0, 4000 | Recorder::kFront};
    EXPECT_EQ(encode_steps(r), bytes({1, 2 | 2 << 3 | 1 << 6, 0x3F, 0x1F,  // two stores, two tasks, the first the next cell
                                      5, 0, 2, 7, 0,                       // B changes to 7
                                      5, 0, 0,                             // the same store again changes nothing
                                      1, 0xA0, 0x0F,                       // a task at the front, at 4000
                                      0, 1 << 5, 10, 0}));                 // nothing more, and the program died
}

// A predecrement carries its own bit in the store's mask, so that the page draws it apart.
TEST(ReplayPage, EncodedDecrement) {
    Recorder r;
    r.coresize = 8000;
    r.initial.assign(8000, kEmptyCell);
    Cell lowered = kEmptyCell, moved = kEmptyCell;
    lowered.b = 7999;
    moved.a = 3;
    r.steps = {{kEmptyCell, 10, 0, 0, 0, 0}};
    r.writes = {{12, lowered, 1}, {13, moved, 0}};
    r.queue = {11};
    EXPECT_EQ(encode_steps(r), bytes({0, 2 | 1 << 3 | 1 << 6, 10, 0,  // two stores, the next cell queued
                                      12, 0, 2 | 16, 0x3F, 0x1F,      // B lowered to 7999, a predecrement
                                      13, 0, 1, 3, 0}));              // A set to 3, a store
}

// A round of two programs of '94 instructions (modifiers, the modes * { } >, P-space) in a core of
// 80, recorded from its start for 200 cycles.
void record94(Recorder& r) {
    auto in = [](uint8_t op, Modifier mod, uint8_t am, int16_t a, uint8_t bm, int16_t b) {
        return to_cell94(Instruction{.opcode = op, .modifier = mod, .amode = am, .bmode = bm, .a = a, .b = b}, 80);
    };
    Mars m;
    mars_init(m, 80, 16, 2, 200);
    clear_core(m, kRules94.empty_cell);
    place_program(m, 0,
                  {in(STP, Modifier::AB, IMMEDIATE, 9, IMMEDIATE, 3), in(SPL, Modifier::B, IMMEDIATE, 0, A_PREDECREMENT, 3),
                   in(MOV, Modifier::I, A_POSTINCREMENT, 2, B_POSTINCREMENT, 2), in(DJN, Modifier::F, DIRECT, -1, A_PREDECREMENT, 4),
                   in(DAT, Modifier::F, DIRECT, 5, DIRECT, 10)},
                  0, 0);
    place_program(m, 1,
                  {in(SNE, Modifier::X, A_INDIRECT, 4, INDIRECT, 5), in(ADD, Modifier::AB, IMMEDIATE, 3, DIRECT, -1),
                   in(JMP, Modifier::B, DIRECT, -2, PREDECREMENT, 3), in(MUL, Modifier::F, IMMEDIATE, 2, DIRECT, 1),
                   in(LDP, Modifier::A, IMMEDIATE, 0, DIRECT, -3), in(MOD, Modifier::BA, DIRECT, 1, DIRECT, 2)},
                  40, 0);
    begin_pspace_battle(m.pspace, 5, 2, 80);
    const std::vector<uint32_t> positions{0, 40};
    const std::vector<std::size_t> lengths{5, 6};
    r.began(RoundStart{.mars = m, .positions = positions, .lengths = lengths, .first = 0, .cycles = 200,
                       .modifiers_shown = true, .rules = &kRules94});
    r.ended(kRules94.observed_round(m, 0, 200, r));
}

// The page of a '94 round reads its cells as the '94 rules code them, with their mnemonics and
// eight modes, and carries each program's P-space as the round found and left it.
TEST(ReplayPage, NinetyFourCellsAndPSpace) {
    Recorder r;
    record94(r);
    char* buf = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&buf, &size);
    ASSERT_TRUE(write_replay_page(f, r, {"a", "b"}, 1, "round=1"));
    std::fclose(f);
    const std::string page(buf, size);
    std::free(buf);
    for (const char* part : {"\"instructionCount\":19", "\"modes\":\"#$@\\u003c*{}\\u003e\"", "\"SNE.X\"", "\"STP.AB\"",
                             "\"codeLayout\":{\"opcodeShift\":9,\"opmodShift\":6,\"modifierShift\":6,\"modifierMask\":7,"
                             "\"aModeShift\":3,\"bModeShift\":0,\"modeMask\":7}",
                             "\"pspace\":[[[[0,79]],[[0,1],[3,9]]],[[[0,79]],[[0,0]]]]"})
        EXPECT_NE(page.find(part), std::string::npos) << part;
}

// The replay page in Chromium, against the trace of the same battles (tests/browser).
TEST(ReplayPage, InChromium) {
    if (*BROWSER_SKIP) GTEST_SKIP() << BROWSER_SKIP;
    const std::string node = NODE_EXE;
    const std::string browser_dir = tests_dir() + "/browser";

    TempDir dir;
    ::mkdir(dir.file("pages").c_str(), 0755);
    const std::string examples = source_dir() + "/examples/";
    for (const char* name : {"bomber", "replica", "imp"}) {
        write_file(dir.file(std::string(name) + ".rdc"), read_file(examples + name + ".rdc"));
        ASSERT_EQ(run(branta(), {name}, dir.path()).status, 0) << name;
    }
    // A program that splits and predecrements, and one holding a record that is no instruction.
    write_file(dir.file("splitter.mrs"), bytes({0, 0, 0x09, 0x01, 0, 0, 0, 0, 0x01, 0x33, 0xFF, 0xFF, 0x02, 0x00,
                                                0x07, 0x13, 0xFE, 0xFF, 0xFD, 0xFF}));
    write_file(dir.file("odd.mrs"), bytes({0, 0, 0x04, 0x10, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x11, 0x05, 0x00, 0xFF, 0xFF}));
    struct Battle {
        const char* name;
        std::vector<std::string> args;
    };
    const Battle battles[] = {
        // The screenshot's battle comes first by name.
        {"a-bomber-replica", {"-F", "4000", "-c", "4000", "bomber", "replica"}},
        {"b-four", {"-g", "77", "-c", "3000", "-p", "64", "splitter", "bomber", "odd", "imp"}},
        {"c-second-round", {"-r", "2", "--round", "2", "-c", "2000", "replica", "splitter"}},
        // An imp that moves first: its third step runs the cell that the round's first store wrote.
        {"d-imp-first", {"-F", "4000", "-c", "300", "imp", "splitter"}},
        // A round chosen by what happened in it, which its panel says.
        {"e-first-tie", {"-r", "3", "--round", "tie", "-g", "9", "-c", "2000", "replica", "splitter"}},
    };
    for (const Battle& b : battles) {
        std::vector<std::string> args = {"--replay", std::string("pages/") + b.name + ".html", "--trace",
                                         std::string("pages/") + b.name + ".trace"};
        args.insert(args.end(), b.args.begin(), b.args.end());
        RunResult r = run(brantm(), args, dir.path());
        ASSERT_EQ(r.status, 0) << b.name << ": " << r.err;
    }
    {
        // A '94 round, its page and trace written here (the files of BRANTM's command line hold
        // none of its instructions yet).
        Recorder r94;
        record94(r94);
        std::FILE* page = std::fopen(dir.file("pages/e-ninety-four.html").c_str(), "w");
        std::FILE* trace = std::fopen(dir.file("pages/e-ninety-four.trace").c_str(), "w");
        ASSERT_TRUE(page && trace);
        std::string line = round_line(make_round_record(1, r94.positions, 0, r94.end));
        line.pop_back();
        EXPECT_TRUE(write_replay_page(page, r94, {"Ninety", "Four"}, 1, line));
        EXPECT_TRUE(write_trace(trace, r94, TraceHeader{"94", 16, std::nullopt, 1}, {"Ninety", "Four"}, 1));
        std::fclose(page);
        std::fclose(trace);
    }
    const std::string screenshot = std::string(BUILD_DIR) + "/replay-screenshot.png";
    RunResult r = run(node, {browser_dir + "/replay_test.js", dir.file("pages"), screenshot}, dir.path());
    if (r.status == 77) GTEST_SKIP() << r.out;
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    std::cout << r.out;
}

}  // namespace

}  // namespace replaypage_test

// Real programs: every program of the shared corpus assembles cleanly and reads back as listed.
//
// The corpus folder is read-only, and branta writes its object and listing beside the source, so
// each source is copied into a fresh temporary directory for its run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "mars/front/programfile.h"
#include "testutil.h"

namespace corpus_test {

using namespace testutil;

namespace {

// Whether the source defines a label named start, in any case. A colon ends a source line like a
// newline, and a label is the first word of a line when it begins in the first column.
bool has_start_label(const std::string& source) {
    std::size_t pos = 0;
    while (pos <= source.size()) {
        std::size_t end = source.find_first_of("\n:", pos);
        if (end == std::string::npos) end = source.size();
        std::size_t word_end = source.find_first_of(" \t,\r\n:", pos);
        if (word_end > end) word_end = end;
        if (upper(source.substr(pos, word_end - pos)) == "START") return true;
        pos = end + 1;
    }
    return false;
}

unsigned word_at(const std::string& bytes, std::size_t k) {
    return static_cast<unsigned char>(bytes[k]) | static_cast<unsigned char>(bytes[k + 1]) << 8;
}

std::string hex4(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
    return buf;
}

// brantd shows no B field for JMP, so its text gives JMP's B field back as #0.
std::string without_jmp_b_fields(std::string object) {
    for (std::size_t k = 2; k + 6 <= object.size(); k += 6) {
        if (object[k] == 4) {
            object[k + 1] = static_cast<char>(object[k + 1] & 0xF0);
            object[k + 4] = object[k + 5] = 0;
        }
    }
    return object;
}

// The listing's instruction lines: a line number, then a location at column 6.
std::vector<std::string> listed_instructions(const std::string& listing) {
    std::vector<std::string> out;
    for (const std::string& l : lines_of(listing)) {
        if (l.size() < 28 || !std::isdigit(static_cast<unsigned char>(l[3])) || l[4] != ' ' || l[5] != ' ') continue;
        if (std::all_of(l.begin() + 6, l.begin() + 10, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            out.push_back(l);
    }
    return out;
}

// The programs whose END names another start than the label start gives (or than 0, without
// one): the only warning the corpus draws, once in each of them.
const std::set<std::string> kEndNamesAnotherStart = {
    "astrogem", "breadman", "bubbles", "cleaner",  "crazyimp", "dude",     "dwarf",    "dwarfpp", "dwarven",
    "echo",     "fairy1",   "fleas2",  "geminica", "impcanno", "is2",      "kirin",    "kirin2",  "lobot",
    "mutagen2", "nimpy092", "parasite", "pinup",   "pitscan1", "sad",      "shrimp1",  "sting2",
};

// Everything about one program; failures name the file.
void check_program(const std::string& file) {
    SCOPED_TRACE(file);
    const std::string stem = file.substr(0, file.size() - 4);
    const std::string object_name = upper(stem) + ".MRS";
    const std::string listing_name = upper(stem) + ".LST";
    const std::string source = read_file(corpus_dir() + "/" + file);
    const bool start_label = has_start_label(source);

    TempDir dir;
    write_file(dir.file(file), source);
    RunResult a = run(branta(), {stem}, dir.path());
    EXPECT_EQ(a.status, 0) << a.out;
    std::vector<std::string> errors, warnings;
    for (const std::string& l : lines_of(a.out)) {
        if (l.rfind("Error", 0) == 0) errors.push_back(l);
        if (l.rfind("Warning", 0) == 0) warnings.push_back(l);
    }
    EXPECT_TRUE(errors.empty()) << a.out;
    std::vector<std::string> expected_warnings;
    if (!start_label) expected_warnings.push_back("Warning: no start indicator, first instruction word assumed");
    EXPECT_EQ(warnings, expected_warnings) << a.out;
    EXPECT_NE(a.out.find(" assembled : 0 errors\n"), std::string::npos) << a.out;

    auto files = files_in(dir.path());
    EXPECT_EQ(files.size(), 3u);

    // With warnings asked for: the same files and status, and at most the END warning.
    TempDir warned;
    write_file(warned.file(file), source);
    RunResult w = run(branta(), {stem, "-w"}, warned.path());
    EXPECT_EQ(w.status, a.status);
    EXPECT_EQ(files_in(warned.path()), files);
    std::string end_warning;
    std::string rest;
    for (const std::string& l : lines_of(w.out)) {
        if (l.rfind("Warning in ", 0) == 0)
            end_warning += l + "\n";
        else
            rest += l + "\n";
    }
    EXPECT_EQ(rest, a.out);
    if (kEndNamesAnotherStart.count(stem)) {
        // One line: "Warning in NAME.RDC line N : the operand "X" of END is ignored: ...".
        EXPECT_EQ(std::count(end_warning.begin(), end_warning.end(), '\n'), 1) << end_warning;
        EXPECT_EQ(end_warning.rfind("Warning in " + upper(stem) + ".RDC line ", 0), 0u) << end_warning;
        EXPECT_NE(end_warning.find(" : the operand \""), std::string::npos) << end_warning;
        EXPECT_NE(end_warning.find("\" of END is ignored: "), std::string::npos) << end_warning;
    } else {
        EXPECT_EQ(end_warning, "");
    }
    ASSERT_TRUE(files.count(object_name));
    ASSERT_TRUE(files.count(listing_name));
    const std::string object = files[object_name];
    ASSERT_GE(object.size(), 8u);
    ASSERT_EQ((object.size() - 2) % 6, 0u);
    const std::size_t records = (object.size() - 2) / 6;
    const unsigned start = word_at(object, 0);

    // brantm assembles a source in memory into the same object, and reports nothing.
    std::string in_memory;
    std::FILE* reports = std::tmpfile();
    ASSERT_NE(reports, nullptr);
    EXPECT_EQ(brant::assemble_in_memory(source, file, reports, in_memory), "");
    EXPECT_EQ(std::ftell(reports), 0L);
    std::fclose(reports);
    EXPECT_EQ(in_memory, object);
    if (start_label)
        EXPECT_LT(start, records);
    else
        EXPECT_EQ(start, 0u);

    // brantd: one line per record, numbered, the start mark on the start record only.
    RunResult d = run(brantd(), {object_name}, dir.path());
    EXPECT_EQ(d.status, 0);
    std::vector<std::string> shown = lines_of(d.out);
    ASSERT_EQ(shown.size(), records) << d.out;
    for (std::size_t i = 0; i < records; ++i) {
        ASSERT_GE(shown[i].size(), 24u);
        EXPECT_EQ(shown[i].substr(0, 4), hex4(static_cast<unsigned>(i)));
        EXPECT_EQ(shown[i].compare(24, 6, "START:") == 0, i == start) << shown[i];
    }

    // The listing shows the same locations and fields, instruction for instruction, except that
    // it marks JMP's B field empty whatever the record holds there.
    std::vector<std::string> listed = listed_instructions(files[listing_name]);
    ASSERT_EQ(listed.size(), records);
    for (std::size_t i = 0; i < records; ++i) {
        std::string fields = shown[i].substr(0, 21);
        if (fields[6] == '4') fields.replace(15, 6, "0-0000");
        EXPECT_EQ(listed[i].substr(6, 21), fields);
    }

    // The text part of brantd's output assembles to the same object.
    std::string text;
    for (const std::string& l : shown) text += l.substr(24) + "\n";
    TempDir again;
    write_file(again.file(file), text);
    RunResult b = run(branta(), {stem}, again.path());
    EXPECT_EQ(b.status, 0);
    EXPECT_EQ(b.out.find("Error"), std::string::npos) << b.out;
    EXPECT_EQ(b.out.find("Warning"), std::string::npos) << b.out;
    EXPECT_EQ(read_file(again.file(object_name)), without_jmp_b_fields(object)) << text;
}

}  // namespace

TEST(Corpus, EveryProgramAssemblesCleanlyAndReadsBack) {
    if (*CORPUS_SKIP) GTEST_SKIP() << CORPUS_SKIP;
    std::vector<std::string> programs = corpus_programs();
    ASSERT_FALSE(programs.empty()) << "no programs in " << corpus_dir();
    for (const std::string& file : programs) check_program(file);
}

}  // namespace corpus_test

// Tests of the object file's codec: byte order, the words of a record, and reading records and
// what a file cut short leaves, from bytes and from a stream alike.
#include "common/objectfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/opcodes.h"
#include "testutil.h"

namespace objectfile_test {

namespace {

using namespace brant;
using testutil::bytes;

// Words are written low byte first whatever the host; the encoding examples of the
// instruction set (MOV #0 1, DAT -1, JMP -2) come out as their known bytes, whether the
// records go through the image's words or are appended as bytes.
TEST(ObjectFile, WritesRecordsLowByteFirst) {
    const Record records[] = {
        make_record(MOV, IMMEDIATE, DIRECT, 0, 1),
        make_record(DAT, IMMEDIATE, DIRECT, 0, static_cast<uint16_t>(-1)),
        make_record(JMP, DIRECT, IMMEDIATE, static_cast<uint16_t>(-2), 0),
        make_record(CMP, PREDECREMENT, INDIRECT, 0x8000, 0x7FFF),
    };
    const std::string expected =
        bytes({0x02, 0x01, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xFF,
               0x04, 0x10, 0xFE, 0xFF, 0x00, 0x00, 0x08, 0x32, 0x00, 0x80, 0xFF, 0x7F});

    std::vector<uint16_t> words = {0x0102};
    for (const Record& r : records)
        for (uint16_t w : record_words(r)) words.push_back(w);
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    EXPECT_TRUE(write_words(out, words.data(), words.size()));
    std::fclose(out);
    EXPECT_EQ(std::string(text, size), expected);
    std::free(text);

    std::string appended;
    append_word(appended, 0x0102);
    for (const Record& r : records) append_record(appended, r);
    EXPECT_EQ(appended, expected);
}

// What a reader yields: the start word, every whole record as written, and the bytes of a start
// word or record cut short. Bytes in memory and a stream give the same.
TEST(ObjectFile, ReadsRecordsAndTheTailOfAFileCutShort) {
    struct Case {
        const char* what;
        std::string file;
        bool start_whole;
        uint16_t start;
        std::vector<Record> records;
        std::string tail;
    };
    const std::string rec = bytes({0x07, 0x32, 0xFE, 0xFF, 0x00, 0x80});  // DJN <-2, @-32768
    const Record djn{7, 0x32, 0xFFFE, 0x8000};
    const Case cases[] = {
        {"empty", "", false, 0, {}, ""},
        {"one byte", bytes({0x34}), false, 0, {}, bytes({0x34})},
        {"start word only", bytes({0x34, 0x12}), true, 0x1234, {}, ""},
        {"two records", bytes({0x01, 0x80}) + rec + rec, true, 0x8001, {djn, djn}, ""},
        {"opcode byte only", bytes({0, 0}) + rec + rec.substr(0, 1), true, 0, {djn}, rec.substr(0, 1)},
        {"five bytes", bytes({0, 0}) + rec.substr(0, 5), true, 0, {}, rec.substr(0, 5)},
    };
    for (const Case& c : cases) {
        for (bool stream : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (stream ? " from a stream" : " from bytes"));
            std::string copy = c.file;
            std::FILE* in = stream ? fmemopen(copy.data(), copy.size(), "rb") : nullptr;
            if (stream && copy.empty()) in = std::tmpfile();  // fmemopen refuses a size of 0
            ObjectReader r = stream ? object_reader(in) : object_reader(c.file);
            uint16_t start = 0;
            ASSERT_EQ(read_start(r, start), c.start_whole);
            std::vector<Record> got;
            Record one;
            if (c.start_whole) {
                EXPECT_EQ(start, c.start);
                while (read_record(r, one)) got.push_back(one);
            }
            ASSERT_EQ(got.size(), c.records.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].opcode, c.records[i].opcode);
                EXPECT_EQ(got[i].modes, c.records[i].modes);
                EXPECT_EQ(got[i].a, c.records[i].a);
                EXPECT_EQ(got[i].b, c.records[i].b);
            }
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.tail), r.tail_size), c.tail);
            EXPECT_EQ(read_error(r), 0);
            if (in) std::fclose(in);
        }
    }
}

// A stream that cannot be read reports its error; bytes in memory never do.
TEST(ObjectFile, ReportsAFailedRead) {
    std::FILE* in = std::fopen("/dev/null", "w");  // not open for reading
    ASSERT_NE(in, nullptr);
    ObjectReader r = object_reader(in);
    uint16_t start;
    errno = 0;
    EXPECT_FALSE(read_start(r, start));
    EXPECT_NE(read_error(r), 0);
    std::fclose(in);
}

}  // namespace

}  // namespace objectfile_test

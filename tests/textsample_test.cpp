// The test that tells a text from an object file.
#include "common/textsample.h"

#include <gtest/gtest.h>

#include <string>

#include "testutil.h"

namespace textsample_test {

using namespace testutil;

namespace {

TEST(TextSample, TextIsToldFromAnObject) {
    struct Sample {
        std::string bytes;
        bool text;
    };
    const Sample samples[] = {
        {"start\tMOV 0, 1\r\n\tEND\f\v\n\x1a", true},
        {"", false},
        {bytes({0x00, 0x00, 0x01, 0x11, 0x00, 0x00, 0x01, 0x00}), false},
        {"MOV 0, 1\x1a\r\n", true},  // Ctrl-Z ends a text, before its last line end
        {"MOV 0, 1\x1aMOV 0, 1\n", false},  // not in its middle
        {"caf\xc3\xa9\n", true},     // UTF-8
        {";author J\xf8rgen\n", true},  // Latin-1
        {"a\x7f", false},
    };
    for (const Sample& s : samples) EXPECT_EQ(brant::looks_like_text(s.bytes), s.text) << s.bytes;
}

}  // namespace

}  // namespace textsample_test

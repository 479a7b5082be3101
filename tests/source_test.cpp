// Tests of getline: line ends, the colon, the look-ahead, DOS sources and over-long lines.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assembler/source.h"

namespace source_test {

namespace {

struct Line {
    int count;
    std::string text;
    bool overlong;
    bool operator==(const Line& o) const { return count == o.count && text == o.text && overlong == o.overlong; }
};

std::ostream& operator<<(std::ostream& os, const Line& l) {
    os << "{" << l.count << ", \"";
    for (unsigned char c : l.text) {
        if (c < 32 || c > 126)
            os << "\\x" << std::hex << int(c) << std::dec;
        else
            os << c;
    }
    return os << "\"" << (l.overlong ? ", over-long" : "") << "}";
}

// A reader of `bytes` as its source.
std::unique_ptr<brant::SourceReader> reading(const std::string& bytes) {
    auto in = std::make_unique<brant::SourceReader>();
    in->file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), in->file);
    brant::rewind_source(*in);
    return in;
}

// Every line getline delivers, up to its -1.
std::vector<Line> lines_of(brant::SourceReader& in) {
    std::vector<Line> lines;
    char line[brant::kLineSize];
    for (int guard = 0; guard < 100; ++guard) {
        int n = brant::getline(in, line);
        if (n < 0) break;
        lines.push_back({n, line, in.overlong});
    }
    return lines;
}

std::vector<Line> read_all(const std::string& bytes) {
    auto in = reading(bytes);
    std::vector<Line> lines = lines_of(*in);
    std::fclose(in->file);
    return lines;
}

Line plain(const std::string& s) { return {static_cast<int>(s.size()), s, false}; }

TEST(Getline, LineEndsAndLookAhead) {
    using V = std::vector<Line>;
    EXPECT_EQ(read_all(""), V{});
    EXPECT_EQ(read_all("\n"), V{});                                           // empty line before the end: not delivered
    EXPECT_EQ(read_all("a\nb\n"), (V{plain("a"), plain("b")}));
    EXPECT_EQ(read_all("a\nb"), (V{plain("a"), plain("b")}));                 // no final newline
    EXPECT_EQ(read_all("a\n\n"), V{plain("a")});                              // trailing empty line
    EXPECT_EQ(read_all("a\n\nb\n"), (V{plain("a"), plain(""), plain("b")}));  // inner empty line
    EXPECT_EQ(read_all("a;x:b\n"), (V{plain("a;x"), plain("b")}));           // a colon ends a line anywhere
    EXPECT_EQ(read_all("a:\n"), V{plain("a")});                               // colon, newline, end
    EXPECT_EQ(read_all("a:\nb"), (V{plain("a"), plain(""), plain("b")}));     // colon, newline: an empty line
    EXPECT_EQ(read_all("::"), V{plain("")});                                  // the second meets the end
    EXPECT_EQ(read_all("::a"), (V{plain(""), plain(""), plain("a")}));
    EXPECT_EQ(read_all("a\n\xff\n"), (V{plain("a"), plain("\xff")}));         // byte 255 is pushed back
}

TEST(Getline, DosSources) {
    using V = std::vector<Line>;
    EXPECT_EQ(read_all("a\r\nb\r\n"), (V{plain("a"), plain("b")}));
    EXPECT_EQ(read_all("a\r\n\r\n"), V{plain("a")});
    EXPECT_EQ(read_all("a\rb\n"), V{plain("a\rb")});      // a CR not before a LF stays
    EXPECT_EQ(read_all("a\r\x1a"), V{plain("a\r")});
    EXPECT_EQ(read_all("a\x1a b\n"), V{plain("a")});       // Ctrl-Z ends the source
    EXPECT_EQ(read_all("a\n\x1a\nb\n"), V{plain("a")});
    EXPECT_EQ(read_all("\x1a"), V{});
}

TEST(Getline, OverlongLines) {
    using V = std::vector<Line>;
    const std::string x254(254, 'x');
    const Line cut{254, x254, true};
    EXPECT_EQ(read_all(x254 + "\nb\n"), (V{plain(x254), plain("b")}));   // 255th character a newline
    EXPECT_EQ(read_all(x254 + ":b\n"), (V{plain(x254), plain("b")}));    // 255th character a colon
    EXPECT_EQ(read_all(x254), V{plain(x254)});                            // 255th read meets the end
    EXPECT_EQ(read_all(x254 + "\r\nb"), (V{plain(x254), plain("b")}));   // CR LF reads as one newline
    EXPECT_EQ(read_all(x254 + "y\nb\n"), (V{cut, plain("b")}));
    EXPECT_EQ(read_all(x254 + "y:z:w\nb\n"), (V{cut, plain("b")}));       // no colon in the rest counts
    EXPECT_EQ(read_all(x254 + "yy\n\nb"), (V{cut, plain(""), plain("b")}));  // only one newline is taken
    EXPECT_EQ(read_all(std::string(600, 'x')), V{cut});
    EXPECT_EQ(read_all(x254 + "y\x1a\nb\n"), V{cut});
}

// Which line of the file each line began on, and whether a colon ended it: a colon ends a line
// but not the file's line; the rest of an over-long line, colons and all, is no line at all.
TEST(Getline, ColonAndFileLine) {
    struct Seen {
        std::string text;
        bool colon;
        long file_line;
        bool operator==(const Seen& o) const = default;
    };
    const std::string x254(254, 'x');
    auto in = reading("a;x:b:c\nd\r\n\n" + x254 + "y:z\ne:\nf");
    std::vector<Seen> seen;
    char line[brant::kLineSize];
    for (int pass = 0; pass < 2; ++pass) {
        seen.clear();
        while (brant::getline(*in, line) >= 0) seen.push_back({line, in->colon, in->file_line});
        brant::rewind_source(*in);  // the second pass counts from 1 again
    }
    const std::vector<Seen> want = {{"a;x", true, 1}, {"b", true, 1}, {"c", false, 1}, {"d", false, 2},
                                    {"", false, 3},    {x254, false, 4}, {"e", true, 5},  {"", false, 5},
                                    {"f", false, 6}};
    ASSERT_EQ(seen.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(seen[i] == want[i]) << "line " << i + 1;
    std::fclose(in->file);
}

TEST(Getline, RewindStartsAgain) {
    auto in = reading("a:b\nc");
    std::vector<Line> first = lines_of(*in);
    brant::rewind_source(*in);
    EXPECT_EQ(lines_of(*in), first);
    EXPECT_EQ(first.size(), 3u);
    std::fclose(in->file);
}

}  // namespace

}  // namespace source_test

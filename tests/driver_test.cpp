// Tests of getline (line ends, the colon, the look-ahead, DOS sources and over-long lines) and of
// the runs that the driver refuses part way: a failed read, too many instructions.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assembler/driver.h"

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

// An assembler reading `bytes` as its source.
std::unique_ptr<brant::Assembler> reading(const std::string& bytes) {
    auto a = std::make_unique<brant::Assembler>();
    a->source = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), a->source);
    brant::rewind_source(*a);
    return a;
}

// Every line getline delivers, up to its -1.
std::vector<Line> lines_of(brant::Assembler& a) {
    std::vector<Line> lines;
    for (int guard = 0; guard < 100; ++guard) {
        int n = brant::getline(a);
        if (n < 0) break;
        lines.push_back({n, a.line, a.overlong});
    }
    return lines;
}

std::vector<Line> read_all(const std::string& bytes) {
    auto a = reading(bytes);
    std::vector<Line> lines = lines_of(*a);
    std::fclose(a->source);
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

TEST(Getline, RewindStartsAgain) {
    auto a = reading("a:b\nc");
    std::vector<Line> first = lines_of(*a);
    brant::rewind_source(*a);
    EXPECT_EQ(lines_of(*a), first);
    EXPECT_EQ(first.size(), 3u);
    std::fclose(a->source);
}

// A source whose reads fail with EIO from byte `fail_at` on, as a failing disk does.
struct FailingSource {
    std::string bytes;
    std::size_t fail_at;
    std::size_t pos = 0;
};

std::FILE* failing_stream(FailingSource& src) {
    cookie_io_functions_t io = {};
    io.read = [](void* c, char* buf, std::size_t size) -> ssize_t {
        auto* s = static_cast<FailingSource*>(c);
        if (s->pos >= s->fail_at) {
            errno = EIO;
            return -1;
        }
        std::size_t n = std::min(size, s->fail_at - s->pos);
        std::memcpy(buf, s->bytes.data() + s->pos, n);
        s->pos += n;
        return static_cast<ssize_t>(n);
    };
    io.seek = [](void* c, off64_t* offset, int whence) -> int {
        auto* s = static_cast<FailingSource*>(c);
        if (whence != SEEK_SET) return -1;
        s->pos = static_cast<std::size_t>(*offset);
        return 0;
    };
    return fopencookie(&src, "r", io);
}

// What a run over `source` printed, and how it stopped.
struct RunOutcome {
    std::string console;
    int read_error;
    bool too_many;
    long curline;
};

RunOutcome assemble_from(std::FILE* source) {
    auto a = std::make_unique<brant::Assembler>();
    a->ipfile = "T.RDC";
    a->source = source;
    char* out = nullptr;
    std::size_t out_size = 0;
    a->console = open_memstream(&out, &out_size);
    a->listing = std::tmpfile();
    brant::assemble(*a);
    std::fclose(a->console);
    std::fclose(a->listing);
    RunOutcome r{std::string(out, out_size), a->read_error, a->too_many, a->curline};
    std::free(out);
    return r;
}

std::string lines(const std::string& line, long n) {
    std::string s;
    for (long i = 0; i < n; ++i) s += line;
    return s;
}

TEST(Assemble, ReadErrorEndsTheRunWhereItIsMet) {
    // At the start, inside the first block, and after whole blocks of the read-ahead.
    for (std::size_t fail_at : {std::size_t{0}, std::size_t{3500}, std::size_t{3 << 16}}) {
        SCOPED_TRACE(fail_at);
        FailingSource src{lines("\tDAT\t1\n", 40000), fail_at};
        std::FILE* f = failing_stream(src);
        ASSERT_NE(f, nullptr);
        RunOutcome r = assemble_from(f);
        std::fclose(f);
        EXPECT_EQ(r.read_error, EIO);
        EXPECT_EQ(r.console, "Pass 1\n");  // no second pass, no end of run
        EXPECT_LE(r.curline, static_cast<long>(fail_at / 7 + 2));
    }
}

TEST(Assemble, MoreInstructionsThanLocationsAreRefused) {
    const struct { long instructions; bool refused; } cases[] = {{65535, false}, {65536, true}, {65537, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instructions);
        std::FILE* f = std::tmpfile();
        std::string text = lines("\tDAT\t1\n", c.instructions);
        std::fwrite(text.data(), 1, text.size(), f);
        RunOutcome r = assemble_from(f);
        std::fclose(f);
        EXPECT_EQ(r.too_many, c.refused);
        EXPECT_EQ(r.read_error, 0);
        if (c.refused) {
            EXPECT_EQ(r.console, "Pass 1\n");
            EXPECT_EQ(r.curline, 65537) << "the first pass stops after the line of the 65,536th";
        } else {
            EXPECT_NE(r.console.find("65535 lines assembled : 0 errors"), std::string::npos) << r.console;
        }
    }
}

}  // namespace

// Tests of the object image that a run leaves, and of the runs that the driver refuses part way:
// a failed read, too many instructions.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assembler/driver.h"

namespace driver_test {

namespace {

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
    a->diag.ipfile = "T.RDC";
    a->source.file = source;
    char* out = nullptr;
    std::size_t out_size = 0;
    a->diag.console = open_memstream(&out, &out_size);
    a->listing = std::tmpfile();
    brant::assemble(*a);
    std::fclose(a->diag.console);
    std::fclose(a->listing);
    RunOutcome r{std::string(out, out_size), a->source.read_error, a->ps.too_many, a->diag.curline};
    std::free(out);
    return r;
}

std::string lines(const std::string& line, long n) {
    std::string s;
    for (long i = 0; i < n; ++i) s += line;
    return s;
}

// The image holds what the counter counted: appended records, then zero records for the
// instructions that were counted but never stored, however the run went.
TEST(Assemble, ImageFollowsTheCounter) {
    using W = std::vector<uint16_t>;
    const std::string comment300 = ";" + std::string(300, 'x') + "\n";  // error 0 in each pass
    const struct {
        const char* why;
        std::string source;
        W words;
    } cases[] = {
        {"no code: the start word alone", "", W{0}},
        {"two records", "\tDAT\t1\nstart\tDAT\t2\n", W{1, 0x100, 0, 1, 0x100, 0, 2}},
        {"a record refused in the second pass: the later ones move up, zeros at the end",
         "\tDAT\t1\n\tDAT\tnowhere\n\tDAT\t3\n", W{0, 0x100, 0, 1, 0x100, 0, 3, 0, 0, 0}},
        {"cut off in the first pass: zeros for both counted instructions",
         "start\tDAT\t1\n\tDAT\t2\n" + lines(comment300, 16), W{0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        auto a = std::make_unique<brant::Assembler>();
        a->diag.ipfile = "T.RDC";
        a->source.file = std::tmpfile();
        std::fwrite(c.source.data(), 1, c.source.size(), a->source.file);
        a->diag.console = std::tmpfile();
        a->listing = std::tmpfile();
        brant::assemble(*a);
        for (std::FILE* f : {a->source.file, a->diag.console, a->listing}) std::fclose(f);
        ASSERT_LE(brant::object_words(*a), a->image.program.size());
        EXPECT_EQ(W(a->image.program.begin(), a->image.program.begin() + brant::object_words(*a)), c.words);
    }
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

}  // namespace driver_test

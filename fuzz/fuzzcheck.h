// Shared helpers of the fuzz targets: memory streams and a check that stops the run with a message.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzzcheck {

// Prints the failed property and aborts, which libFuzzer records as a finding.
[[noreturn]] inline void fail(const char* fmt, ...) {
    std::va_list ap;
    va_start(ap, fmt);
    std::fputs("property violated: ", stderr);
    std::vfprintf(stderr, fmt, ap);
    std::fputc('\n', stderr);
    va_end(ap);
    std::abort();
}

// Checks a property; on failure prints the message (printf style) and aborts.
#define FUZZ_CHECK(cond, ...)                         \
    do {                                              \
        if (!(cond)) ::fuzzcheck::fail(__VA_ARGS__);  \
    } while (0)

// A stream whose bytes are collected in memory.
class MemOut {
public:
    MemOut() : f_(open_memstream(&buf_, &size_)) {
        if (!f_) fail("open_memstream failed");
    }
    ~MemOut() {
        if (f_) std::fclose(f_);
        std::free(buf_);
    }
    MemOut(const MemOut&) = delete;
    MemOut& operator=(const MemOut&) = delete;
    std::FILE* file() const { return f_; }
    // Closes the stream and returns everything written to it.
    std::string take() {
        std::fclose(f_);
        f_ = nullptr;
        std::string s(buf_ ? buf_ : "", size_);
        return s;
    }

private:
    char* buf_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* f_;
};

// A read-only stream over a copy of the given bytes (an empty one reads as the end at once).
class MemIn {
public:
    MemIn(const uint8_t* data, std::size_t size) : bytes_(reinterpret_cast<const char*>(data), size) {
        bytes_.push_back('\0');  // fmemopen wants room even for no bytes
        f_ = size ? fmemopen(bytes_.data(), size, "r") : std::fopen("/dev/null", "r");
        if (!f_) fail("cannot open the input as a stream");
    }
    ~MemIn() { std::fclose(f_); }
    MemIn(const MemIn&) = delete;
    MemIn& operator=(const MemIn&) = delete;
    std::FILE* file() const { return f_; }

private:
    std::string bytes_;
    std::FILE* f_;
};

// Splits text at newlines; the piece after the last newline is returned in `rest`.
inline std::vector<std::string> split_lines(const std::string& text, std::string* rest) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    if (rest) *rest = text.substr(start);
    return lines;
}

inline std::string format(const char* fmt, ...) {
    char buf[512];
    std::va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return std::string(buf, n < 0 ? 0 : (n < int(sizeof buf) ? n : int(sizeof buf) - 1));
}

}  // namespace fuzzcheck

// BRANTM's line of progress on standard error.
#include "mars/front/progress.h"

#include <unistd.h>

#include <string>

namespace brant {

namespace {

// The least time between two drawings of the line, and before the first.
constexpr auto kRedrawInterval = std::chrono::milliseconds(250);
// Back to the line's start, and the rest of the line erased.
constexpr char kRedraw[] = "\r";
constexpr char kEraseToEnd[] = "\033[K";

// 1234567 as "1,234,567".
std::string thousands(uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Seconds as "m:ss", or "h:mm:ss" from an hour on.
std::string duration(uint64_t seconds) {
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%llu:%02u:%02u", static_cast<unsigned long long>(seconds / 3600),
                      static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%u:%02u", static_cast<unsigned>(seconds / 60), static_cast<unsigned>(seconds % 60));
    return text;
}

}  // namespace

bool progress_wanted() { return ::isatty(STDERR_FILENO) == 1; }

void draw_progress(ProgressLine& line, uint64_t done, uint64_t total) {
    const auto now = std::chrono::steady_clock::now();
    if (now - line.drawn_at < kRedrawInterval || done >= total) return;
    line.drawn_at = now;
    const double seconds = std::chrono::duration<double>(now - line.start).count();
    const double rate = static_cast<double>(done) / seconds;
    std::string text = kRedraw;
    text += "brantm: ";
    if (line.pair_rounds > 0)
        text += thousands(done / line.pair_rounds) + " of " + thousands(total / line.pair_rounds) + " pairs";
    else
        text += thousands(done) + " of " + thousands(total) + " rounds";
    text += ", " + thousands(static_cast<uint64_t>(rate)) + " rounds/s";
    if (done > 0) text += ", " + duration(static_cast<uint64_t>(static_cast<double>(total - done) / rate)) + " left";
    text += kEraseToEnd;
    std::fwrite(text.data(), 1, text.size(), line.out);
    line.shown = true;
}

void clear_progress(ProgressLine& line) {
    if (!line.shown) return;
    std::fputs(kRedraw, line.out);
    std::fputs(kEraseToEnd, line.out);
    line.shown = false;
}

}  // namespace brant

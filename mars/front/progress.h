// The line of progress BRANTM draws on standard error while rounds run, when that is a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace brant {

// One run's line of progress: what it counts, and when it was last drawn.
struct ProgressLine {
    std::FILE* out = stderr;
    uint32_t pair_rounds = 0;  // the rounds of each pair of a round robin, counted as pairs; 0 for one battle
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point drawn_at = start;
    bool shown = false;
};

// Whether a line of progress may be drawn: standard error is a terminal.
bool progress_wanted();

// Draws the line for `done` rounds of `total` (a RunHooks::progress): rounds or pairs done, the
// rate and the time left, over the line drawn before. It draws at most a few times a second, and
// not in a run's first moments, so that a short run draws nothing.
void draw_progress(ProgressLine& line, uint64_t done, uint64_t total);

// Clears the line when one was drawn, leaving the cursor where the line began.
void clear_progress(ProgressLine& line);

}  // namespace brant

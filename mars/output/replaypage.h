// The replay page: a recorded round as one self-contained HTML file that a browser plays back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mars/output/recorder.h"

namespace brant {

// Writes the page for the round that `r` recorded, round number `round` (from 1), of the
// programs `names`: the page template (mars/output/replay.html) with the round's data filled in.
// The page shows `round_line`, the round's line as --rounds writes it, without its newline, and
// when `chosen` is not empty, why this round was chosen ("the first round that imp lost").
// Returns false when a write failed.
bool write_replay_page(std::FILE* out, const Recorder& r, const std::vector<std::string>& names, uint32_t round,
                       const std::string& round_line, const std::string& chosen = "");

// The steps of a round in the page's binary form (described in replaypage.cpp).
std::string encode_steps(const Recorder& r);

// `bytes` in base64, with padding and no line breaks.
std::string base64(const std::string& bytes);

// `text` as a JSON string, quotes included, safe inside an HTML script element: every
// character that is not printable ASCII, and < > &, is escaped; bytes that are not UTF-8 become
// U+FFFD.
std::string json_string(const std::string& text);

}  // namespace brant

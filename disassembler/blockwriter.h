// Text handed to an output stream in blocks of 64 KiB: few writes, and memory that stays the same
// however long the text.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace brant {

// Text is collected here and handed to the stream once about this much is waiting.
constexpr std::size_t kBlock = 1 << 16;

struct BlockWriter {
    std::FILE* out = nullptr;
    std::string text;  // collected, not yet handed to `out`
};

inline BlockWriter block_writer(std::FILE* out) {
    BlockWriter w;
    w.out = out;
    w.text.reserve(kBlock + 256);
    return w;
}

// Hands what is waiting to the stream. False when the write failed.
inline bool flush_block(BlockWriter& w) {
    bool ok = w.text.empty() || std::fwrite(w.text.data(), 1, w.text.size(), w.out) == w.text.size();
    w.text.clear();
    return ok;
}

// Hands the text to the stream once a block is full. False when the write failed: once output is
// lost there is no point in going on.
inline bool spill(BlockWriter& w) { return w.text.size() < kBlock || flush_block(w); }

}  // namespace brant

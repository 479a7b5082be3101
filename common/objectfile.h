// The object file: little-endian 16-bit words, a start word, then three-word instruction records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/opcodes.h"

namespace brant {

// Bytes of one word in the file, and so of the start word that opens it.
constexpr std::size_t kWordBytes = 2;

// Word 0 of a record: opcode in bits 0..7, B mode in bits 8..11, A mode in bits 12..15.
constexpr uint16_t pack_word0(int opcode, int amode, int bmode) {
    return static_cast<uint16_t>(opcode + amode * 4096 + bmode * 256);
}

// Combines two bytes read from the file, low first; a byte that was not there is -1 (EOF),
// and the sum is taken in 16 bits, as a reader of a file cut short sees it.
constexpr uint16_t combine_word(int low, int high) {
    return static_cast<uint16_t>(low + high * 256);
}

// An opcode byte as a reader shows it: 0..9, or kUnknownOpcode (10) for anything else.
constexpr int clamp_opcode(int byte) { return (byte >= 0 && byte < kInstructionCount) ? byte : kUnknownOpcode; }

// A mode field as a reader shows it: 0..3, or 4 for anything else (a missing byte included).
constexpr int clamp_mode(int field) { return (field >= 0 && field < kModeCount) ? field : kModeCount; }

// Reads one word, low byte first, as combine_word takes it: a byte missing at the end of the
// file counts as -1, so a word cut after its low byte has FF in its high byte and a word with
// both bytes missing is FEFF.
uint16_t readword(std::FILE* in);

// Writes `count` words to `out`, each low byte first whatever the host's byte order.
// Returns true when every byte was handed to the stream.
bool write_words(std::FILE* out, const uint16_t* words, std::size_t count);

}  // namespace brant

// The object file: little-endian 16-bit words, a start word, then three-word instruction records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "opcodes.h"  // relative, so that the library's installed copy finds its own

namespace brant {

// Bytes of one word in the file, and so of the start word that opens it.
constexpr std::size_t kWordBytes = 2;

// One record as it stands in the file, before any clamping. In the file it is three words:
// word 0 holds the opcode in its low byte and the modes in its high byte (A mode in bits
// 12..15, B mode in bits 8..11), then the A value and the B value.
struct Record {
    uint8_t opcode = 0;  // the opcode byte
    uint8_t modes = 0;   // A mode in the high four bits, B mode in the low four
    uint16_t a = 0;      // A value word
    uint16_t b = 0;      // B value word
};

// Words and bytes of one record in the file.
constexpr std::size_t kRecordWords = 3;
constexpr std::size_t kRecordBytes = kRecordWords * kWordBytes;

// The modes byte of a record, and its two fields.
constexpr uint8_t pack_modes(int amode, int bmode) { return static_cast<uint8_t>(amode * 16 + bmode); }
constexpr int record_amode(const Record& r) { return r.modes >> 4; }
constexpr int record_bmode(const Record& r) { return r.modes & 15; }

// The record of an instruction with its modes and values.
constexpr Record make_record(int opcode, int amode, int bmode, uint16_t a, uint16_t b) {
    return Record{static_cast<uint8_t>(opcode), pack_modes(amode, bmode), a, b};
}

// Combines two bytes, low first, into a word; the sum is taken in 16 bits, so a byte given as -1
// (one a reader did not find) borrows from the other.
constexpr uint16_t combine_word(int low, int high) { return static_cast<uint16_t>(low + high * 256); }

// The three words of a record, as write_words puts them in the file.
constexpr std::array<uint16_t, kRecordWords> record_words(const Record& r) {
    return {combine_word(r.opcode, r.modes), r.a, r.b};
}

// The record stored in the kRecordBytes bytes at `p`.
constexpr Record record_from_bytes(const unsigned char* p) {
    return Record{p[0], p[1], combine_word(p[2], p[3]), combine_word(p[4], p[5])};
}

// An opcode byte as a reader shows it: 0..9, or kUnknownOpcode (10) for anything else.
constexpr int clamp_opcode(int byte) { return (byte >= 0 && byte < kInstructionCount) ? byte : kUnknownOpcode; }

// A mode field as a reader shows it: 0..3, or 4 for anything else (a missing byte included).
constexpr int clamp_mode(int field) { return (field >= 0 && field < kModeCount) ? field : kModeCount; }

// Appends a word, low byte first, and a record, as the file holds them.
void append_word(std::string& bytes, uint16_t word);
void append_record(std::string& bytes, const Record& r);

// Writes `count` words to `out`, each low byte first whatever the host's byte order.
// Returns true when every byte was handed to the stream.
bool write_words(std::FILE* out, const uint16_t* words, std::size_t count);

// Reads an object file in order, from bytes in memory or from a stream: the start word, then
// one record after another. A stream is read through its own buffer, so memory stays the same
// whatever the size of the file. A file may end inside the start word or inside a record; the
// bytes that were there are kept as the tail, and each program applies its own rule to them.
struct ObjectReader {
    std::string_view bytes;   // the object in memory, when `in` is null
    std::size_t at = 0;       // bytes of `bytes` taken so far
    std::FILE* in = nullptr;  // the stream, when the object is read from one
    unsigned char tail[kRecordBytes] = {};  // the bytes of the start word or record cut short
    std::size_t tail_size = 0;              // how many: 0 when the file ended where the last read stopped
};

ObjectReader object_reader(std::string_view bytes);
ObjectReader object_reader(std::FILE* in);

namespace detail {

// Takes the next N bytes into `out`; when fewer are left, keeps them as the tail instead. A
// stream is read a byte at a time from its own buffer. Inline, as it runs for every record.
template <std::size_t N>
inline bool take_whole(ObjectReader& r, unsigned char (&out)[N]) {
    if (r.in) {
#pragma GCC unroll 6
        for (std::size_t i = 0; i < N; ++i) {
            const int c = getc_unlocked(r.in);
            if (c == EOF) [[unlikely]] {
                std::memcpy(r.tail, out, i);
                r.tail_size = i;
                return false;
            }
            out[i] = static_cast<unsigned char>(c);
        }
        return true;
    }
    const std::size_t left = r.bytes.size() - r.at;
    const std::size_t got = left < N ? left : N;
    std::memcpy(got == N ? out : r.tail, r.bytes.data() + r.at, got);
    r.at += got;
    if (got == N) return true;
    r.tail_size = got;
    return false;
}

}  // namespace detail

// Reads the start word. False when the file ends before it: `tail` then holds the 0 or 1 byte
// that was there.
inline bool read_start(ObjectReader& r, uint16_t& start) {
    unsigned char w[kWordBytes];
    if (!detail::take_whole(r, w)) return false;
    start = combine_word(w[0], w[1]);
    return true;
}

// Reads the next record. False at the end of the file: `tail` then holds the bytes of a record
// cut short, if any (1 to 5).
inline bool read_record(ObjectReader& r, Record& out) {
    unsigned char b[kRecordBytes];
    if (!detail::take_whole(r, b)) return false;
    out = record_from_bytes(b);
    return true;
}

// The error number of a failed read of the stream, or 0 (always 0 for bytes in memory). errno
// is taken as the read left it, so a caller clears it before reading.
int read_error(const ObjectReader& r);

}  // namespace brant

// Reading and writing object words and records in the file's byte order.
#include "common/objectfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace brant {

namespace {

// Takes up to `n` bytes into `out`; returns how many there were.
std::size_t take(ObjectReader& r, unsigned char* out, std::size_t n) {
    if (!r.in) {
        std::size_t got = std::min(n, r.bytes.size() - r.at);
        std::memcpy(out, r.bytes.data() + r.at, got);
        r.at += got;
        return got;
    }
    std::size_t got = 0;
    for (int c; got < n && (c = getc_unlocked(r.in)) != EOF;) out[got++] = static_cast<unsigned char>(c);
    return got;
}

// Takes exactly `n` bytes into `out`; when fewer are left, keeps them as the tail instead.
bool take_whole(ObjectReader& r, unsigned char* out, std::size_t n) {
    std::size_t got = take(r, out, n);
    if (got == n) return true;
    std::memcpy(r.tail, out, got);
    r.tail_size = got;
    return false;
}

}  // namespace

void append_word(std::string& bytes, uint16_t word) {
    bytes.push_back(static_cast<char>(word & 0xFF));
    bytes.push_back(static_cast<char>(word >> 8));
}

void append_record(std::string& bytes, const Record& r) {
    for (uint16_t word : record_words(r)) append_word(bytes, word);
}

bool write_words(std::FILE* out, const uint16_t* words, std::size_t count) {
    std::vector<unsigned char> bytes(count * kWordBytes);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[2 * i] = static_cast<unsigned char>(words[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<unsigned char>(words[i] >> 8);
    }
    return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

ObjectReader object_reader(std::string_view bytes) {
    ObjectReader r;
    r.bytes = bytes;
    return r;
}

ObjectReader object_reader(std::FILE* in) {
    ObjectReader r;
    r.in = in;
    return r;
}

bool read_start(ObjectReader& r, uint16_t& start) {
    unsigned char w[kWordBytes];
    if (!take_whole(r, w, kWordBytes)) return false;
    start = combine_word(w[0], w[1]);
    return true;
}

bool read_record(ObjectReader& r, Record& out) {
    unsigned char b[kRecordBytes];
    if (!take_whole(r, b, kRecordBytes)) return false;
    out = record_from_bytes(b);
    return true;
}

int read_error(const ObjectReader& r) { return r.in && std::ferror(r.in) ? (errno ? errno : EIO) : 0; }

}  // namespace brant

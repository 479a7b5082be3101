// Reading and writing object words and records in the file's byte order.
#include "common/objectfile.h"

#include <cerrno>
#include <vector>

namespace brant {

// 0x1234 is appended as the bytes 34 12.
void append_word(std::string& bytes, uint16_t word) {
    bytes.push_back(static_cast<char>(word & 0xFF));
    bytes.push_back(static_cast<char>(word >> 8));
}

void append_record(std::string& bytes, const Record& r) {
    for (uint16_t word : record_words(r)) append_word(bytes, word);
}

// All bytes go out in one fwrite. A count of 0 writes nothing and returns true. The stream may
// still buffer the data, so a disk error can show only when it is flushed or closed.
bool write_words(std::FILE* out, const uint16_t* words, std::size_t count) {
    std::vector<unsigned char> bytes(count * kWordBytes);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[2 * i] = static_cast<unsigned char>(words[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<unsigned char>(words[i] >> 8);
    }
    return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

// The reader keeps a view, not a copy: the bytes must outlive it.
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

// EIO stands in when the stream's error flag is set but errno is 0, so a failed read is not taken
// for a plain end of file.
int read_error(const ObjectReader& r) { return r.in && std::ferror(r.in) ? (errno ? errno : EIO) : 0; }

}  // namespace brant

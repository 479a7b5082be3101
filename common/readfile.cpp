// Reading a whole file into memory.
#include "common/readfile.h"

namespace brant {

bool read_file(std::FILE* in, std::string& bytes, std::size_t limit) {
    char block[1 << 16];
    std::size_t got;
    while (bytes.size() < limit && (got = std::fread(block, 1, sizeof block, in)) > 0) bytes.append(block, got);
    return !std::ferror(in);
}

}  // namespace brant

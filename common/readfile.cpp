// Reading a whole file into memory, and the bounds on reading a program file.
#include "common/readfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/filelookup.h"

namespace brant {

namespace {

// What a file that is not a regular one is, in a message.
const char* kind_of_file(mode_t mode) {
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file of data";
}

}  // namespace

bool read_file(std::FILE* in, std::string& bytes, std::size_t limit) {
    char block[1 << 16];
    std::size_t got;
    while (bytes.size() < limit && (got = std::fread(block, 1, sizeof block, in)) > 0) bytes.append(block, got);
    return !std::ferror(in);
}

std::FILE* open_program_input(const std::string& path, std::string& why) {
    // Without O_NONBLOCK, opening a named pipe waits for a writer, perhaps for ever. What the name
    // designates is asked of the descriptor itself, so that the file looked at is the one read.
    const int fd = ::open(resolve_path(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return nullptr;
    }
    struct stat st;
    int err = 0;
    if (::fstat(fd, &st) != 0) {
        err = errno;
        why = std::strerror(err);
    } else if (S_ISDIR(st.st_mode)) {
        err = EISDIR;
        why = std::strerror(err);
    } else if (!S_ISREG(st.st_mode)) {
        err = EINVAL;
        why = std::string("not a regular file (") + kind_of_file(st.st_mode) + ")";
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) err = errno;
        std::FILE* in = err ? nullptr : ::fdopen(fd, "rb");
        if (in) return in;
        if (!err) err = errno;
        why = std::strerror(err);
    }
    ::close(fd);
    errno = err;
    return nullptr;
}

bool read_program_input(std::FILE* in, std::string& bytes, std::string& why) {
    errno = 0;
    // One byte past the limit is enough to tell that a file is too large.
    if (!read_file(in, bytes, kProgramFileLimit + 1)) {
        why = std::string("cannot be read: ") + std::strerror(errno ? errno : EIO);
        return false;
    }
    if (bytes.size() > kProgramFileLimit) {
        bytes.clear();
        bytes.shrink_to_fit();
        why = "larger than " + std::to_string(kProgramFileMiB) + " MiB";
        return false;
    }
    return true;
}

}  // namespace brant

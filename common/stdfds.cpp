// Filling closed standard descriptors with /dev/null.
#include "common/stdfds.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace brant {

bool hold_standard_descriptors(unsigned* filled) {
    if (filled) *filled = 0;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open() takes the lowest free descriptor, which is this one.
        int got = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (got != fd) {
            if (got >= 0) ::close(got);
            return false;
        }
        if (filled) *filled |= descriptor_bit(fd);
    }
    return true;
}

}  // namespace brant

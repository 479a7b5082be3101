// Writing outputs under a temporary name and renaming them into place; removing them on a signal.
#include "common/outputfile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace brant {

namespace {

// Links followed before a path is taken as a loop, as the system itself counts them.
constexpr int kMaxLinks = 40;

// The new files that a signal handler must remove. A handler receives no arguments, so these
// are the one piece of state kept outside any run; they are only changed with the signals held.
constexpr int kSlots = 4;
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
char temp_paths[kSlots][PATH_MAX];
volatile std::sig_atomic_t slot_used[kSlots];
bool handlers_installed = false;

extern "C" void remove_and_end(int sig) {
    for (int i = 0; i < kSlots; ++i) {
        if (slot_used[i]) ::unlink(temp_paths[i]);
    }
    // End as the signal would have ended the program: it is delivered again once this returns.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Holds the cleanup signals for the life of the object.
class SignalHold {
public:
    SignalHold() {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : kCleanupSignals) sigaddset(&set, sig);
        ::sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalHold() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;

private:
    sigset_t old_;
};

// Installs the handler for every cleanup signal that is not ignored (a program started in the
// background or under nohup keeps ignoring what it was told to), and ignores SIGXFSZ.
void install_handlers() {
    if (handlers_installed) return;
    handlers_installed = true;
    for (int sig : kCleanupSignals) {
        struct sigaction old;
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction sa = {};
        sa.sa_handler = remove_and_end;
        sigemptyset(&sa.sa_mask);
        for (int other : kCleanupSignals) sigaddset(&sa.sa_mask, other);
        ::sigaction(sig, &sa, nullptr);
    }
    ::signal(SIGXFSZ, SIG_IGN);
}

// Takes a free slot for `path`; -1 when all are taken or the path does not fit.
int take_slot(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (!slot_used[i]) {
            std::memcpy(temp_paths[i], path.c_str(), path.size() + 1);
            slot_used[i] = 1;
            return i;
        }
    }
    return -1;
}

void free_slot(OutputFile& f) {
    if (f.slot >= 0) slot_used[f.slot] = 0;
    f.slot = -1;
}

std::string directory_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path that `path` comes to after every symbolic link on its last component is followed;
// the end of the chain need not exist. 0 or an error number.
int follow_links(std::string& path) {
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
        char buf[PATH_MAX];
        ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
        if (n < 0) return errno;
        if (n == sizeof buf) return ENAMETOOLONG;
        std::string link(buf, static_cast<std::size_t>(n));
        if (link[0] != '/' && path.find('/') != std::string::npos) link = directory_of(path) + "/" + link;
        path = link;
    }
    return ELOOP;
}

// Creates a file of a name that no one else uses in `dir`. The descriptor, or -1 with errno set.
int create_new(const std::string& dir, const std::string& base, std::string& made) {
    for (unsigned n = 0; n < 1000; ++n) {
        made = dir + "/." + base + "-" + std::to_string(::getpid()) + "-" + std::to_string(n);
        int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The stream's writes, keeping the error number of the first that fails: stdio itself only
// keeps an error flag.
ssize_t write_through(void* cookie, const char* buf, std::size_t size) {
    auto* f = static_cast<OutputFile*>(cookie);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(f->fd, buf + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (f->write_error == 0) f->write_error = errno;
            return done > 0 ? static_cast<ssize_t>(done) : -1;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(size);
}

int close_through(void* cookie) {
    auto* f = static_cast<OutputFile*>(cookie);
    int r = ::close(f->fd);
    if (r != 0 && f->write_error == 0) f->write_error = errno;
    f->fd = -1;
    return r;
}

}  // namespace

OutputFile::~OutputFile() {
    if (stream || !temp.empty()) discard_output(*this);
}

std::string open_output(OutputFile& f, const std::string& path, const char* mode) {
    if (f.stream || !f.temp.empty()) discard_output(f);  // left from an earlier open of the same object
    f.fd = -1;
    f.write_error = 0;
    f.target = path;
    if (int err = follow_links(f.target)) return std::strerror(err);
    struct stat old;
    bool exists = ::stat(f.target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return std::strerror(errno);
    if (exists) {
        if (S_ISDIR(old.st_mode)) return std::strerror(EISDIR);
        if (!S_ISREG(old.st_mode)) return "not a regular file";
        if (::faccessat(AT_FDCWD, f.target.c_str(), W_OK, AT_EACCESS) != 0) return std::strerror(errno);
        // In a sticky directory (such as /tmp) only the owners of the file or of the directory
        // may rename over it: found now rather than after the whole run.
        struct stat dir;
        uid_t me = ::geteuid();
        if (::stat(directory_of(f.target).c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) && me != 0 &&
            old.st_uid != me && dir.st_uid != me)
            return std::strerror(EPERM);
    }

    SignalHold hold;
    install_handlers();
    std::string made;
    int fd = create_new(directory_of(f.target), base_of(f.target), made);
    if (fd < 0) return std::strerror(errno);
    f.temp = made;
    f.slot = take_slot(made);
    if (f.slot < 0) {
        ::close(fd);
        discard_output(f);
        return std::strerror(ENAMETOOLONG);
    }
    if (exists) {
        // The old file's permissions always; its owner and group where the system allows it.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) errno = 0;
        ::fchmod(fd, old.st_mode & 07777);
    }
    f.fd = fd;
    cookie_io_functions_t io = {};
    io.write = write_through;
    io.close = close_through;
    f.stream = ::fopencookie(&f, mode, io);
    if (!f.stream) {
        int err = errno;
        ::close(fd);
        f.fd = -1;
        discard_output(f);
        return std::strerror(err);
    }
    return "";
}

std::string close_output(OutputFile& f) {
    if (!f.stream) return "";
    bool failed = std::fflush(f.stream) != 0 || std::ferror(f.stream);
    failed = std::fclose(f.stream) != 0 || failed;
    f.stream = nullptr;
    if (f.write_error != 0) return std::strerror(f.write_error);
    return failed ? std::strerror(EIO) : "";
}

void discard_output(OutputFile& f) {
    SignalHold hold;
    if (f.stream) std::fclose(f.stream);
    f.stream = nullptr;
    if (!f.temp.empty()) ::unlink(f.temp.c_str());
    f.temp.clear();
    free_slot(f);
}

bool same_output(const OutputFile& a, const OutputFile& b) {
    struct stat sa, sb;
    if (::stat(a.target.c_str(), &sa) == 0 && ::stat(b.target.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // Not both there yet: the same name in the same directory.
    if (base_of(a.target) != base_of(b.target)) return false;
    return ::stat(directory_of(a.target).c_str(), &sa) == 0 && ::stat(directory_of(b.target).c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string commit_outputs(OutputFile* const files[], std::size_t count, std::size_t& failed) {
    SignalHold hold;
    int dir = count ? ::open(directory_of(files[0]->target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (dir >= 0) ::flock(dir, LOCK_EX);  // released when closed
    std::string reason;
    for (std::size_t i = 0; i < count; ++i) {
        OutputFile& f = *files[i];
        if (reason.empty() && ::rename(f.temp.c_str(), f.target.c_str()) != 0) {
            reason = std::strerror(errno);
            failed = i;
        }
        if (reason.empty()) {
            f.temp.clear();
            free_slot(f);
        } else {
            discard_output(f);
        }
    }
    if (dir >= 0) ::close(dir);
    return reason;
}

}  // namespace brant

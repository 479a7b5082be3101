// Running programs in temporary directories and reading what they wrote.
#include "testutil.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace testutil {

namespace {

// Works depth first, since rmdir takes only an empty directory. lstat looks at a link itself, so a
// symbolic link is unlinked and what it points to stays untouched. A path that doesn't exist is
// left without complaint.
void remove_tree(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return;
    // Owner permissions are restored before listing, so a directory that a test made unreadable or
    // read-only can still be emptied.
    if (S_ISDIR(st.st_mode)) {
        ::chmod(path.c_str(), 0700);
        if (DIR* d = ::opendir(path.c_str())) {
            while (struct dirent* e = ::readdir(d)) {
                std::string name = e->d_name;
                // Following "." or ".." would recurse without end or climb out of the tree.
                if (name != "." && name != "..") remove_tree(path + "/" + name);
            }
            ::closedir(d);
        }
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

// Reads until end of file, which a pipe reports only once every copy of its write end is closed;
// run() therefore closes the parent's copies before calling this.
std::string drain(int fd) {
    std::string s;
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
    return s;
}

}  // namespace

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp overwrites the six X's in place, so it needs the
    // string's own writable buffer, and path_ is taken afterwards.
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/brant-test-XXXXXX";
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() { remove_tree(path_); }

RunResult run(const std::string& exe, const std::vector<std::string>& args, const std::string& dir,
              const std::string& stdout_path, int as_user) {
    RunOptions options;
    options.stdout_path = stdout_path;
    options.as_user = as_user;
    return run(exe, args, dir, options);
}

RunResult run(const std::string& exe, const std::vector<std::string>& args, const std::string& dir,
              const RunOptions& options) {
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = ::fork();
    // The child leaves this branch only through execv or _exit, so it never returns into the test.
    // _exit also skips the exit handlers and stdio buffers inherited from the test process.
    if (pid == 0) {
        if (options.as_user != -1) {
            uid_t id = static_cast<uid_t>(options.as_user);
            // The user id goes last: once it is given up, the process may no longer change its
            // groups.
            if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0) {
                ::dup2(err[1], 2);
                std::fprintf(stderr, "cannot become user %d\n", options.as_user);
                ::_exit(126);
            }
        }
        // This follows the change of user, so the new user needs access to the directory. A
        // relative `exe` or `stdout_path` is resolved from here.
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        // The program starts with the default actions of the signals a test sends, even where the
        // tests' runner ignores them.
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        int devnull = ::open("/dev/null", O_RDONLY);
        ::dup2(devnull, 0);
        ::close(devnull);
        if (options.stdout_path.empty()) {
            ::dup2(out[1], 1);
        } else {
            int fd = ::open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
            ::close(fd);
        }
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(out[1]);
        ::close(err[0]);
        ::close(err[1]);
        // Closed only after the redirections above, which would otherwise open these descriptors
        // again.
        for (int fd : options.closed) ::close(fd);
        // Soft and hard limits are set alike, so an unprivileged program cannot raise them again.
        if (options.file_size_limit >= 0) {
            rlimit lim = {static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
            ::setrlimit(RLIMIT_FSIZE, &lim);
        }
        if (options.address_space_limit >= 0) {
            rlimit lim = {static_cast<rlim_t>(options.address_space_limit),
                          static_cast<rlim_t>(options.address_space_limit)};
            ::setrlimit(RLIMIT_AS, &lim);
        }
        if (options.descriptor_limit >= 0) {
            // The limit counts from the three standard descriptors: none of the test's reach the program.
            for (int fd = 3; fd < 1024; ++fd) ::close(fd);
            rlimit lim = {static_cast<rlim_t>(options.descriptor_limit), static_cast<rlim_t>(options.descriptor_limit)};
            ::setrlimit(RLIMIT_NOFILE, &lim);
        }
        // execv wants a null-terminated array of pointers, with the program's own path as argument
        // 0. The pointers borrow from `exe` and `args`, which outlive the call.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(exe.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // Nothing drains the pipes yet, so a program that fills one blocks until this callback
    // returns.
    if (options.meanwhile) options.meanwhile(pid);
    RunResult r;
    // Both pipes are drained at once. Reading one to its end first could hang: the program would
    // block on the full other pipe and never close the first.
    std::thread t([&] { r.err = drain(err[0]); });
    r.out = drain(out[0]);
    t.join();
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An exit code of 3 gives 3; death by SIGTERM, signal 15, gives 128 + 15 = 143.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::map<std::string, std::string> files_in(const std::string& dir) {
    std::map<std::string, std::string> files;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (struct dirent* e = ::readdir(d)) {
            std::string path = dir + "/" + e->d_name;
            struct stat st;
            // lstat keeps symbolic links out, even those that point to regular files.
            if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) files[e->d_name] = read_file(path);
        }
        ::closedir(d);
    }
    return files;
}

std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s.push_back(static_cast<char>(b));
    return s;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    // "a\n\nb" gives "a", "" and "b"; "a\n" gives just "a", because pos then equals the size; an
    // empty text gives no lines.
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

// Independent of the locale: bytes above 127 pass through unchanged.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string branta() { return BRANTA_EXE; }
std::string brantd() { return BRANTD_EXE; }
std::string brantm() { return BRANTM_EXE; }
std::string tests_dir() { return TESTS_DIR; }
std::string source_dir() { return SOURCE_DIR; }

std::string shared_dir() { return SHARED_DIR; }
std::string corpus_dir() { return shared_dir() + "/corpus"; }

std::vector<std::string> corpus_programs() {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(corpus_dir().c_str())) {
        while (struct dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            // A file named just ".rdc" is passed over, and the ending must be in lower case.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".rdc") == 0) names.push_back(name);
        }
        ::closedir(d);
    }
    // readdir promises no order, so sorting keeps the list the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testutil

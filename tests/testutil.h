// Helpers for tests that run the built programs in a fresh temporary directory.
#pragma once

#include <sys/types.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace testutil {

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

struct RunResult {
    std::string out;  // standard output
    std::string err;  // standard error
    int status = -1;  // exit status, or 128 + signal
};

// Runs `exe` with `args` in directory `dir`, with no standard input. When `stdout_path` is
// given, standard output goes to that file instead of being captured. When `as_user` is not -1,
// the program runs under that user and group id; status 126 with a message on standard error
// when the privileges cannot be dropped, 127 when the program cannot be started. SIGINT and
// SIGTERM have their default actions in the program, whatever they have in the test.
RunResult run(const std::string& exe, const std::vector<std::string>& args, const std::string& dir,
              const std::string& stdout_path = "", int as_user = -1);

// The surroundings of a run beyond those of run() above.
struct RunOptions {
    std::string stdout_path;      // as for run()
    int as_user = -1;             // as for run()
    std::vector<int> closed;      // standard descriptors (0..2) left closed; a closed 1 or 2 captures nothing
    long file_size_limit = -1;    // RLIMIT_FSIZE in bytes, or -1
    long descriptor_limit = -1;   // RLIMIT_NOFILE, or -1; with a limit, only 0..2 are passed on
    long address_space_limit = -1;  // RLIMIT_AS in bytes, or -1: allocations and threads past it fail
    std::function<void(pid_t)> meanwhile;  // called while the program runs, before its output is read
};

RunResult run(const std::string& exe, const std::vector<std::string>& args, const std::string& dir,
              const RunOptions& options);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// Every regular file directly in `dir`, by name, with its bytes.
std::map<std::string, std::string> files_in(const std::string& dir);

// The bytes given as numbers 0..255.
std::string bytes(std::initializer_list<int> list);

// The lines of a text, without their newlines; a last line without one is kept.
std::vector<std::string> lines_of(const std::string& text);

// The text with the letters a..z turned to A..Z.
std::string upper(std::string s);

// Paths of the built programs and of the folders the tests read.
std::string branta();
std::string brantd();
std::string brantm();
std::string tests_dir();    // tests/ of the source tree
std::string source_dir();   // the project's root
std::string shared_dir();   // the shared material beside the project (BRANT_SHARED_DIR)
std::string corpus_dir();   // the shared corpus of real programs beside the project

// The file names of the corpus's sources (NAME.rdc), sorted; none when the corpus is absent.
std::vector<std::string> corpus_programs();

}  // namespace testutil

// Tests of outputs replaced whole or not at all: what is refused, what a commit and a discard
// leave, failed writes, and a signal part way.
#include "common/outputfile.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "testutil.h"

namespace outputfile_test {

using namespace testutil;

namespace {

// Opens, writes and closes, but does not commit: on success the new contents wait for the caller
// to commit or discard them. The result of fwrite is not looked at because a failed write comes
// back as the reason from close_output. An empty string means success.
std::string write_output(brant::OutputFile& f, const std::string& path, const std::string& text) {
    std::string why = brant::open_output(f, path, "wb");
    if (!why.empty()) return why;
    std::fwrite(text.data(), 1, text.size(), f.stream);
    return brant::close_output(f);
}

// Commits a single output through the call that takes several. The index it can report is not
// used; callers look at the reason alone.
std::string commit(brant::OutputFile& f) {
    brant::OutputFile* const files[] = {&f};
    std::size_t failed = 99;
    return brant::commit_outputs(files, 1, failed);
}

// A refusal must come at the opening, before anything is written, and leave no stream and no new
// file.
TEST(OutputFile, RefusesWhatCannotBeReplaced) {
    TempDir d;
    ::mkdir(d.file("dir").c_str(), 0755);
    ::mkfifo(d.file("fifo").c_str(), 0644);
    ::symlink("loop", d.file("loop").c_str());
    ::symlink("/dev/null", d.file("device").c_str());
    // "device" is a link to /dev/null, so the check has to look at what a link leads to; "loop" is
    // a link to itself, and "none/x" lies in a directory that does not exist.
    const struct { const char* name; const char* reason; } cases[] = {
        {"dir", "Is a directory"},
        {"fifo", "not a regular file"},
        {"device", "not a regular file"},
        {"loop", "Too many levels of symbolic links"},
        {"none/x", "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        brant::OutputFile f;
        EXPECT_EQ(brant::open_output(f, d.file(c.name), "wb"), c.reason);
        EXPECT_EQ(f.stream, nullptr);
    }
    // The directory still holds dir, the fifo and two links, so a count of 0 relies on files_in
    // leaving these out.
    EXPECT_EQ(files_in(d.path()).size(), 0u) << "no new file is left behind";
}

// The old file must stay readable and unchanged until the commit, whichever way an output ends.
TEST(OutputFile, CommitReplacesWholeDiscardLeavesTheOld) {
    TempDir d;
    write_file(d.file("out"), "old contents");
    ::chmod(d.file("out").c_str(), 0640);

    brant::OutputFile f;
    ASSERT_EQ(write_output(f, d.file("out"), "new"), "");
    EXPECT_EQ(read_file(d.file("out")), "old contents") << "not before the commit";
    // Two files: the old one and the new one waiting in the same directory.
    EXPECT_EQ(files_in(d.path()).size(), 2u);
    brant::discard_output(f);
    EXPECT_EQ(files_in(d.path()), (std::map<std::string, std::string>{{"out", "old contents"}}));

    {
        brant::OutputFile left;  // neither committed nor discarded: its end discards it
        ASSERT_EQ(write_output(left, d.file("out"), "new"), "");
        EXPECT_EQ(files_in(d.path()).size(), 2u);
    }
    EXPECT_EQ(files_in(d.path()), (std::map<std::string, std::string>{{"out", "old contents"}}));

    // The same OutputFile is opened again after its discard, which must have left it ready for
    // another use.
    ASSERT_EQ(write_output(f, d.file("out"), "new"), "");
    EXPECT_EQ(commit(f), "");
    EXPECT_EQ(files_in(d.path()), (std::map<std::string, std::string>{{"out", "new"}}));
    struct stat st;
    ASSERT_EQ(::stat(d.file("out").c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the old file's permissions are kept";
}

// A link is followed, also one that leads nowhere yet: the file at its end is written, and the
// link stays a link.
TEST(OutputFile, LinksAreFollowed) {
    TempDir d;
    ::mkdir(d.file("sub").c_str(), 0755);
    ::symlink("sub/target", d.file("link").c_str());
    brant::OutputFile f;
    ASSERT_EQ(write_output(f, d.file("link"), "through"), "");
    // The link's text is relative, so it is resolved from the directory the link is in.
    EXPECT_EQ(f.target, d.file("sub/target"));
    EXPECT_EQ(commit(f), "");
    EXPECT_EQ(read_file(d.file("sub/target")), "through");
    struct stat st;
    // lstat looks at the link itself; stat would follow it and report a regular file.
    ASSERT_EQ(::lstat(d.file("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// Two names are one output if they lead to the same file, through links, hard links or a
// roundabout path, and even when that file does not exist yet.
TEST(OutputFile, SameOutput) {
    TempDir d;
    write_file(d.file("a"), "");
    ::symlink("a", d.file("to_a").c_str());
    ::symlink("b", d.file("to_b").c_str());  // b does not exist yet
    ::link(d.file("a").c_str(), d.file("hard_a").c_str());
    ::mkdir(d.file("sub").c_str(), 0755);
    const struct { const char* x; const char* y; bool same; } cases[] = {
        {"a", "to_a", true}, {"a", "hard_a", true}, {"b", "to_b", true}, {"sub/../b", "b", true},
        {"a", "b", false},   {"b", "sub/b", false}, {"to_a", "to_b", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.x) + " " + c.y);
        // Both are open at once when compared, and both are discarded afterwards so that b still
        // does not exist for the next case.
        brant::OutputFile x, y;
        ASSERT_EQ(brant::open_output(x, d.file(c.x), "wb"), "");
        ASSERT_EQ(brant::open_output(y, d.file(c.y), "wb"), "");
        EXPECT_EQ(brant::same_output(x, y), c.same);
        brant::discard_output(x);
        brant::discard_output(y);
    }
}

// A write past the file size limit fails instead of ending the program, and is reported at
// the close.
TEST(OutputFile, WriteFailureIsReported) {
    TempDir d;
    brant::OutputFile f;
    ASSERT_EQ(brant::open_output(f, d.file("big"), "wb"), "");
    rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Only the soft limit is lowered; keeping the hard one lets the old value be restored without
    // privileges.
    rlimit small = {1000, old.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string text(5000, 'x');
    // 5000 bytes against a limit of 1000. Stdio may hold part of them in its buffer, so the
    // failure may not appear before the close.
    std::fwrite(text.data(), 1, text.size(), f.stream);
    std::string why = brant::close_output(f);
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Checked only after the limit is back, so that a report of a failure is not cut short by it.
    EXPECT_EQ(why, "File too large");
    // A failed close still leaves the new file to be removed by the discard.
    brant::discard_output(f);
    EXPECT_EQ(files_in(d.path()).size(), 0u);
}

// A signal part way removes the new file and ends the program as the signal does.
TEST(OutputFile, SignalRemovesTheNewFile) {
    TempDir d;
    write_file(d.file("out"), "old");
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        SCOPED_TRACE(sig);
        // The signal ends the process it reaches, so each one is raised in a child and the parent
        // looks at what is left.
        pid_t pid = ::fork();
        if (pid == 0) {
            brant::OutputFile f;
            // The exit codes 1 and 2 tell a failed opening from a signal that did not end the
            // child. _exit skips destructors and exit handlers, so the child cannot remove the
            // parent's directory.
            if (!brant::open_output(f, d.file("out"), "wb").empty()) ::_exit(1);
            std::fputs("partial", f.stream);
            // The flush puts bytes in the new file, so the signal arrives with a partly written
            // output on disk.
            std::fflush(f.stream);
            ::raise(sig);
            ::_exit(2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A plain exit after the clean-up would not do: the parent must see a death by that very
        // signal.
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(files_in(d.path()), (std::map<std::string, std::string>{{"out", "old"}}));
    }
}

}  // namespace

}  // namespace outputfile_test

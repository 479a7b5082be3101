// Runs a command COUNT times in a row and prints the wall, user and system seconds of all runs
// together, then the largest peak memory (kB) of any run.
//
//   timeit COUNT OUTFILE PROGRAM ARGS...
//
// The command's standard output goes to OUTFILE (truncated for each run); its standard error
// and console output otherwise are left alone. A run that does not exit normally ends timeit
// with status 1.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: timeit COUNT OUTFILE PROGRAM ARGS...\n", stderr);
        return 2;
    }
    long count = std::strtol(argv[1], nullptr, 10);
    double user = 0, sys = 0;
    long maxrss = 0;
    timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    for (long i = 0; i < count; ++i) {
        pid_t pid = fork();
        if (pid < 0) return 1;
        if (pid == 0) {
            int fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0) _exit(127);
            dup2(fd, 1);
            close(fd);
            execvp(argv[3], argv + 3);
            _exit(127);
        }
        int status = 0;
        rusage ru{};
        if (wait4(pid, &status, 0, &ru) != pid) return 1;
        if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) {
            std::fprintf(stderr, "timeit: %s did not run to its end\n", argv[3]);
            return 1;
        }
        user += ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6;
        sys += ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
        if (ru.ru_maxrss > maxrss) maxrss = ru.ru_maxrss;
    }
    clock_gettime(CLOCK_MONOTONIC, &t1);
    double wall = (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;
    std::printf("%.6f %.6f %.6f %ld\n", wall, user, sys, maxrss);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// tolvex_bench_run OUTPUT COMMAND [ARG...]: runs COMMAND once, its standard
// output written to OUTPUT (made anew before the clock starts), and prints
// the wall time from its start to its end and its peak resident memory:
//   run_s SECONDS
//   run_peak_kib KIB
// It exits with the command's exit code. The bench starts the commands it
// compares through this small program, without Qt, rather than itself: the
// peak the kernel reports for a process includes the peak of the process it
// was started from, which for the bench would be larger than tolvex's own.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: tolvex_bench_run OUTPUT COMMAND [ARG...]\n", stderr);
        return 2;
    }
    unlink(argv[1]);
    const int out = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || in < 0) {
        std::fprintf(stderr, "tolvex_bench_run: %s: %s\n", argv[1], std::strerror(errno));
        return 2;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);

    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[2], &actions, nullptr, argv + 2, environ);
    if (spawned != 0) {
        std::fprintf(stderr, "tolvex_bench_run: %s: %s\n", argv[2], std::strerror(spawned));
        return 127;
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR) {
            std::fprintf(stderr, "tolvex_bench_run: wait4: %s\n", std::strerror(errno));
            return 2;
        }
    clock_gettime(CLOCK_MONOTONIC, &end);

    const double seconds = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
    std::printf("run_s %.6f\nrun_peak_kib %ld\n", seconds, usage.ru_maxrss); // ru_maxrss is in KiB on Linux
    if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "tolvex_bench_run: %s ended by signal %d\n", argv[2], WTERMSIG(status));
        return 128 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}

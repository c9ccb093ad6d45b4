// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// tolvex_bench_run [--through READER [ARG...] --] OUTPUT COMMAND [ARG...]:
// runs COMMAND once, its standard output written to OUTPUT (made anew before
// the clock starts) or, with --through, into a pipe that READER reads, whose
// own standard output goes to OUTPUT; and prints the wall time from
// COMMAND's start to the end of both, COMMAND's peak resident memory and its
// exit code:
//   run_s SECONDS
//   run_peak_kib KIB
//   run_exit CODE
// It exits with the command's exit code (125 when READER failed). The bench
// starts the commands it compares through this small program, without Qt,
// rather than itself: the peak the kernel reports for a process includes the
// peak of the process it was started from, which for the bench would be
// larger than tolvex's own.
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

namespace {

// A child's end: its status and, when asked, its usage.
int waitFor(pid_t pid, rusage* usage)
{
    int status = 0;
    rusage ignored{};
    while (wait4(pid, &status, 0, usage ? usage : &ignored) < 0)
        if (errno != EINTR) {
            std::fprintf(stderr, "tolvex_bench_run: wait4: %s\n", std::strerror(errno));
            return -1;
        }
    return status;
}

// The exit code a status stands for, said on the standard error when a signal ended it.
int exitCodeOf(int status, const char* who)
{
    if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "tolvex_bench_run: %s ended by signal %d\n", who, WTERMSIG(status));
        return 128 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}

} // namespace

int main(int argc, char** argv)
{
    int first = 1;
    char** reader = nullptr;
    if (argc > 1 && std::strcmp(argv[1], "--through") == 0) {
        reader = argv + 2;
        for (first = 2; first < argc && std::strcmp(argv[first], "--") != 0; ++first) {
        }
        if (first == 2 || first >= argc) {
            std::fputs("tolvex_bench_run: --through needs READER [ARG...] --\n", stderr);
            return 2;
        }
        argv[first++] = nullptr; // ends the reader's arguments
    }
    if (argc - first < 2) {
        std::fputs("usage: tolvex_bench_run [--through READER [ARG...] --] OUTPUT COMMAND [ARG...]\n", stderr);
        return 2;
    }
    const char* outputName = argv[first];
    char** command = argv + first + 1;
    unlink(outputName);
    const int out = open(outputName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || in < 0) {
        std::fprintf(stderr, "tolvex_bench_run: %s: %s\n", outputName, std::strerror(errno));
        return 2;
    }
    int pipeEnds[2] = {-1, -1};
    if (reader && pipe2(pipeEnds, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "tolvex_bench_run: pipe: %s\n", std::strerror(errno));
        return 2;
    }

    posix_spawn_file_actions_t actions, readerActions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, reader ? pipeEnds[1] : out, STDOUT_FILENO);
    posix_spawn_file_actions_init(&readerActions);
    posix_spawn_file_actions_adddup2(&readerActions, pipeEnds[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&readerActions, out, STDOUT_FILENO);

    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t readerPid = 0;
    if (reader) {
        const int spawned = posix_spawnp(&readerPid, reader[0], &readerActions, nullptr, reader, environ);
        if (spawned != 0) {
            std::fprintf(stderr, "tolvex_bench_run: %s: %s\n", reader[0], std::strerror(spawned));
            return 127;
        }
    }
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, command[0], &actions, nullptr, command, environ);
    if (spawned != 0) {
        std::fprintf(stderr, "tolvex_bench_run: %s: %s\n", command[0], std::strerror(spawned));
        return 127;
    }
    // Only the children hold the pipe now: the reader sees its end when the command ends.
    if (reader) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
    }
    rusage usage{};
    const int status = waitFor(pid, &usage);
    const int readerStatus = reader ? waitFor(readerPid, nullptr) : 0;
    clock_gettime(CLOCK_MONOTONIC, &end);
    if (status < 0 || readerStatus < 0) return 2;

    const double seconds = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
    const int code = exitCodeOf(status, command[0]);
    // ru_maxrss is in KiB on Linux.
    std::printf("run_s %.6f\nrun_peak_kib %ld\nrun_exit %d\n", seconds, usage.ru_maxrss, code);
    if (reader && exitCodeOf(readerStatus, reader[0]) != 0) {
        std::fprintf(stderr, "tolvex_bench_run: %s failed\n", reader[0]);
        return 125;
    }
    return code;
}

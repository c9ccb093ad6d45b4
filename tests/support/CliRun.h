// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

// The commands that run without a window, called as main calls them: the
// command line parsed, then the command run on real streams.
#include "cli/CommandLine.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct Ran {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// What was written to a temporary stream, which is then closed.
inline QByteArray readBack(std::FILE* file)
{
    QByteArray bytes;
    std::rewind(file);
    char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, qsizetype(n));
    std::fclose(file);
    return bytes;
}

// The command run as the program runs it, when the command line asks for
// the command whose options are `Options`; a refused command line answers
// with the parser's texts.
template <typename Options>
Ran RunCommand(const QStringList& arguments)
{
    const CommandLine line = ParseCommandLine(QStringList{QStringLiteral("tolvex")} + arguments, QStringLiteral("/"));
    if (!line.commandAs<Options>()) return {line.exitCode, line.standardOutput.toUtf8(), line.standardError.toUtf8()};
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Ran ran;
    ran.exitCode = line.command->run(out, err);
    ran.out = readBack(out);
    ran.err = readBack(err);
    return ran;
}

// `env` as a console without a display has it: no X, no Wayland, no Qt platform named.
inline QProcessEnvironment WithoutDisplay(QProcessEnvironment env = QProcessEnvironment::systemEnvironment())
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
    return env;
}

// The real program run to its end, and what it printed. `setUpChild`, when
// given, runs in the child just before the program starts (to point its
// standard output elsewhere).
inline Ran RunProgram(const QStringList& arguments, const QProcessEnvironment& env = WithoutDisplay(),
                      const std::function<void()>& setUpChild = {})
{
    QProcess program;
    program.setProcessEnvironment(env);
    if (setUpChild) program.setChildProcessModifier(setUpChild);
    program.start(QStringLiteral(TOLVEX_BINARY), arguments);
    EXPECT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    return {program.exitCode(), program.readAllStandardOutput(), program.readAllStandardError()};
}

// A command refused: `exitCode`, nothing on standard output, and on standard
// error a first line that begins with `firstLine`, then where to read more ("Try 'tolvex --help' ...") when
// `usage` (a command line refused), else nothing more (a file refused).
inline void ExpectRefusal(const Ran& ran, int exitCode, const QString& firstLine, bool usage)
{
    EXPECT_EQ(ran.exitCode, exitCode);
    EXPECT_TRUE(ran.out.isEmpty());
    const QStringList lines = QString::fromUtf8(ran.err).split(u'\n');
    EXPECT_TRUE(lines[0].startsWith(firstLine)) << lines[0].toStdString();
    if (usage) {
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[1], QStringLiteral("Try 'tolvex --help' for more information."));
        EXPECT_EQ(lines.size(), 3) << ran.err.toStdString(); // the line, where to read more, the break
    } else {
        EXPECT_EQ(lines.size(), 2) << ran.err.toStdString(); // one line and its break
    }
}

// The real program writing into a pipe of the test's own, whose reader goes
// away (as `| head` does) after the first `count` bytes: those bytes, how it
// ended, and what it wrote on standard error (into the file `errors`).
struct PipeClosedRun {
    QByteArray first;
    bool exited = false; // ended by exit, not by a signal
    int exitCode = -1;
    int signal = 0;
};
inline PipeClosedRun RunIntoClosingPipe(const std::vector<QByteArray>& arguments, std::size_t count,
                                        const QByteArray& errors)
{
    PipeClosedRun run;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return run;
    std::vector<char*> argv{const_cast<char*>("tolvex")};
    for (const QByteArray& argument : arguments) argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return run;
    if (pid == 0) {
        const int err = ::open(errors.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::execv(TOLVEX_BINARY, argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    run.first.resize(qsizetype(count));
    const ssize_t got = ::read(pipeEnds[0], run.first.data(), count);
    run.first.resize(got > 0 ? qsizetype(got) : 0);
    ::close(pipeEnds[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return run;
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return run;
}

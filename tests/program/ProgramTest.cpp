// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "support/CliRun.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The environment of a program started offscreen with its config in `config`.
QProcessEnvironment offscreen(const QString& config)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    return env;
}

// The files the running process holds open, by the names the system gives them.
QStringList openFiles(qint64 pid)
{
    QStringList names;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) names << fd.symLinkTarget();
    return names;
}

bool waitUntilOpen(qint64 pid, const QString& file, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (openFiles(pid).contains(file)) return true;
        QThread::msleep(50);
    }
    return false;
}

QString readText(const QString& path)
{
    return QString::fromUtf8(ReadFile(path));
}

// Writes a file by the bytes of its name, which Qt would decode.
bool writeNativeFile(const QByteArray& name)
{
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = ::write(fd, "0123456789abcdef", 16) == 16;
    return ::close(fd) == 0 && written;
}

// The first line of a refusal as the program prints it, then its usage.
void expectRefused(QProcess& program, const QString& firstLine, const QString& config)
{
    const bool finished = program.waitForFinished(10000);
    if (!finished) {
        program.kill();
        program.waitForFinished(10000);
    }
    EXPECT_TRUE(finished) << "still running, with a window";
    const QStringList lines = QString::fromUtf8(program.readAllStandardError()).split(u'\n');
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 2);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], firstLine);
    EXPECT_EQ(lines[1], QStringLiteral("Try 'tolvex --help' for more information."));
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(config).filePath(QStringLiteral("Tolvex.INI"))));
}

} // namespace

// The real binary starts offscreen, stays up, and ends cleanly when asked.
TEST(Program, StartsStaysUpAndQuitsCleanly)
{
    QTemporaryDir config;
    QProcess program;
    program.setProcessEnvironment(offscreen(config.path()));
    program.start(QStringLiteral(TOLVEX_BINARY), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    EXPECT_FALSE(program.waitForFinished(1500)) << "ended by itself: " << program.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

// As from a console with no display at all: --help and --version answer and a
// refused command line says why, each on its own stream, with no window.
TEST(Program, AnswersItsCommandLineWithoutADisplay)
{
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* standardOutput; // how it begins
        const char* standardError;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: tolvex [options] [FILE]\n", ""},
        {{"--version"}, 0, "tolvex 1.0\nCopyright (C) 2026 The Tolvex developers\nLicense GPLv3+: ", ""},
        {{"a.bin", "b.bin"}, 2, "", "tolvex: Only one file can be opened at a time; 2 were given.\nTry 'tolvex --help'"},
        {{"--bogus"}, 2, "", "tolvex: Unknown option 'bogus'.\nTry 'tolvex --help' for more information.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Ran ran = RunProgram(c.arguments);
        const QString out = QString::fromLocal8Bit(ran.out);
        const QString err = QString::fromLocal8Bit(ran.err);
        EXPECT_EQ(ran.exitCode, c.exitCode) << err.toStdString();
        for (const auto& [text, begins] : {std::pair{out, c.standardOutput}, std::pair{err, c.standardError}}) {
            if (*begins)
                EXPECT_TRUE(text.startsWith(QString::fromUtf8(begins))) << text.toStdString();
            else
                EXPECT_TRUE(text.isEmpty()) << text.toStdString();
        }
    }
}

// `tolvex data.bin` from the file's folder opens the file once the window is
// up and keeps it open; the recent-file list gets its absolute name.
TEST(Program, OpensTheFileNamedOnTheCommandLine)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config"));
    const QString file = dir.filePath(QStringLiteral("data.bin"));
    ASSERT_TRUE(WriteFile(file, QByteArray(1234, 'x')));
    QProcess program;
    program.setProcessEnvironment(offscreen(config));
    program.setWorkingDirectory(dir.path());
    program.start(QStringLiteral(TOLVEX_BINARY), {QStringLiteral("data.bin")});
    ASSERT_TRUE(program.waitForStarted(10000));
    EXPECT_TRUE(waitUntilOpen(program.processId(), file, 10000)) << openFiles(program.processId()).join(u' ').toStdString();
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(readText(QDir(config).filePath(QStringLiteral("Tolvex.INI"))).contains(QStringLiteral("F0=") + file));
}

// A missing file named on the command line: the error shows (a modal box,
// which offscreen only keeps the program waiting on) and the program stays up.
TEST(Program, StaysUpWhenTheFileNamedCannotBeOpened)
{
    QTemporaryDir dir;
    QProcess program;
    program.setProcessEnvironment(offscreen(dir.filePath(QStringLiteral("config"))));
    program.setWorkingDirectory(dir.path());
    program.start(QStringLiteral(TOLVEX_BINARY), {QStringLiteral("missing.bin")});
    ASSERT_TRUE(program.waitForStarted(10000));
    EXPECT_FALSE(program.waitForFinished(1500)) << "ended by itself: " << program.readAllStandardError().toStdString();
    EXPECT_FALSE(openFiles(program.processId()).contains(dir.filePath(QStringLiteral("missing.bin"))));
    program.kill();
    program.waitForFinished(10000);
}

// `tolvex data.bin` where the system cannot name the current folder: refused
// without a window, never opened from another folder. The program is started
// in the folder, which is then deleted, left by a name the locale cannot
// decode, or left deeper than a name can be long, before it runs.
TEST(Program, RefusesARelativeNameWhenTheCurrentFolderCannotBeNamed)
{
    QTemporaryDir dir;
    const QByteArray top = QFile::encodeName(dir.path());
    const QString config = dir.filePath(QStringLiteral("config"));
    // Where decoding the unreadable folder's name would lead, ready to be opened.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("caf\uFFFD"))));
    ASSERT_TRUE(writeNativeFile(top + "/caf\xef\xbf\xbd/data.bin"));
    // QDir's removal decodes the names it finds, and misses these.
    const auto removeUndecodable = qScopeGuard([&] {
        ::unlink((top + "/caf\xe9/data.bin").constData());
        ::rmdir((top + "/caf\xe9").constData());
    });
    ASSERT_EQ(::mkdir((top + "/caf\xe9").constData(), 0755), 0);
    ASSERT_TRUE(writeNativeFile(top + "/caf\xe9/data.bin"));
    // Past PATH_MAX, built a step at a time as no single call takes it.
    const QByteArray step(250, 'd');
    // QDir's removal goes by whole names, which the deep folder's are too long for.
    const auto removeDeep = qScopeGuard([&] {
        QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), dir.filePath(QString::fromLatin1(step))});
    });
    {
        int at = ::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; i < 20 && at >= 0; ++i) {
            ASSERT_EQ(::mkdirat(at, step.constData(), 0755), 0);
            const int next = ::openat(at, step.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(at);
            at = next;
        }
        ASSERT_GE(at, 0);
        const int fd = ::openat(at, "data.bin", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        ::close(fd);
        ::close(at);
    }
    const QByteArray deleted = top + "/deleted";
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(deleted)));

    // Run in the child after its move into `dir`, before the program starts.
    struct Case {
        const char* what;
        QString start; // the folder the child moves into
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"deleted", QFile::decodeName(deleted), [deleted] { ::rmdir(deleted.constData()); }},
        {"undecodable", dir.path(), [] { (void)!::chdir("caf\xe9"); }},
        {"too deep", dir.path(),
         [step] {
             for (int i = 0; i < 20; ++i) (void)!::chdir(step.constData());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess program;
        program.setProcessEnvironment(offscreen(config));
        program.setWorkingDirectory(c.start);
        program.setChildProcessModifier(c.leave);
        program.start(QStringLiteral(TOLVEX_BINARY), {QStringLiteral("data.bin")});
        ASSERT_TRUE(program.waitForStarted(10000));
        expectRefused(program,
                      QStringLiteral("tolvex: The current folder cannot be read, so the relative name \"data.bin\" "
                                     "cannot be opened; give its absolute name."),
                      config);
    }
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(deleted)));
}

// An absolute name needs no current folder: it opens from a deleted one.
TEST(Program, OpensAnAbsoluteNameFromADeletedCurrentFolder)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config"));
    const QString file = dir.filePath(QStringLiteral("data.bin"));
    ASSERT_TRUE(writeNativeFile(QFile::encodeName(file)));
    const QByteArray deleted = QFile::encodeName(dir.filePath(QStringLiteral("deleted")));
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(deleted)));
    QProcess program;
    program.setProcessEnvironment(offscreen(config));
    program.setWorkingDirectory(QFile::decodeName(deleted));
    program.setChildProcessModifier([deleted] { ::rmdir(deleted.constData()); });
    program.start(QStringLiteral(TOLVEX_BINARY), {file});
    ASSERT_TRUE(program.waitForStarted(10000));
    EXPECT_TRUE(waitUntilOpen(program.processId(), file, 10000))
        << openFiles(program.processId()).join(u' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(deleted)));
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(readText(QDir(config).filePath(QStringLiteral("Tolvex.INI"))).contains(QStringLiteral("F0=") + file));
}

// A Latin-1 name under a UTF-8 locale: its "\xE9" would decode to U+FFFD and
// name the file beside it that is really called so. Refused, without a window.
TEST(Program, RefusesAFileNameTheLocaleCannotDecode)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config"));
    const QByteArray top = QFile::encodeName(dir.path());
    // QDir's removal decodes the names it finds, and misses this one.
    const auto removeUndecodable = qScopeGuard([&] { ::unlink((top + "/caf\xe9.bin").constData()); });
    ASSERT_TRUE(writeNativeFile(top + "/caf\xe9.bin"));
    ASSERT_TRUE(writeNativeFile(top + "/caf\xef\xbf\xbd.bin"));
    QProcessEnvironment env = offscreen(config);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // QProcess passes arguments as text; the shell writes the raw byte.
    for (const QString& folder : {QString(), dir.path() + u'/'}) {
        SCOPED_TRACE(folder.toStdString());
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(dir.path());
        program.start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$1$(printf 'caf\\351.bin')\""),
                       QStringLiteral(TOLVEX_BINARY), folder});
        ASSERT_TRUE(program.waitForStarted(10000));
        expectRefused(program,
                      QStringLiteral("tolvex: The file name \"%1caf\\xE9.bin\" cannot be read: it is not valid in "
                                     "the system's character encoding.")
                          .arg(folder),
                      config);
    }
}

// The window without a display: one line that says so and names the commands
// that need none, exit code 2, rather than Qt's abort and its advice.
TEST(Program, WithoutADisplayTheWindowSaysSoInOneLine)
{
    // Over TCP, which the tests' own X servers never listen on: a local
    // display number could be one that another test's server has taken.
    QProcessEnvironment unreachable = WithoutDisplay();
    unreachable.insert(QStringLiteral("DISPLAY"), QStringLiteral("127.0.0.1:77"));
    struct Case {
        QProcessEnvironment env;
        const char* why;
    };
    const Case cases[] = {
        {WithoutDisplay(), "tolvex: there is no display to show the window on (DISPLAY is not set); "},
        {unreachable, "tolvex: the display \"127.0.0.1:77\" cannot be reached; "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Ran ran = RunProgram({QStringLiteral("a.bin")}, c.env);
        const QString err = QString::fromLocal8Bit(ran.err);
        EXPECT_EQ(ran.exitCode, 2);
        EXPECT_TRUE(ran.out.isEmpty());
        EXPECT_TRUE(err.startsWith(QString::fromUtf8(c.why))) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("--dump, --find, --patch, --put-back, --checksum, --compare, --apply and --history work without one")));
        EXPECT_EQ(err.count(u'\n'), 1) << err.toStdString();
    }
}

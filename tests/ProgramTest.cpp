#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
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
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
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
        {{"--version"}, 0, "TOLVEX version 1.0\n", ""},
        {{"a.bin", "b.bin"}, 2, "", "tolvex: Only one file can be opened at a time; 2 were given.\nUsage: tolvex "},
        {{"--bogus"}, 2, "", "tolvex: Unknown option 'bogus'.\nUsage: tolvex "},
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(TOLVEX_BINARY), c.arguments);
        ASSERT_TRUE(program.waitForFinished(10000));
        const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.exitCode) << err.toStdString();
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
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1234, 'x'));
    }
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

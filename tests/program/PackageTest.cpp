// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <unistd.h>
#include <utility>

// The Debian package (debian/, `make package`) as a user gets it: installed by
// apt from dist/ into /usr, started, and purged without a trace. It needs root;
// `make test` run as root builds the package first.

namespace {

// exitCode stays -1 unless the process ended normally in time, so a crash, a timeout and a program
// that never started all fail a comparison with 0.
struct Result {
    int exitCode = -1;
    QString output; // standard output, then standard error
};

// Runs the program directly, with no shell to quote for, and blocks until it ends or timeoutMs has
// passed. Failures come back in the Result, so each caller decides whether they end the test.
Result run(const QString& program, const QStringList& arguments, int timeoutMs = 60000,
           const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Result result;
    // waitForFinished is also false when the program could not be started, so a missing tool lands
    // here too, with exitCode -1 and the line below as its output.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Waits for the killed child to go, so that its last output can be read and no running
        // process is left to the QProcess destructor.
        process.waitForFinished(10000);
        result.output = QStringLiteral("%1 did not finish\n").arg(program);
    } else if (process.exitStatus() == QProcess::NormalExit) {
        // Qt defines the exit code only for a normal exit; after a crash the -1 stays.
        result.exitCode = process.exitCode();
    }
    // Appended, so that after a timeout the explanation stands before whatever the program managed
    // to print.
    result.output += QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    return result;
}

// apt-get without questions, waiting for the package database if another
// apt or dpkg holds it.
Result apt(const QStringList& arguments)
{
    // Without this a package's configuration question would wait for an answer until the timeout.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    // The options go before the caller's words: {"purge", "tolvex"} runs as apt-get -y -o
    // DPkg::Lock::Timeout=300 purge tolvex. The 300 s wait for the lock fits in the 600 s limit
    // and leaves at least 300 s for the work itself.
    return run(QStringLiteral("apt-get"), QStringList{QStringLiteral("-y"), QStringLiteral("-o"), QStringLiteral("DPkg::Lock::Timeout=300")} + arguments,
               600000, env);
}

QString packageStatus()
{
    // run() joins standard error to the output, so for an unknown package this returns
    // dpkg-query's complaint, which isGone() looks for.
    return run(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), QStringLiteral("tolvex")}).output.trimmed();
}

// The whole status must match: a package that is only unpacked or half configured does not count
// as installed.
bool isInstalled() { return packageStatus() == QStringLiteral("install ok installed"); }

// What dpkg-query -W says of a package it knows nothing of, or of a purged one.
bool isGone()
{
    const QString status = packageStatus();
    // A package removed but not purged reads "deinstall ok config-files": it is neither gone nor
    // installed.
    return status.contains(QStringLiteral("no packages found")) || status.endsWith(QStringLiteral("not-installed"));
}

// exists() follows links, so a link whose target is gone would pass for no file at all;
// isSymLink() looks at the link itself.
bool existsOrDangles(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Each entry in the process's fd folder is a link to what that descriptor has open. The targets
// are absolute names, so `file` must be one too. If the process has ended, the list is empty and
// the answer is false.
bool holdsOpen(qint64 pid, const QString& file)
{
    // QDir::System keeps the entries whose targets are no ordinary files, such as sockets and
    // pipes.
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == file) return true;
    return false;
}

// The empty tag is as wide as GoogleTest's own, so the line falls in with its output; 12345 ms
// prints as 12.345 s.
void printTime(const char* what, const QElapsedTimer& timer)
{
    std::cout << "[          ] " << what << ": " << timer.elapsed() / 1000.0 << " s" << std::endl;
}

} // namespace

// The order matters: the skips come before anything on the machine changes, and the package's file
// list is taken while it is installed, because dpkg forgets it on purging.
TEST(Package, InstallsRunsAndPurgesWithoutATrace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "SKIPPED: not root, and the test installs the Debian package into /usr with apt-get and purges it";
    // The architecture is part of the file name, as in tolvex_<version>_amd64.deb; trimmed() drops
    // the newline that would otherwise end up in it.
    const QString arch = run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).output.trimmed();
    const QString deb = QStringLiteral(TOLVEX_SOURCE_DIR "/dist/tolvex_" TOLVEX_VERSION "_%1.deb").arg(arch);
    if (!QFileInfo::exists(deb))
        GTEST_SKIP() << "SKIPPED: there is no " << deb.toStdString() << " to install: `make package` builds it (`make test` does, as root)";
    // Must stay ahead of the guard below, which would purge a package the test did not install.
    // Leftover configuration files count as being on the machine too.
    if (!isGone())
        GTEST_SKIP() << "SKIPPED: tolvex is on this machine already (" << packageStatus().toStdString()
                     << "), and the test would remove it: `apt-get purge tolvex` first";

    // However the test ends, it leaves the package purged.
    const auto purgeAnyway = qScopeGuard([] {
        // Does nothing after the test's own purge; it acts when an ASSERT has returned early.
        if (!isGone()) apt({QStringLiteral("purge"), QStringLiteral("tolvex")});
    });

    QElapsedTimer timer;
    timer.start();
    // The slashes in the path make apt-get take it as a local file, not as a package name to look
    // up in its sources.
    const Result install = apt({QStringLiteral("install"), deb});
    printTime("apt-get install", timer);
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    ASSERT_TRUE(isInstalled()) << packageStatus().toStdString();

    // Every file where the desktop, man and apt look for it.
    QStringList listed = run(QStringLiteral("dpkg"), {QStringLiteral("-L"), QStringLiteral("tolvex")}).output.split(u'\n', Qt::SkipEmptyParts);
    // dpkg lists the root folder as "/."; it outlives every purge and is no folder to account for
    // at the end.
    listed.removeAll(QStringLiteral("/."));
    const QStringList expected = {
        QStringLiteral("/usr/bin/tolvex"),
        QStringLiteral("/usr/share/man/man1/tolvex.1.gz"),
        QStringLiteral("/usr/share/applications/org.tolvex.Tolvex.desktop"),
        QStringLiteral("/usr/share/metainfo/org.tolvex.Tolvex.metainfo.xml"),
        QStringLiteral("/usr/share/icons/hicolor/scalable/apps/tolvex.svg"),
        QStringLiteral("/usr/share/icons/hicolor/48x48/apps/tolvex.png"),
        QStringLiteral("/usr/share/icons/hicolor/256x256/apps/tolvex.png"),
        QStringLiteral("/usr/share/bash-completion/completions/tolvex"),
        QStringLiteral("/usr/share/doc/tolvex/copyright"),
        // The pictures, which the AppStream metadata does not point at.
        QStringLiteral("/usr/share/doc/tolvex/screenshots/tolvex-main.png"),
        QStringLiteral("/usr/share/doc/tolvex/screenshots/tolvex-map.png"),
    };
    // Both are needed: dpkg lists what the package contains, and isFile() shows that it really
    // reached the disk.
    for (const QString& path : expected)
        EXPECT_TRUE(listed.contains(path) && QFileInfo(path).isFile()) << path.toStdString();

    // As from a console: no display.
    QProcessEnvironment console = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too, since a value such as offscreen would hide a need for a display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) console.remove(QString::fromLatin1(name));
    const Result version = run(QStringLiteral("/usr/bin/tolvex"), {QStringLiteral("--version")}, 60000, console);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.output.startsWith(QStringLiteral("tolvex " TOLVEX_VERSION "\nCopyright (C) 2026 The Tolvex developers\n"
                                                         "License GPLv3+: GNU GPL version 3 or later")))
        << version.output.toStdString();

    // -a: a page installed under /usr/local comes first, and this one must be found too.
    const Result man = run(QStringLiteral("man"), {QStringLiteral("-aw"), QStringLiteral("tolvex")});
    EXPECT_EQ(man.exitCode, 0) << man.output.toStdString();
    // Compared line by line, so a longer path that merely contains this one does not count.
    EXPECT_TRUE(man.output.split(u'\n').contains(QStringLiteral("/usr/share/man/man1/tolvex.1.gz"))) << man.output.toStdString();

    for (const auto& [tool, arguments] :
         {std::pair{QStringLiteral("desktop-file-validate"), QStringList{QStringLiteral("/usr/share/applications/org.tolvex.Tolvex.desktop")}},
          std::pair{QStringLiteral("appstreamcli"), QStringList{QStringLiteral("validate"), QStringLiteral("--no-net"),
                                                                QStringLiteral("/usr/share/metainfo/org.tolvex.Tolvex.metainfo.xml")}}}) {
        // A missing validator fails the test, but the loop goes on so that the other one still
        // runs.
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            ADD_FAILURE() << tool.toStdString() << " is missing: scripts/install-deps.sh installs it";
            continue;
        }
        const Result check = run(tool, arguments);
        EXPECT_EQ(check.exitCode, 0) << tool.toStdString() << ": " << check.output.toStdString();
    }

    // The installed program shows its window offscreen with a file open, and
    // ends cleanly when asked to.
    {
        // Holds the data file, settings and state of this run, and is deleted at the end of the
        // block, after the QProcess declared later.
        QTemporaryDir home;
        const QString file = home.filePath(QStringLiteral("data.bin"));
        QFile data(file);
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        data.write(QByteArray(4096, '\x5A'));
        data.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral("/usr/bin/tolvex"), {file});
        ASSERT_TRUE(program.waitForStarted(10000));
        bool opened = false;
        // Looks up to 400 times, 50 ms apart, as the file is opened some time after the process
        // has started.
        for (int waited = 0; !opened && waited < 20000 && program.state() == QProcess::Running; waited += 50) {
            opened = holdsOpen(program.processId(), file);
            if (!opened) QThread::msleep(50);
        }
        EXPECT_TRUE(opened) << program.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        if (!program.waitForFinished(10000)) {
            // Still running after SIGTERM, it is killed, so that it does not outlive the block and
            // run on through the purge.
            program.kill();
            program.waitForFinished(10000);
            ADD_FAILURE() << "still running 10 s after SIGTERM";
        }
        // A SIGTERM that the program did not handle would show here as CrashExit.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    }

    QStringList folders;
    // Sorted out before the purge: afterwards a path that is gone no longer tells whether it was a
    // folder or a file.
    for (const QString& path : listed)
        if (QFileInfo(path).isDir()) folders << path;

    timer.restart();
    const Result purge = apt({QStringLiteral("purge"), QStringLiteral("tolvex")});
    printTime("apt-get purge", timer);
    ASSERT_EQ(purge.exitCode, 0) << purge.output.toStdString();
    EXPECT_TRUE(isGone()) << packageStatus().toStdString();

    // No file of it is left, and a folder only where another package has it too.
    for (const QString& path : listed) {
        if (!folders.contains(path)) {
            EXPECT_FALSE(existsOrDangles(path)) << path.toStdString();
        }
    }
    QStringList kept;
    for (const QString& folder : folders)
        if (existsOrDangles(folder)) kept << folder;
    // Named after the package itself, so this folder must go whatever the owner query below says.
    EXPECT_FALSE(kept.contains(QStringLiteral("/usr/share/doc/tolvex")));
    if (!kept.isEmpty()) {
        QProcess owners;
        owners.start(QStringLiteral("dpkg-query"), QStringList{QStringLiteral("-S")} + kept);
        ASSERT_TRUE(owners.waitForFinished(60000));
        // "pkg1, pkg2: /usr/share/icons"
        QStringList owned;
        // Everything after the first ": " is the path, so "man-db, tolvex: /usr/share/man" gives
        // "/usr/share/man". A colon without a space, as in "libc6:amd64", does not split the line.
        for (const QString& line : QString::fromLocal8Bit(owners.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
            owned << line.section(QStringLiteral(": "), 1);
        for (const QString& folder : kept) EXPECT_TRUE(owned.contains(folder)) << folder.toStdString() << " is left, and no package has it";
    }
}

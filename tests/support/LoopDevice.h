// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

// Loop devices and mounts for the tests that need real block devices: each
// guard undoes what it did when it goes, however the test ended.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

#include <unistd.h>

namespace loopdev {

// What a helper program did; `ran` is false when it could not be started or
// did not end in time.
struct Outcome {
    bool ran = false;
    int exitCode = -1;
    QString out;
    QString err;
    bool succeeded() const { return ran && exitCode == 0; }
};

inline Outcome runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    Outcome outcome;
    if (!process.waitForStarted(10000)) {
        outcome.err = process.errorString();
        return outcome;
    }
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(10000);
        outcome.err = QStringLiteral("did not end in time");
        return outcome;
    }
    outcome.ran = process.exitStatus() == QProcess::NormalExit;
    outcome.exitCode = process.exitCode();
    outcome.out = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    outcome.err = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return outcome;
}

// The system tools live in sbin, which a root shell's PATH may lack.
inline QString tool(const QString& name)
{
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                      QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    return found;
}

// A loop device over one of the test's own image files, detached when the
// guard goes, however the test ended.
class LoopDevice {
public:
    LoopDevice() = default;
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;
    ~LoopDevice() { detach(); }

    // Empty when attached; else why no loop device can be had here.
    // `readOnly`: attached as the kernel's read-only device, as a
    // write-protected card is.
    QString attach(const QString& image, bool readOnly = false)
    {
        if (::geteuid() != 0) return QStringLiteral("loop devices need root");
        if (!QFileInfo::exists(QStringLiteral("/dev/loop-control"))) return QStringLiteral("no /dev/loop-control");
        losetup_ = tool(QStringLiteral("losetup"));
        if (losetup_.isEmpty()) return QStringLiteral("losetup is not installed");
        QStringList arguments{QStringLiteral("--find"), QStringLiteral("--show")};
        if (readOnly) arguments << QStringLiteral("--read-only");
        const Outcome attached = runTool(losetup_, arguments + QStringList{image});
        // Only a name losetup gave for this image is ever detached.
        const QRegularExpression loopName(QStringLiteral("^/dev/loop[0-9]+$"));
        if (!attached.succeeded() || !loopName.match(attached.out).hasMatch())
            return QStringLiteral("losetup could not attach a loop device: ") + attached.err;
        device_ = attached.out;
        image_ = image;
        return {};
    }

    // Whether the device is gone: losetup no longer lists it for the image.
    bool detach()
    {
        if (device_.isEmpty()) return true;
        if (runTool(losetup_, {QStringLiteral("--detach"), device_}).succeeded()) device_.clear();
        if (!device_.isEmpty()) return false;
        // The kernel lets go of a device still being closed a moment later.
        for (int wait = 0; wait < 50; ++wait) {
            if (runTool(losetup_, {QStringLiteral("--associated"), image_}).out.isEmpty()) return true;
            QThread::msleep(20);
        }
        return false;
    }

    const QString& name() const { return device_; }

private:
    QString losetup_;
    QString device_;
    QString image_;
};

// A file system mounted by the test, unmounted when the guard goes.
class Mounted {
public:
    Mounted() = default;
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;
    ~Mounted() { unmount(); }

    // Empty when mounted; else why not.
    QString mount(const QString& device, const QString& folder)
    {
        const QString mount = tool(QStringLiteral("mount"));
        umount_ = tool(QStringLiteral("umount"));
        if (mount.isEmpty() || umount_.isEmpty()) return QStringLiteral("mount or umount is not installed");
        if (!QDir().mkpath(folder)) return QStringLiteral("cannot make the mount folder");
        const Outcome mounted = runTool(mount, {device, folder});
        if (!mounted.succeeded()) return QStringLiteral("mount failed: ") + mounted.err;
        folder_ = folder;
        return {};
    }

    // Whether nothing is mounted there any more.
    bool unmount()
    {
        if (!folder_.isEmpty() && runTool(umount_, {folder_}).succeeded()) folder_.clear();
        return folder_.isEmpty();
    }

private:
    QString umount_;
    QString folder_;
};

} // namespace loopdev

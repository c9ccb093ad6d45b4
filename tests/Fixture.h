/*
 * Gives each test its own windows, scripted platform and temporary folder. A test queues the
 * answer to a dialog, triggers the menu action that asks for it, then checks the form, the log or
 * what the platform recorded.
 */
#pragma once

#include "Dump.h"
#include "ScriptedPlatform.h"
#include "Windows.h"

#include <QAction>
#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// Real windows on a scripted platform, with a temporary folder for files.
class TolvexTest : public ::testing::Test {
protected:
    TolvexTest()
    {
        // Set before the windows are made, so that a settings folder looked up through it lies in
        // the temporary folder.
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
        InstallPlatform(&platform);
        windows = CreateWindows();
    }
    ~TolvexTest() override
    {
        // The windows must go while the platform is still installed; left to the member's own
        // destructor, they would go after it was taken away.
        windows.reset();
        InstallPlatform(nullptr);
    }

    TDumpForm& form() { return *windows->DumpForm; }

    QString path(const QString& name) const { return dir.filePath(name); }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(path(name));
        // Records the failure but does not stop the test.
        if (!f.open(QIODevice::WriteOnly)) ADD_FAILURE() << "cannot write " << name.toStdString();
        f.write(bytes);
        f.close();
        return path(name);
    }

    QByteArray readFile(const QString& name) const
    {
        QFile f(path(name));
        // A file that cannot be opened reads like an empty one.
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll();
    }

    // Bytes 0, 1, 2, ... n-1 (mod 256).
    static QByteArray counting(int n)
    {
        QByteArray bytes(n, '\0');
        for (int i = 0; i < n; ++i) bytes[i] = char(i & 0xFF);
        return bytes;
    }

    // Opens through File > Open with the file dialog answering `filePath`.
    void open(const QString& filePath)
    {
        // Queued first, because trigger() runs the command at once.
        platform.fileAnswers.push_back(filePath);
        form().IDM_OPEN->trigger();
    }

    void goTo(const QString& typed)
    {
        platform.inputAnswers.push_back(typed);
        form().IDM_SEEK->trigger();
    }

    QStringList log() const
    {
        QStringList lines;
        for (const auto& l : windows->DumpForm->Log().lines()) lines << l;
        return lines;
    }

    // Declared first and so destroyed last: the folder outlives the windows and the platform.
    QTemporaryDir dir;
    ScriptedPlatform platform;
    std::unique_ptr<TolvexWindows> windows;
};

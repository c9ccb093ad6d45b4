// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "app/main/MainWindow.h"
#include "app/main/AppWindows.h"
#include "support/ScriptedPlatform.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The real windows on a scripted platform, with a temporary folder for files
// and for the configuration: the user's own Tolvex.INI is never read or
// written. Tests, fuzz targets and benchmarks all start here.
class TolvexSession {
public:
    // `folderTemplate`, when given, is the QTemporaryDir template of the folder.
    explicit TolvexSession(const QString& folderTemplate = {});
    virtual ~TolvexSession();
    TolvexSession(const TolvexSession&) = delete;
    TolvexSession& operator=(const TolvexSession&) = delete;

    MainWindow& mainWindow() { return *windows->mainWindow; }
    QString path(const QString& name) const { return dir.filePath(name); }
    // The folder that holds Tolvex.INI during the session.
    QString configFolder() const { return dir.filePath(QStringLiteral("config")); }
    // The folder that holds the write histories during the session.
    QString stateFolder() const { return dir.filePath(QStringLiteral("state")); }

    // Opens through File > Open with the file dialog answering `filePath`.
    void open(const QString& filePath);

    QTemporaryDir dir;
    ScriptedPlatform platform;
    std::unique_ptr<AppWindows> windows;
};

// What a program run could leave in the user's home folder: the plain files
// at its top, and everything under ~/.config, ~/.local and ~/Documents, with
// sizes and times. Two snapshots differ where something was written there.
class HomeSnapshot {
public:
    static HomeSnapshot take();
    // One line per entry added, removed or changed since `before`.
    QStringList changesSince(const HomeSnapshot& before) const;

private:
    QStringList entries_;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "app/main/MainWindow.h"
#include "support/Controls.h"
#include "support/Files.h"
#include "support/TolvexSession.h"

#include <QAction>
#include <QByteArray>
#include <QEvent>
#include <QMenu>
#include <QProgressBar>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// Counts the times the watched widget is shown: a bar that flashes up and
// goes within one check is still seen.
struct ShowCounter : QObject {
    int shows = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show) ++shows;
        return false;
    }
};

// Real windows on a scripted platform, with a temporary folder for files.
class TolvexTest : public ::testing::Test, protected TolvexSession {
protected:
    // The file `name` in the session's folder, holding `bytes`.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        if (!WriteFile(path(name), bytes)) ADD_FAILURE() << "cannot write " << name.toStdString();
        return path(name);
    }

    QByteArray readFile(const QString& name) const { return ReadFile(path(name)); }

    // Bytes 0, 1, 2, ... n-1 (mod 256).
    static QByteArray counting(int n)
    {
        QByteArray bytes(n, '\0');
        for (int i = 0; i < n; ++i) bytes[i] = char(i & 0xFF);
        return bytes;
    }

    void goTo(const QString& typed)
    {
        platform.inputAnswers.push_back(typed);
        mainWindow().goToAction()->trigger();
    }

    // The main window's menus ("fileMenu", "dumpMenu", ...) and its progress
    // bar, found by their object names.
    QMenu* menu(const char* name) { return Named<QMenu>(mainWindow(), name); }
    QProgressBar* progressBar() { return Named<QProgressBar>(mainWindow(), "ProgressBar"); }

    QStringList log() const
    {
        QStringList lines;
        for (const auto& l : windows->mainWindow->log().lines()) lines << l;
        return lines;
    }
};

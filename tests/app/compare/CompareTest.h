// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once
// What the comparison's tests share: Dump > Compare with... answered, the
// events run until the work ends, the list's rows and the log's last lines.

#include "support/Fixture.h"

#include "app/compare/CompareWindow.h"
#include "app/compare/DifferenceModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTreeView>

#include <functional>
#include <vector>

class CompareTest : public TolvexTest {
protected:
    // Runs the events until `done` or a minute has passed.
    static bool waitFor(const std::function<bool()>& done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > 60000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    // Dump > Compare with... with the file dialog answering `other`; the
    // window, or nullptr when none shows.
    CompareWindow* compareWith(const QString& other)
    {
        platform.fileAnswers.push_back(other);
        mainWindow().compareAction()->trigger();
        CompareWindow* window = mainWindow().compareWindow();
        return window && window->isVisible() ? window : nullptr;
    }

    // The same, then the events until the comparison has ended.
    CompareWindow* compared(const QString& other)
    {
        CompareWindow* window = compareWith(other);
        if (window) {
            EXPECT_TRUE(finished(*window)) << window->stateText().toStdString();
        }
        return window;
    }

    static bool finished(const CompareWindow& window)
    {
        return waitFor([&] { return window.state() != CompareWindow::State::Running; });
    }

    // The list's rows, each its columns' texts.
    static std::vector<QStringList> rows(const CompareWindow& window)
    {
        std::vector<QStringList> all;
        const QAbstractItemModel* model = window.listView()->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList columns;
            for (int c = 0; c < model->columnCount(); ++c) columns << model->index(r, c).data().toString();
            all.push_back(columns);
        }
        return all;
    }

    // A copy of `bytes` with every byte of each run (address, length) inverted.
    static QByteArray inverted(QByteArray bytes, const std::vector<std::pair<qsizetype, qsizetype>>& runs)
    {
        for (const auto& [at, n] : runs)
            for (qsizetype k = at; k < at + n; ++k) bytes[k] = char(~bytes.at(k));
        return bytes;
    }

    QStringList lastLines(int count) const
    {
        const QStringList all = log();
        return all.mid(std::max<qsizetype>(0, all.size() - count));
    }
};

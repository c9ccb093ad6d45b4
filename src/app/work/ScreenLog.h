// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QString>
#include <deque>

// The lines of the screen log: at most Capacity, the oldest dropped first.
// An empty log and a log holding one empty line differ here, though a text
// view shows both alike.
class ScreenLog {
public:
    static constexpr int Capacity = 100;

    void add(const QString& line);
    void clear();
    int count() const { return static_cast<int>(lines_.size()); }
    const std::deque<QString>& lines() const { return lines_; }
    // The lines joined by line feeds, as the view shows them.
    QString text() const;

private:
    std::deque<QString> lines_;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QString>

// What `tolvex --history FILE` prints and ends with.
struct HistoryReport {
    int exitCode = 0;
    QString standardOutput; // one line per write, oldest first, with its state as the History dialog shows it
    QString standardError;  // one line when there is no history
};

// The history of the file named `fileName` (absolute), for the command
// line: the history of that very file (its identity now), never another's.
HistoryReport HistoryOf(const QString& fileName);

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QString>

// Where commands tell the user what they did: lines appended to the main
// window's log, and the text of its status bar.
class LogAndStatus {
public:
    virtual ~LogAndStatus() = default;
    virtual void addLine(const QString& text) = 0;
    virtual void showStatus(const QString& text) = 0;
};

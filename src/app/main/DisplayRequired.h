// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QtMessageHandler>
#include <QStringList>

// While the application object connects to the display: when Qt finds none
// it can use, the program says so in one line, names the commands that need
// no display, and ends with exit code 2, instead of Qt's abort. What Qt
// reports on the way is held back, and shown as it was once a display is
// found.
class DisplayRequired {
public:
    DisplayRequired();
    ~DisplayRequired();
    DisplayRequired(const DisplayRequired&) = delete;
    DisplayRequired& operator=(const DisplayRequired&) = delete;

    // The line said when there is no display, for the environment as it is.
    static QString refusalText();

private:
    QtMessageHandler previous_;
};

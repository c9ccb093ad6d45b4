// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QString>

// Where a dump's lines go: the screen's log or the printer. A line is written
// straight into room() (MaxDumpLineLength characters), then kept.
class LineSink {
public:
    virtual ~LineSink() = default;
    virtual char16_t* room() = 0;
    virtual void keep(int length) = 0;
    // Makes the lines kept so far visible; called while the dump runs and at its end.
    virtual void show() {}
};

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QRect>
#include <QSize>

#include <optional>

// Where a window goes beside the main one so that it covers none of it, and
// a click meant for the one never lands in the other.
struct SideBySide {
    QRect window;             // the window's frame
    std::optional<QRect> main; // the main window's frame, when the two must share the screen
};

// For a window whose frame wants `wanted`, beside the main window's frame
// `main` on the `screen`'s available area: to its right, else to its left,
// else narrowed to the wider side's room when that holds `minimumWidth` (the
// narrowest the window can be), else the screen shared by the two, side by
// side, the window no narrower than `minimumWidth`.
SideBySide PlaceBeside(const QRect& screen, const QRect& main, const QSize& wanted, int minimumWidth);

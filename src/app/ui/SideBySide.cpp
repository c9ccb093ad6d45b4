// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/ui/SideBySide.h"

#include <algorithm>

namespace {

constexpr int Gap = 8;

} // namespace

SideBySide PlaceBeside(const QRect& screen, const QRect& main, const QSize& wanted, int minimumWidth)
{
    const int height = std::min(wanted.height(), screen.height());
    const int top = std::clamp(main.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - height));
    const int rightRoom = screen.right() - main.right() - Gap;
    const int leftRoom = main.left() - screen.left() - Gap;
    if (rightRoom >= wanted.width()) return {QRect(main.right() + 1 + Gap, top, wanted.width(), height), {}};
    if (leftRoom >= wanted.width()) return {QRect(main.left() - Gap - wanted.width(), top, wanted.width(), height), {}};
    if (std::max(rightRoom, leftRoom) >= minimumWidth) {
        if (rightRoom >= leftRoom) return {QRect(main.right() + 1 + Gap, top, rightRoom, height), {}};
        return {QRect(screen.left(), top, leftRoom, height), {}};
    }
    // No room on either side: each takes half of the screen, the window no
    // less than it can be narrowed to (a window cannot be made narrower than
    // that, and would run off the screen), the main window the rest.
    const int half = (screen.width() - Gap) / 2;
    const int width = std::min(std::max(screen.width() - Gap - half, minimumWidth), screen.width() - Gap - 1);
    const int mainWidth = screen.width() - Gap - width;
    const QRect mainHalf(screen.left(), std::max(screen.top(), std::min(main.top(), screen.bottom() + 1 - main.height())),
                         mainWidth, std::min(main.height(), screen.height()));
    return {QRect(screen.left() + mainWidth + Gap, top, width, height), mainHalf};
}

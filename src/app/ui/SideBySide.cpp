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
    // No room on either side: each takes half of the screen.
    const int half = (screen.width() - Gap) / 2;
    const QRect mainHalf(screen.left(), std::max(screen.top(), std::min(main.top(), screen.bottom() + 1 - main.height())),
                         half, std::min(main.height(), screen.height()));
    return {QRect(screen.left() + half + Gap, top, screen.width() - half - Gap, height), mainHalf};
}

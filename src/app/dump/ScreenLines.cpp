// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/dump/ScreenLines.h"

#include "app/work/LogAndStatus.h"

void ScreenLines::keep(int length)
{
    length_[next_] = length;
    next_ = next_ + 1 == Size ? 0 : next_ + 1;
    if (held_ < Size) ++held_;
}

void ScreenLines::show()
{
    for (int i = held_; i > 0; --i) {
        // `next_ - i` can be negative; adding Size first keeps the remainder a valid index.
        const int at = (next_ - i + Size) % Size;
        screen_.addLine(QString(reinterpret_cast<const QChar*>(text_[at].data()), length_[at]));
    }
    held_ = 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/work/ScreenLog.h"

void ScreenLog::add(const QString& line)
{
    if (count() >= Capacity) lines_.pop_front();
    lines_.push_back(line);
}

void ScreenLog::clear()
{
    lines_.clear();
}

QString ScreenLog::text() const
{
    QString result;
    qsizetype size = 0;
    for (const auto& l : lines_) size += l.size() + 1;
    result.reserve(size);
    bool first = true;
    for (const auto& l : lines_) {
        if (!first) result += u'\n';
        result += l;
        first = false;
    }
    return result;
}

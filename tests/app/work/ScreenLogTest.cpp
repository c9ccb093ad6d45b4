// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/work/ScreenLog.h"

#include <gtest/gtest.h>

// Checks the log's limit of 100 lines and how its lines join into text, by filling a new log up to
// and past the limit.
TEST(ScreenLog, KeepsTheLast100LinesDroppingTheOldestFirst)
{
    ScreenLog log;
    for (int i = 0; i < 99; ++i) log.add(QString::number(i));
    EXPECT_EQ(log.count(), 99);
    log.add(QStringLiteral("99"));
    EXPECT_EQ(log.count(), 100);
    EXPECT_EQ(log.lines().front(), "0");
    log.add(QStringLiteral("100"));
    EXPECT_EQ(log.count(), 100);
    EXPECT_EQ(log.lines().front(), "1");
    EXPECT_EQ(log.lines().back(), "100");
}

TEST(ScreenLog, AnEmptyLineCountsAndAClearedLogIsEmpty)
{
    ScreenLog log;
    log.add(QString());
    log.add(QStringLiteral("a"));
    // Line breaks stand between lines only, so the empty first line shows as a leading break.
    EXPECT_EQ(log.text(), "\na");
    log.clear();
    EXPECT_EQ(log.count(), 0);
    log.add(QStringLiteral("b"));
    EXPECT_EQ(log.text(), "b");
}

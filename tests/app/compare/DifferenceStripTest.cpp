// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// The picture's parts and the summary's sentences, apart from any window.
#include "core/compare/DifferenceList.h"
#include "core/compare/DifferenceStrip.h"

#include <gtest/gtest.h>

// A strip of 1000 bytes compared, 200 past the shorter file, in parts of 10:
// a stretch differs when one of its parts holds a differing byte, else it is
// not compared while the comparison has not passed it, else past the shorter
// file when it reaches there, else equal.
TEST(DifferenceStripTest, EachStretchTellsWhatItsPartsHold)
{
    DifferenceStrip strip(CompareSpan{0, 1000, 0}, 1200, 120);
    ASSERT_EQ(strip.partBytes(), 10);
    ASSERT_EQ(strip.parts(), 120);
    strip.spread(95, 10, [&](int part, std::int64_t n) { strip.add(part, n); }); // parts 9 and 10
    EXPECT_EQ(strip.differingBytes(9), 5);
    EXPECT_EQ(strip.differingBytes(10), 5);
    strip.setCompared(500);
    struct Case {
        std::int64_t from, to;
        StripState state;
    };
    const Case cases[] = {
        {0, 90, StripState::Equal},
        {0, 91, StripState::Differs},     // part 9, though its byte 90 is equal
        {100, 110, StripState::Differs},
        {110, 500, StripState::Equal},
        {110, 501, StripState::NotCompared},
        {995, 1005, StripState::NotCompared}, // compared in part, past in part
        {1000, 1200, StripState::Past},
        {1200, 1300, StripState::Past},   // outside: nothing to compare
    };
    for (const Case& c : cases) EXPECT_EQ(strip.state(c.from, c.to), c.state) << c.from << "-" << c.to;

    strip.setCompared(1000);
    EXPECT_EQ(strip.state(995, 1005), StripState::Past);
    // Take theirs makes a range equal: its bytes go from their parts.
    strip.spread(95, 10, [&](int part, std::int64_t n) { strip.add(part, -n); });
    EXPECT_EQ(strip.state(0, 1000), StripState::Equal);
    EXPECT_EQ(strip.partOf(-1), -1);
    EXPECT_EQ(strip.partOf(1199), 119);
    EXPECT_EQ(strip.partOf(1200), -1);
}

// The summary in the singular and the plural, during and after the work,
// with the bytes past the shorter file and the list's limit.
TEST(DifferenceStripTest, TheSummarySaysWhatWasCounted)
{
    struct Case {
        SummaryFacts facts;
        const char* text;
    };
    const Case cases[] = {
        {{0, 0, true, 0, 0, false, 10}, "No byte differs."},
        {{0, 0, false, 0, 0, false, 10}, "No byte differs so far."},
        {{1, 1, true, 0, 1, false, 10}, "1 range differs, 1 byte in all. 1 byte of the other file lies past the end of "
                                        "the open file."},
        {{3, 40, false, 2, 0, true, 10}, "So far 3 ranges differ, 40 bytes in all. 2 bytes of the open file lie past "
                                         "the end of the other. The list stops at 10 ranges; the counting goes on."},
        {{30, 40, true, 0, 0, true, 10}, "30 ranges differ, 40 bytes in all. The list holds the first 10 ranges only."},
    };
    for (const Case& c : cases) EXPECT_EQ(SummaryText(c.facts), QString::fromLatin1(c.text));
}

// The list keeps its first ranges; Take theirs makes one equal, whole or in part.
TEST(DifferenceStripTest, TheListKeepsItsRoomAndTakenRangesCountAsEqual)
{
    DifferenceList list(3);
    std::vector<ListedDifference> found(5);
    for (std::size_t i = 0; i < found.size(); ++i) found[i].range = {std::int64_t(10 * i), 4};
    EXPECT_EQ(list.add(found), 3u);
    list.setCounted(5, 20);
    EXPECT_TRUE(list.cut());
    EXPECT_EQ(list.holding(22), std::optional<std::size_t>(2));
    EXPECT_EQ(list.holding(24), std::nullopt);
    list.madeEqual(1, 4);
    EXPECT_TRUE(list.at(1).equalNow);
    list.madeEqual(2, 1);
    EXPECT_EQ(list.at(2).range, (Difference{21, 3}));
    EXPECT_EQ(list.ranges(), 4);
    EXPECT_EQ(list.bytes(), 15);
    list.madeEqual(1, 4); // already equal: counted once
    EXPECT_EQ(list.bytes(), 15);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// The range a checksum covers, as From and To are typed.
#include "core/checksum/ChecksumRange.h"

#include <gtest/gtest.h>

// The range's rules without a window: both ends bytes of the file, To not
// before From, addresses as wide as the file needs; an empty file has one range.
TEST(ChecksumRangeTest, FromAndToMustBeBytesOfTheFileInOrder)
{
    constexpr std::int64_t FiveGiB = std::int64_t(5) << 30;
    struct Case {
        const char* from;
        const char* to;
        std::int64_t size;
        ChecksumRange range;  // when taken
        const char* refusal;  // else the warning
    };
    const Case cases[] = {
        {"0", "FF", 256, {0, 256}, nullptr},
        {"10", "10", 256, {16, 1}, nullptr},
        {"1f", "2a", 256, {31, 12}, nullptr},
        {"100000000", "13FFFFFFF", FiveGiB, {std::int64_t(1) << 32, std::int64_t(1) << 30}, nullptr},
        {"whatever", "", 0, {0, 0}, nullptr},
        {"", "FF", 256, {}, "From is empty: type a hexadecimal address."},
        {"0", " ", 256, {}, "To is empty: type a hexadecimal address."},
        {"xyz", "FF", 256, {}, "From \"xyz\" is not a hexadecimal address."},
        {"0", "-1", 256, {}, "To \"-1\" is not a hexadecimal address."},
        {"100", "1FF", 256, {}, "From 100 lies past the end of the file, whose last byte is 000000FF."},
        {"0", "100", 256, {}, "To 100 lies past the end of the file, whose last byte is 000000FF."},
        {"0", "140000000", FiveGiB, {}, "To 140000000 lies past the end of the file, whose last byte is 13FFFFFFF."},
        {"80", "7F", 256, {}, "To 0000007F comes before From 00000080."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + ".." + c.to);
        const auto read = ReadChecksumRange(QString::fromLatin1(c.from), QString::fromLatin1(c.to), c.size);
        if (c.refusal) {
            ASSERT_TRUE(std::holds_alternative<RangeRefused>(read));
            EXPECT_EQ(std::get<RangeRefused>(read).text, QString::fromLatin1(c.refusal));
        } else {
            ASSERT_TRUE(std::holds_alternative<ChecksumRange>(read)) << std::get<RangeRefused>(read).text.toStdString();
            EXPECT_EQ(std::get<ChecksumRange>(read), c.range);
        }
    }
    EXPECT_EQ(ChecksumRangeText({0, 256}, 256), "From 00000000 to 000000FF: 256 bytes, the whole file.");
    EXPECT_EQ(ChecksumRangeText({16, 1}, 256), "From 00000010 to 00000010: 1 byte.");
    EXPECT_EQ(ChecksumRangeText({std::int64_t(1) << 32, 16}, FiveGiB), "From 100000000 to 10000000F: 16 bytes.");
    EXPECT_EQ(ChecksumRangeText({0, 0}, 0), "The file is empty: the checksums of no bytes.");
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "rtl/TextConv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

using rtl::StrToInt;

// A row with a value must convert to exactly that value, while a row with std::nullopt must be
// refused outright, with no partial result: "1 " yields nothing rather than 1.
TEST(TextConv, StrToIntAcceptsDecimalAndDollarHex)
{
    struct Case { const char* text; std::optional<std::int32_t> value; };
    // A sign goes with decimal only. Hex is taken as a 32-bit pattern, so $80000000 is INT32_MIN
    // and $FFFFFFFF is -1. The limit is on the value, not the digit count: $00000000010 is 16, but
    // $100000000 is refused.
    const Case cases[] = {
        {"0", 0}, {"255", 255}, {"+7", 7}, {"-1", -1}, {"007", 7},
        {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt}, {"-2147483649", std::nullopt},
        {"$FF", 255}, {"$ff", 255}, {"$0", 0}, {"$00000000010", 16},
        {"$7FFFFFFF", INT32_MAX}, {"$80000000", INT32_MIN}, {"$FFFFFFFF", -1},
        {"$100000000", std::nullopt}, {"$", std::nullopt}, {"", std::nullopt},
        {"-$FF", std::nullopt}, {"+$1", std::nullopt}, {"$$1", std::nullopt},
        {"$1 ", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt}, {"$-1", std::nullopt},
        {"0x10", std::nullopt}, {"1e3", std::nullopt}, {"-", std::nullopt}, {"$G", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(StrToInt(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(TextConv, HexAndTrim)
{
    EXPECT_EQ(rtl::IntToHex8(0), "00000000");
    EXPECT_EQ(rtl::IntToHex8(1234), "000004D2");
    EXPECT_EQ(rtl::IntToHex8(-1), "FFFFFFFF");
    // Control characters such as \x01 are trimmed along with blanks, while the blank inside the
    // text stays.
    EXPECT_EQ(rtl::TrimText(QStringLiteral(" \t\r\n ab c\x01 ")), "ab c");
    EXPECT_EQ(rtl::TrimText(QStringLiteral("   ")), "");
}

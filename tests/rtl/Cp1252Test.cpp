// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "rtl/Cp1252.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

TEST(Cp1252, EveryByteRoundTripsAndForeignCharactersAreRefused)
{
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(rtl::CharToCp1252(rtl::Cp1252ToChar(std::uint8_t(b))), std::optional<std::uint8_t>(b)) << b;
    EXPECT_EQ(rtl::CharToCp1252(QChar(0x20AC)), std::optional<std::uint8_t>(0x80)); // euro sign
    EXPECT_EQ(rtl::CharToCp1252(QChar(u'é')), std::optional<std::uint8_t>(0xE9));
    EXPECT_EQ(rtl::CharToCp1252(QChar(0x0100)), std::nullopt);  // A with macron
    EXPECT_EQ(rtl::CharToCp1252(QChar(0x4E2D)), std::nullopt);  // a CJK character
}

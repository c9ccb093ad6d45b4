// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "rtl/Cp1252.h"

namespace rtl {

namespace {

// 0x80 to 0x9F; the rest of the page is Latin-1.
constexpr char16_t High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QChar Cp1252ToChar(std::uint8_t byte)
{
    if (byte >= 0x80 && byte <= 0x9F) return QChar(High[byte - 0x80]);
    return QChar(char16_t(byte));
}

std::optional<std::uint8_t> CharToCp1252(QChar c)
{
    const char16_t u = c.unicode();
    // 80h to 9Fh must go through the table: U+0081 is found there and gives 81h, but U+0080 is not
    // and gives none.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<std::uint8_t>(u);
    for (int i = 0; i < 32; ++i)
        if (High[i] == u) return static_cast<std::uint8_t>(0x80 + i);
    return std::nullopt;
}

} // namespace rtl

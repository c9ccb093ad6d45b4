// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/dump/DumpLine.h"

#include <QStringView>
#include <array>
#include <cstddef>

// The dump's formats, in the order of their items in the Options menu.
enum class DumpFormat { Bits8, Bits16 };

// What a format is: its Options menu item, the unit its lines show the
// bytes in (a dump's count is raised to whole units), its line writer, and
// the writer of the other file's line under it during a comparison.
struct DumpFormatInfo {
    DumpFormat format;
    QStringView caption;
    int bytesPerUnit;
    LineWriter writer;
    OtherLineWriter otherWriter;
};

inline constexpr std::array DumpFormats{
    DumpFormatInfo{DumpFormat::Bits8, u"Dump format: 8 bits", 1, WriteLine8, WriteOtherLine8},
    DumpFormatInfo{DumpFormat::Bits16, u"Dump format: 16 bits", 2, WriteLine16, WriteOtherLine16},
};

constexpr const DumpFormatInfo& Describe(DumpFormat format)
{
    return DumpFormats[static_cast<std::size_t>(format)];
}

// Rows in the order of the enumeration, each unit a divisor of a line's 16
// bytes, so that only a dump's last line can hold a part of a unit.
static_assert([] {
    for (std::size_t i = 0; i < DumpFormats.size(); ++i)
        if (DumpFormats[i].format != DumpFormat(i) || 16 % DumpFormats[i].bytesPerUnit != 0) return false;
    return true;
}());

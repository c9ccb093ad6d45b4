// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QChar>
#include <cstdint>
#include <optional>

namespace rtl {

// The Windows-1252 code page, the one the display table is drawn from.
// Bytes 81, 8D, 8F, 90 and 9D have no character; they map to the C1 control
// of the same number so that every byte still has a distinct character.
QChar Cp1252ToChar(std::uint8_t byte);

// The Windows-1252 byte of a character, or none when the code page has no
// such character (a typed character that cannot be written).
std::optional<std::uint8_t> CharToCp1252(QChar c);

} // namespace rtl

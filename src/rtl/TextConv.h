// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace rtl {

// Converts text to a signed 32-bit integer. Accepted: an optional "+" or "-"
// followed by decimal digits within the 32-bit range, or "$" followed by
// hexadecimal digits of either case with any leading zeros and at most 8
// significant digits (80000000 to FFFFFFFF give negative numbers).
// Nothing else: no blank, no sign before "$", no other prefix.
std::optional<std::int32_t> StrToInt(const QString& text);

// The value as 8 upper-case hexadecimal digits (two's complement when negative).
QString IntToHex8(std::int32_t value);

// The value as upper-case hexadecimal digits, at least `digits` of them.
QString IntToHex(std::uint64_t value, int digits);

// Hexadecimal digits of either case, any leading zeros and at most 16
// significant digits, as an unsigned 64-bit number; nothing else.
std::optional<std::uint64_t> HexToUInt64(QStringView digits);

// The text without its leading and trailing blanks and control characters.
QString TrimText(const QString& text);

// The text with a to z made upper case and every other character as it is.
// Unicode's own upper case would make hexadecimal digits of characters that
// are none (U+FB00, the "ff" ligature, gives "FF").
QString UpperAscii(const QString& text);

// Whether the text holds a line feed or a carriage return: such a text
// cannot stand on one line of a file and read back as it was.
bool HasLineBreak(const QString& text);

enum class HexPairsResult { Ok, OddLength, TooManyBytes, InvalidDigit };

// Reads pairs of hexadecimal digits of either case into `bytes`; blanks
// (U+0020) are ignored wherever they stand. The checks come in this order:
// an odd number of digits, more than `maxBytes` bytes, a character that is
// not a digit. `bytes` is set only when the result is Ok.
HexPairsResult ParseHexPairs(const QString& text, int maxBytes, QByteArray& bytes);

// A file's name as the messages quote it: « name ».
QString QuotedName(const QString& name);

} // namespace rtl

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

// The text without its leading and trailing blanks and control characters.
QString TrimText(const QString& text);

} // namespace rtl

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QChar>
#include <QString>
#include <optional>

namespace rtl {

// Converts typed text to the nearest double. Accepted: an optional "+" or
// "-", decimal digits with at most one `separator` (at least one digit in
// all), and an optional exponent: "E" or "e", an optional sign, digits.
// Nothing else, no blanks. A value beyond the double range is a failure;
// one too small for it becomes the nearest double (a denormal or zero).
std::optional<double> StrToFloat(const QString& text, QChar separator);

} // namespace rtl

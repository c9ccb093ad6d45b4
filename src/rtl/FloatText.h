// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QChar>
#include <QString>
#include <cstdint>

namespace rtl {

// The decimal separator of floating-point text, shown and typed. It is the
// user's (QLocale::system()) unless set; tests set it.
QChar DecimalSeparator();
void SetDecimalSeparator(QChar separator);
QChar SystemDecimalSeparator();

// The display formats of floating-point values, by format index.
enum FloatFormat : std::uint8_t {
    ffGeneric = 0,     // "%g"
    ffNoDecimals = 1,  // "%d" of the value rounded to an integer
    ffDecimals1 = 2,   // "%20.1f" .. "%20.4f"
    ffDecimals2 = 3,
    ffDecimals3 = 4,
    ffDecimals4 = 5,
    ffScientific = 6,  // "%e"
};

// Decimal rounding in these texts takes halves away from zero; infinities
// show as INF whatever their sign, NaNs as NAN; zero never shows a sign.

// "%g": at most 15 significant digits, trailing zeros dropped; exponent
// notation ("1E20", "1E-5") beyond 15 integer digits or below 0.0001.
QString FormatGeneral(double value);
// "%20.nf" without the alignment blanks: exactly `decimals` digits after the
// separator, no grouping; more than 18 integer digits come out as FormatGeneral.
QString FormatFixed(double value, int decimals);
// "%e": d.dddddddddddddddE+ddd, 15 significant digits, at least 3 exponent digits.
QString FormatScientific(double value);

// The nearest signed 32-bit integer, halves to the even neighbour. Throws
// InvalidOperationError for an infinity, a NaN or a value out of range.
std::int32_t RoundToInt32(double value);

// The text of `value` in the given format; an unknown index gives "%g".
// ffNoDecimals throws as RoundToInt32 does.
QString FormatFloat(double value, std::uint8_t format);

} // namespace rtl

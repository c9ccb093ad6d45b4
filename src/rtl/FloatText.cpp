// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "rtl/FloatText.h"

#include "rtl/Errors.h"

#include <QLocale>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace rtl {

namespace {

// Formats doubles as text from their exact decimal digits. Each formatter first turns away NaN and
// infinities, then has exactDecimal() expand the value and rounded() cut it once, so no digit is
// rounded twice; the sign is added last. The decimal separator is shared static state, read from
// the system on first use unless it was set before.
std::optional<QChar>& separatorSlot()
{
    static std::optional<QChar> separator;
    return separator;
}

// A non-negative value as 0.digits x 10^exponent; no digits means zero.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// The exact decimal expansion of |value| (a finite double has at most 767
// significant digits, so this never rounds).
Decimal exactDecimal(double value)
{
    char buffer[800];
    // 781 digits cover the 767 possible. With the point, an exponent such as "e+308" and the final
    // null, that takes 788 of the 800 bytes.
    std::snprintf(buffer, sizeof buffer, "%.780e", std::fabs(value));
    Decimal d;
    const char* p = buffer;
    for (; *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits.push_back(*p);
    // printf puts one digit before the point, Decimal none, hence the 1 added: 1234.5 prints as
    // 1.2345...e+03 and becomes digits 12345, exponent 4.
    d.exponent = std::atoi(p + 1) + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.exponent = 0;
    return d;
}

// Keeps at most `significant` digits and no digit below 10^-decimals;
// the first dropped digit, 5 or more, rounds up.
Decimal rounded(Decimal d, int significant, int decimals)
{
    if (d.digits.empty()) return d;
    // The number of leading digits to keep. It can be 0 and still round up: 0.05 to one decimal
    // has exponent -1, keeps nothing, and its dropped 5 makes 0.1.
    const long keep = std::min<long>(significant, long(d.exponent) + decimals);
    if (keep >= long(d.digits.size())) return d;
    // Even the first digit lies below the first dropped place, so that place holds 0 and the value
    // rounds to zero.
    if (keep < 0) return {};
    const bool up = d.digits[std::size_t(keep)] >= '5';
    d.digits.resize(std::size_t(keep));
    if (up) {
        std::size_t i = d.digits.size();
        while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
        // The carry ran through every kept digit: 9.96 to one decimal keeps 99, which becomes 100
        // with the exponent raised from 1 to 2, that is 10.
        if (i == 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[i - 1];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.exponent = 0;
    return d;
}

// The digit of weight 10^(exponent - 1 - index), '0' outside the digits.
char digitAt(const Decimal& d, long index)
{
    return index >= 0 && index < long(d.digits.size()) ? d.digits[std::size_t(index)] : '0';
}

std::optional<QString> nonFinite(double value)
{
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return QStringLiteral("INF");
    return std::nullopt;
}

QString withSign(double value, const Decimal& d, QString text)
{
    // A value rounded to zero loses its sign: -0.001 to two decimals shows no minus.
    if (std::signbit(value) && !d.digits.empty()) text.prepend(u'-');
    return text;
}

QString exponentText(int exponent, bool plusSign, int minDigits)
{
    QString text = QString::number(std::abs(exponent)).rightJustified(minDigits, u'0');
    if (exponent < 0) return u'-' + text;
    return plusSign ? u'+' + text : text;
}

} // namespace

QChar SystemDecimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.front();
}

QChar DecimalSeparator()
{
    auto& slot = separatorSlot();
    if (!slot) slot = SystemDecimalSeparator();
    return *slot;
}

void SetDecimalSeparator(QChar separator)
{
    separatorSlot() = separator;
}

QString FormatGeneral(double value)
{
    if (auto special = nonFinite(value)) return *special;
    const Decimal d = rounded(exactDecimal(value), 15, 9999);
    if (d.digits.empty()) return QStringLiteral("0");
    const std::string& digits = d.digits;
    QString text;
    // Plain notation covers exponents -3 to 15: 0.0001 is written out, 0.00001 becomes 1E-5.
    if (d.exponent > 15 || d.exponent < -3) {
        text += QLatin1Char(digits[0]);
        if (digits.size() > 1) text += DecimalSeparator() + QString::fromLatin1(digits.substr(1));
        text += u'E' + exponentText(d.exponent - 1, false, 1);
    } else if (d.exponent <= 0) {
        text = u'0' + QString(DecimalSeparator()) + QString(-d.exponent, u'0') + QString::fromLatin1(digits);
    } else {
        // digitAt() supplies the zeros that were trimmed: 1500 is held as digits 15 with exponent
        // 4.
        for (long i = 0; i < d.exponent; ++i) text += QLatin1Char(digitAt(d, i));
        if (long(digits.size()) > d.exponent)
            text += DecimalSeparator() + QString::fromLatin1(digits.substr(std::size_t(d.exponent)));
    }
    return withSign(value, d, text);
}

QString FormatFixed(double value, int decimals)
{
    if (auto special = nonFinite(value)) return *special;
    const Decimal exact = exactDecimal(value);
    // From 10^18 up, the fixed form gives way to the general one.
    if (exact.exponent > 18) return FormatGeneral(value);
    const Decimal d = rounded(exact, 9999, decimals);
    QString text;
    if (d.exponent <= 0) text = QStringLiteral("0");
    for (long i = 0; i < d.exponent; ++i) text += QLatin1Char(digitAt(d, i));
    if (decimals > 0) {
        text += DecimalSeparator();
        // Decimal m has weight 10^-m, hence this index. It is negative for zeros after the
        // separator: 0.05 has exponent -1, so m = 1 reads index -1 and m = 2 reads index 0, the 5.
        for (int m = 1; m <= decimals; ++m) text += QLatin1Char(digitAt(d, long(d.exponent) - 1 + m));
    }
    return withSign(value, d, text);
}

QString FormatScientific(double value)
{
    if (auto special = nonFinite(value)) return *special;
    const Decimal d = rounded(exactDecimal(value), 15, 9999);
    QString text = QLatin1Char(digitAt(d, 0)) + QString(DecimalSeparator());
    for (long i = 1; i < 15; ++i) text += QLatin1Char(digitAt(d, i));
    // Zero has no digits and exponent 0; without this case it would show an exponent of -1.
    text += u'E' + exponentText(d.digits.empty() ? 0 : d.exponent - 1, true, 3);
    return withSign(value, d, text);
}

std::int32_t RoundToInt32(double value)
{
    if (!std::isfinite(value)) throw InvalidOperationError();
    double whole = std::floor(value);
    const double part = value - whole; // exact
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    if (part > 0.5 || (part == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    // Tested after rounding, so 2147483647.4 passes and 2147483647.5 throws.
    if (whole < -2147483648.0 || whole > 2147483647.0) throw InvalidOperationError();
    return static_cast<std::int32_t>(whole);
}

QString FormatFloat(double value, std::uint8_t format)
{
    switch (format) {
    // The one format that throws, for NaN, infinities and values outside 32 bits; the others give
    // text for them.
    case ffNoDecimals: return QString::number(RoundToInt32(value));
    case ffDecimals1: return FormatFixed(value, 1);
    case ffDecimals2: return FormatFixed(value, 2);
    case ffDecimals3: return FormatFixed(value, 3);
    case ffDecimals4: return FormatFixed(value, 4);
    case ffScientific: return FormatScientific(value);
    default: return FormatGeneral(value);
    }
}

} // namespace rtl

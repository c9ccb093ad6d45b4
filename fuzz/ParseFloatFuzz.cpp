// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// ParseItemFloat: the "Edit file" dialog's floating-point conversion of its edit
// field, with "." and "," as the decimal separator, and the display formats
// read back through it.

#include "rtl/FloatParse.h"
#include "rtl/FloatText.h"
#include "FuzzSupport.h"
#include "core/edit/ItemCodec.h"

#include <cerrno>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

// Optional sign; digits with at most one separator, at least one digit;
// optional exponent: E or e, optional sign, digits. ASCII digits only.
bool matchesGrammar(const QString& text, QChar separator)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto digit = [&](qsizetype at) { return at < n && text[at] >= u'0' && text[at] <= u'9'; };
    if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
    int digits = 0;
    while (digit(i)) ++i, ++digits;
    if (i < n && text[i] == separator) {
        ++i;
        while (digit(i)) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (text[i] == u'E' || text[i] == u'e')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
        if (!digit(i)) return false;
        while (digit(i)) ++i;
    }
    return i == n;
}

// The nearest double, or none beyond the double range.
std::optional<double> expectedValue(const QString& text, QChar separator)
{
    if (!matchesGrammar(text, separator)) return std::nullopt;
    QString ascii = text;
    ascii.replace(separator, u'.');
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    errno = 0;
    const double value = strtod_l(ascii.toLatin1().constData(), nullptr, c);
    if (std::isinf(value)) return std::nullopt;
    return value;
}

bool sameDouble(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

QString show(std::optional<double> v)
{
    if (!v) return QStringLiteral("none");
    char digits[40];
    std::snprintf(digits, sizeof digits, "%.17g", *v);
    return QString::fromLatin1(digits);
}

// From 1.797693134862315E308 up, 15 significant digits round beyond the
// largest double: such a text cannot be read back, by the rule that a value
// beyond the double range is refused.
constexpr double ShownBeyondRange = 1.797693134862315e308;

void checkFormatsReadBack(double value, QChar separator)
{
    for (std::uint8_t format : {rtl::ffGeneric, rtl::ffDecimals1, rtl::ffDecimals2, rtl::ffDecimals3,
                                rtl::ffDecimals4, rtl::ffScientific}) {
        const QString shown = rtl::FormatFloat(value, format);
        const auto again = rtl::StrToFloat(shown, separator);
        if (!again) {
            FUZZ_CHECK(std::fabs(value) >= ShownBeyondRange,
                       QStringLiteral("%1 shown in format %2 as \"%3\" does not read back").arg(show(value)).arg(format).arg(shown));
            continue;
        }
        // Reading what is shown and showing it again changes nothing.
        const QString reshown = rtl::FormatFloat(*again, format);
        FUZZ_CHECK(reshown == shown, QStringLiteral("%1 format %2: \"%3\" then \"%4\"").arg(show(value)).arg(format).arg(shown, reshown));
    }
    if (std::fabs(value) < 2147483647.0) {
        const QString shown = rtl::FormatFloat(value, rtl::ffNoDecimals);
        const auto again = rtl::StrToFloat(shown, separator);
        FUZZ_CHECK(again && *again == double(rtl::RoundToInt32(value)), shown);
    }
}

} // namespace

FUZZ_INITIALIZE(FuzzApp::instance())

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const QChar separator = (input.byte() & 1) ? QChar(u',') : QChar(u'.');
    const QString typed = input.text();

    const auto bare = rtl::StrToFloat(typed, separator);
    const auto expected = expectedValue(typed, separator);
    FUZZ_CHECK(bare.has_value() == expected.has_value() && (!bare || sameDouble(*bare, *expected)),
               QStringLiteral("\"%1\" gave %2, expected %3").arg(typed, show(bare), show(expected)));

    rtl::SetDecimalSeparator(separator);
    const QString text = FuzzApp::instance().typeEditValue(typed);
    double floatValue = 12345.5;
    const bool accepted = ParseItemFloat(text, floatValue);
    const auto wanted = expectedValue(ExpectedTrim(text), separator);
    FUZZ_CHECK(accepted == wanted.has_value(), QStringLiteral("ParseItemFloat \"%1\": %2").arg(text).arg(accepted));
    FUZZ_CHECK(sameDouble(floatValue, wanted ? *wanted : 12345.5),
               QStringLiteral("value %1 for \"%2\"").arg(show(floatValue), text));
    if (!wanted) return 0;

    // 17 significant digits (and the sign of a zero) read back to the same bits.
    const double value = *wanted;
    char digits[40];
    std::snprintf(digits, sizeof digits, "%.17g", value); // Qt's own formatting drops the sign of -0
    QString exact = QString::fromLatin1(digits);
    exact.replace(u'.', separator);
    const auto back = rtl::StrToFloat(exact, separator);
    FUZZ_CHECK(back && sameDouble(*back, value), QStringLiteral("%1 reads back as %2").arg(exact, show(back)));

    checkFormatsReadBack(value, separator);
    return 0;
}

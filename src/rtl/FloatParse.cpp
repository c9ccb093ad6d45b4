// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "rtl/FloatParse.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace rtl {

namespace {

// Checks typed text by hand while copying it to an ASCII string, then lets strtod_l convert that
// string. The copy has "." for the caller's separator, and the conversion runs in the "C" locale,
// so the process locale has no influence. For example "-1,5E3" with "," becomes "-1.5e3" and gives
// -1500.
bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// strtod in the "C" locale, whatever the process locale is.
locale_t cLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

} // namespace

std::optional<double> StrToFloat(const QString& text, QChar separator)
{
    std::string ascii;
    ascii.reserve(std::size_t(text.size()));
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-')) ascii.push_back(char(text[i++].unicode()));

    int mantissaDigits = 0;
    bool seenSeparator = false;
    for (; i < n; ++i) {
        if (isDigit(text[i])) {
            ascii.push_back(char(text[i].unicode()));
            ++mantissaDigits;
        } else if (text[i] == separator && !seenSeparator) {
            ascii.push_back('.');
            seenSeparator = true;
        } else {
            break;
        }
    }
    // Digits on one side of the separator are enough: ",5" and "5," pass, a lone "," does not.
    if (mantissaDigits == 0) return std::nullopt;

    if (i < n && (text[i] == u'E' || text[i] == u'e')) {
        ascii.push_back('e');
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) ascii.push_back(char(text[i++].unicode()));
        int exponentDigits = 0;
        for (; i < n && isDigit(text[i]); ++i, ++exponentDigits) ascii.push_back(char(text[i].unicode()));
        if (exponentDigits == 0) return std::nullopt;
    }
    // Anything left over, a trailing blank or second separator included, rejects the whole text.
    if (i != n) return std::nullopt;

    errno = 0;
    const double value = strtod_l(ascii.c_str(), nullptr, cLocale());
    // ERANGE is also set for values too small, which are kept; only an infinite result fails.
    if (errno == ERANGE && std::isinf(value)) return std::nullopt;
    return value;
}

} // namespace rtl

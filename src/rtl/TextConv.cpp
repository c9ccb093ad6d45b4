// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "rtl/TextConv.h"

namespace rtl {

namespace {

// Compares the code unit with ASCII ranges only, so a digit of another script, such as U+FF11,
// gives -1.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

// At most 8 significant digits: 80000000 to FFFFFFFF give negative numbers.
std::optional<std::int32_t> hexToInt(QStringView digits)
{
    const auto value = HexToUInt64(digits);
    // The test is on the value, not the length: "0000000001" passes, "100000000" does not.
    if (!value || *value > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
}

std::optional<std::int32_t> decimalToInt(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    // Without this, an empty text or a lone sign would skip the loop and read as 0.
    if (text.isEmpty()) return std::nullopt;
    // The negative side reaches one further: 2147483648 is accepted only after "-".
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < '0' || u > '9') return std::nullopt;
        value = value * 10 + (u - '0');
        // Checked after each digit, so the value stays small enough for the next multiplication to
        // fit 64 bits, however long the text.
        if (value > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

} // namespace

std::optional<std::int32_t> StrToInt(const QString& text)
{
    if (text.startsWith(u'$')) return hexToInt(QStringView(text).mid(1));
    return decimalToInt(text);
}

QString IntToHex8(std::int32_t value)
{
    // Unsigned first, so that -1 gives FFFFFFFF and not a minus sign.
    return QStringLiteral("%1").arg(static_cast<std::uint32_t>(value), 8, 16, QLatin1Char('0')).toUpper();
}

QString IntToHex(std::uint64_t value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

std::optional<std::uint64_t> HexToUInt64(QStringView digits)
{
    if (digits.isEmpty()) return std::nullopt;
    std::uint64_t value = 0;
    for (QChar c : digits) {
        const int d = hexDigit(c);
        // Above this bound the top four bits are in use and the multiplication by 16 would lose
        // them. Leading zeros keep the value at 0, so they never count.
        if (d < 0 || value > 0x0FFFFFFFFFFFFFFFull) return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(d);
    }
    return value;
}

QString TrimText(const QString& text)
{
    // The text kept is [first, last); when all is blank, first meets last and the result is empty.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= u' ') ++first;
    while (last > first && text.at(last - 1).unicode() <= u' ') --last;
    return text.mid(first, last - first);
}

QString UpperAscii(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= u'a' && c.unicode() <= u'z') c = QChar(char16_t(c.unicode() - u'a' + u'A'));
    return out;
}

bool HasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

HexPairsResult ParseHexPairs(const QString& text, int maxBytes, QByteArray& bytes)
{
    // Blanks go before the length is checked: "4 1 42" counts as two bytes. A tab stays and counts
    // as a character.
    const QString digits = UpperAscii(text).remove(u' ');
    if (digits.size() % 2 != 0) return HexPairsResult::OddLength;
    if (digits.size() / 2 > maxBytes) return HexPairsResult::TooManyBytes;
    const auto value = [](char16_t u) {
        if (u >= u'0' && u <= u'9') return int(u - u'0');
        if (u >= u'A' && u <= u'F') return int(u - u'A' + 10);
        return -1;
    };
    // Decoded apart, so that an invalid digit halfway leaves the caller's bytes untouched.
    QByteArray out(digits.size() / 2, '\0');
    for (qsizetype k = 0; k < out.size(); ++k) {
        const int high = value(digits[2 * k].unicode());
        const int low = value(digits[2 * k + 1].unicode());
        if (high < 0 || low < 0) return HexPairsResult::InvalidDigit;
        out[k] = char(high << 4 | low);
    }
    bytes = out;
    return HexPairsResult::Ok;
}

QString QuotedName(const QString& name)
{
    // A "%1" inside the name stays in the result, so a caller with several placeholders must fill
    // this one last or all in one arg call.
    return QStringLiteral("« %1 »").arg(name);
}

} // namespace rtl

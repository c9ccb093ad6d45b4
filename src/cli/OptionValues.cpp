// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "cli/OptionValues.h"

#include "cli/RangeOptions.h"

#include "core/file/WriteRecorder.h"
#include "rtl/TextConv.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <utility>

// Turns typed option values into checked digits or bytes. A refusal travels upward as a finished
// sentence: ReadRangeValues passes on what ReadHexValue says, and ReadHexValue relies on HexDigits
// to drop the prefix before it tests the number. Messages name an option by its last name, so an
// option with several names shows the one listed last.
QString OptionName(const QCommandLineOption& option)
{
    return QStringLiteral("--") + option.names().last();
}

QString HexDigits(const QString& typed)
{
    // "0X1F" gives "1F" just as "0x1F" does. A bare "0x" gives an empty string, which callers have
    // to refuse themselves.
    return typed.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive) ? typed.mid(2) : typed;
}

std::optional<QString> ReadHexValue(const QCommandLineParser& parser, const QCommandLineOption& option, QString& digits)
{
    // The option must have been given, since first() below needs a non-empty list; ReadRangeValues
    // tests isSet for that reason.
    const QStringList values = parser.values(option);
    if (values.size() > 1) return QStringLiteral("%1 is given more than once.").arg(OptionName(option));
    digits = HexDigits(values.first());
    if (digits.isEmpty() || !rtl::HexToUInt64(digits))
        return QStringLiteral("%1 \"%2\" is not a hexadecimal number.").arg(OptionName(option), values.first());
    return std::nullopt;
}

std::optional<QString> ReadRangeValues(const QCommandLineParser& parser, QString& length, QString& to)
{
    if (parser.isSet(LengthOption()) && parser.isSet(ToOption()))
        return QStringLiteral("--length and --to cannot be given together.");
    // Pointers let one loop write into either of the caller's strings; the string of an option not
    // given stays untouched.
    for (const auto& [option, digits] : {std::pair{&LengthOption(), &length}, std::pair{&ToOption(), &to}}) {
        if (!parser.isSet(*option)) continue;
        if (auto refused = ReadHexValue(parser, *option, *digits)) return refused;
    }
    return std::nullopt;
}

std::optional<QString> ReadBytesValue(const QString& what, const QString& typed, QByteArray& bytes)
{
    // "4 1" is no byte 41: each group between blanks holds whole bytes.
    for (const QString& group : typed.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (group.size() % 2 != 0)
            return QStringLiteral("%1 \"%2\" has a group of an odd number of hexadecimal digits, \"%3\": write each "
                                  "byte as two digits.")
                .arg(what, typed, group);
    QString why;
    switch (rtl::ParseHexPairs(typed, WriteRecord::MaxBytes, bytes)) {
    case rtl::HexPairsResult::Ok:
        // Blank input has no group for the loop above to refuse, so it is caught here as holding
        // no byte.
        if (!bytes.isEmpty()) return std::nullopt;
        why = QStringLiteral("holds no byte");
        break;
    case rtl::HexPairsResult::OddLength: why = QStringLiteral("has an odd number of hexadecimal digits"); break;
    case rtl::HexPairsResult::TooManyBytes:
        why = QStringLiteral("holds more than %1 bytes, more than one write holds").arg(WriteRecord::MaxBytes);
        break;
    case rtl::HexPairsResult::InvalidDigit: why = QStringLiteral("is not hexadecimal pairs"); break;
    }
    // One arg() call replaces all three in a single pass, so a "%3" inside the typed text stays as
    // typed.
    return QStringLiteral("%1 \"%2\" %3.").arg(what, typed, why);
}

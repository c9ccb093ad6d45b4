// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/edit/ItemCodec.h"

#include "core/edit/TypedCharacters.h"
#include "core/Texts.h"
#include "rtl/FloatCodec.h"
#include "rtl/FloatParse.h"
#include "rtl/FloatText.h"
#include "rtl/TextConv.h"

#include <QByteArray>

#include <algorithm>
#include <bit>
#include <cstring>

// Items are little-endian in the file and copied to and from numbers as they stand.
static_assert(std::endian::native == std::endian::little);

namespace {

const QString TooManyPatchBytesText = QStringLiteral("Cannot patch more than 8 bytes at a time!");

QString readHex(const ItemType& type, const ItemBytes& bytes, ItemState&)
{
    // Two upper-case digits and a blank for each byte, the last blank kept.
    QString text;
    for (int i = 0; i < type.size; ++i)
        text += QStringLiteral("%1 ").arg(bytes[std::size_t(i)], 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

std::optional<QString> writeHex(const ItemType& type, const QString& text, ItemBytes& bytes, ItemState&)
{
    QByteArray typed;
    switch (rtl::ParseHexPairs(text, type.size, typed)) {
    case rtl::HexPairsResult::OddLength: return OddHexLengthText;
    case rtl::HexPairsResult::TooManyBytes: return TooManyPatchBytesText;
    case rtl::HexPairsResult::InvalidDigit: return InvalidDataText;
    case rtl::HexPairsResult::Ok: break;
    }
    // Fewer typed bytes replace the first ones; the rest stay as read.
    std::copy(typed.begin(), typed.end(), bytes.begin());
    return std::nullopt;
}

QString readCharacters(const ItemType& type, const ItemBytes& bytes, ItemState& state)
{
    QString text;
    for (int i = 0; i < type.size; ++i) text += state.displayTable[bytes[std::size_t(i)]];
    state.shownText = text;
    return text;
}

std::optional<QString> writeCharacters(const ItemType& type, const QString& text, ItemBytes& bytes, ItemState& state)
{
    if (text.size() > type.size) return TooManyPatchBytesText;
    // Every changed character needs a byte before any byte changes.
    const int refused = ApplyTypedCharacters(text, state.shownText, bytes.data(), type.size);
    if (refused >= 0) return NoByteForCharacterText(text[refused]);
    return std::nullopt;
}

std::int32_t loadInteger(const ItemType& type, const ItemBytes& bytes)
{
    std::uint32_t bits = 0;
    for (int i = type.size - 1; i >= 0; --i) bits = bits << 8 | bytes[std::size_t(i)];
    // A signed type extends its top bit.
    const int spare = 32 - 8 * type.size;
    return type.min < 0 ? std::int32_t(bits << spare) >> spare : std::int32_t(bits);
}

QString readInteger(const ItemType& type, const ItemBytes& bytes, ItemState&)
{
    return QString::number(loadInteger(type, bytes));
}

// Word and Integer also keep the value they show.
QString readKeptInteger(const ItemType& type, const ItemBytes& bytes, ItemState& state)
{
    state.intValue = loadInteger(type, bytes);
    return QString::number(state.intValue);
}

std::optional<QString> writeInteger(const ItemType& type, const QString& text, ItemBytes& bytes, ItemState& state)
{
    if (!ParseItemInt(text, type.min, type.max, state.intValue)) return InvalidDataText;
    for (int i = 0; i < type.size; ++i)
        bytes[std::size_t(i)] = static_cast<std::uint8_t>(std::uint32_t(state.intValue) >> (8 * i));
    return std::nullopt;
}

// The floating-point types: the item is the bytes of an `Encoded`.
template <typename Encoded, auto Decode>
QString readFloat(const ItemType&, const ItemBytes& bytes, ItemState& state)
{
    static_assert(sizeof(Encoded) <= sizeof(ItemBytes));
    Encoded encoded;
    std::memcpy(&encoded, bytes.data(), sizeof encoded);
    state.floatValue = Decode(encoded);
    return FloatItemText(state.floatValue, state.formatIndex, state.intValue);
}

template <typename Encoded, auto Encode>
std::optional<QString> writeFloat(const ItemType&, const QString& text, ItemBytes& bytes, ItemState& state)
{
    if (!ParseItemFloat(text, state.floatValue)) return InvalidDataText;
    const Encoded encoded = Encode(state.floatValue);
    std::memcpy(bytes.data(), &encoded, sizeof encoded);
    return std::nullopt;
}

double widenSingle(float value)
{
    return value;
}

double asIs(double value)
{
    return value;
}

} // namespace

constexpr ItemType ItemTypes[] = {
    // caption, size, bits, min, max (Integer: every 32-bit value), floating, read, write
    {"Hexadecimal", 8, "64", 0, 0, false, readHex, writeHex},
    {"Character", 8, "64", 0, 0, false, readCharacters, writeCharacters},
    {"Byte (unsigned)", 1, "8", 0, 255, false, readInteger, writeInteger},
    {"Shortint", 1, "8", -128, 127, false, readInteger, writeInteger},
    {"Smallint", 2, "16", -32768, 32767, false, readInteger, writeInteger},
    {"Word (unsigned)", 2, "16", 0, 65535, false, readKeptInteger, writeInteger},
    {"Integer", 4, "32", INT32_MIN, INT32_MAX, false, readKeptInteger, writeInteger},
    {"Single", 4, "32", 0, 0, true, readFloat<float, widenSingle>, writeFloat<float, rtl::DoubleToSingle>},
    {"Real (Pascal)", 6, "48", 0, 0, true, readFloat<rtl::Real48, rtl::Real48ToDouble>,
     writeFloat<rtl::Real48, rtl::DoubleToReal48>},
    {"Double", 8, "64", 0, 0, true, readFloat<double, asIs>, writeFloat<double, asIs>},
};
// ItemTypeCount and the rows go together: a count above them would leave
// empty rows, whose size is 0. (Sizes, not the functions: under the
// sanitizers a function's address is no constant.)
static_assert(std::ranges::all_of(ItemTypes, [](const ItemType& type) { return type.size > 0; }));

bool ParseItemInt(const QString& text, std::int32_t min, std::int32_t max, std::int32_t& value)
{
    const auto converted = rtl::StrToInt(rtl::TrimText(text));
    if (!converted) return false;
    value = *converted;
    if (min == 0 && max == 0) return true;
    return min <= value && value <= max;
}

bool ParseItemFloat(const QString& text, double& value)
{
    const auto converted = rtl::StrToFloat(rtl::TrimText(text), rtl::DecimalSeparator());
    if (!converted) return false;
    value = *converted;
    return true;
}

QString FloatItemText(double value, std::uint8_t format, std::int32_t& intValue)
{
    QString text;
    if (format == rtl::ffNoDecimals) {
        intValue = rtl::RoundToInt32(value);
        text = QString::number(intValue);
    } else {
        text = rtl::FormatFloat(value, format);
    }
    return rtl::TrimText(text);
}

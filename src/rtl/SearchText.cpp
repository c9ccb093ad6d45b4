// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "rtl/SearchText.h"

#include "rtl/Cp1252.h"
#include "rtl/TextConv.h"

namespace rtl {

namespace {

SearchText refused(SearchText::Result result, qsizetype at = -1)
{
    SearchText out;
    out.result = result;
    out.refusedAt = at;
    return out;
}

SearchText readHexadecimal(const QString& text)
{
    QByteArray bytes;
    switch (ParseHexPairs(text, MaxSearchBytes, bytes)) {
    case HexPairsResult::OddLength: return refused(SearchText::Result::OddLength);
    case HexPairsResult::TooManyBytes: return refused(SearchText::Result::TooManyBytes);
    case HexPairsResult::InvalidDigit: return refused(SearchText::Result::InvalidDigit);
    case HexPairsResult::Ok: break;
    }
    // Text of blanks alone parses as zero pairs with result Ok, so emptiness has to be tested on
    // the bytes.
    if (bytes.isEmpty()) return refused(SearchText::Result::Empty);
    return {SearchText::Result::Ok, bytes, -1};
}

SearchText readCharacters(const QString& text)
{
    if (text.isEmpty()) return refused(SearchText::Result::Empty);
    // Each character becomes exactly one byte, so the text's length already is the byte count.
    if (text.size() > MaxSearchBytes) return refused(SearchText::Result::TooManyBytes);
    QByteArray bytes(text.size(), '\0');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto code = CharToCp1252(text.at(i));
        if (!code) return refused(SearchText::Result::NoByteForCharacter, i);
        bytes[i] = char(*code);
    }
    return {SearchText::Result::Ok, bytes, -1};
}

} // namespace

SearchText ReadSearchText(const QString& text, bool hexadecimal)
{
    return hexadecimal ? readHexadecimal(text) : readCharacters(text);
}

} // namespace rtl

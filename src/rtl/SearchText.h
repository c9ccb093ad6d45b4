// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "rtl/ByteSearch.h"

#include <QByteArray>
#include <QString>

namespace rtl {

// What Find looks for, as the user typed and chose it.
struct SearchRequest {
    QString text;
    bool hexadecimal = false;
    bool ignoreCase = false; // letters A-Z and a-z; only for characters
};

// The bytes of a search text, or why there are none.
struct SearchText {
    enum class Result {
        Ok,
        Empty,              // nothing to look for
        OddLength,          // hexadecimal: an odd number of digits
        TooManyBytes,       // more than MaxSearchBytes
        InvalidDigit,       // hexadecimal: a character that is neither digit nor blank
        NoByteForCharacter, // characters: one has no Windows-1252 byte
    };
    Result result = Result::Empty;
    QByteArray bytes;        // when Ok: 1 to MaxSearchBytes bytes
    qsizetype refusedAt = -1; // NoByteForCharacter: the character's index in the text
};

// Hexadecimal: pairs of digits of either case, blanks (U+0020) ignored, read
// as the Edit dialog reads its hexadecimal patch, so the checks come in its
// order (odd length, too many bytes, a bad digit). Characters: the text as
// typed, blanks included, each character its Windows-1252 byte; a text too
// long is refused before its characters are looked at.
SearchText ReadSearchText(const QString& text, bool hexadecimal);

} // namespace rtl

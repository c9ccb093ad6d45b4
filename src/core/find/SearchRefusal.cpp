// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/find/SearchRefusal.h"

#include "core/Texts.h"

static_assert(rtl::MaxSearchBytes == 256, "TooManySearchBytesText names the limit");

QString SearchRefusal(const rtl::SearchText& read, const QString& typed)
{
    using Result = rtl::SearchText::Result;
    switch (read.result) {
    case Result::Ok: return {};
    case Result::Empty: return QStringLiteral("There is nothing to search for.");
    case Result::OddLength: return OddHexLengthText;
    case Result::TooManyBytes: return TooManySearchBytesText;
    case Result::InvalidDigit: return InvalidDataText;
    case Result::NoByteForCharacter: return NoByteForCharacterText(typed.at(read.refusedAt));
    }
    return InvalidDataText;
}

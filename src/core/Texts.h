// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The texts that more than one command or dialog shows, so that they stay the same.

// The main window's caption with no file open, and the title of the "Go to" box.
// TOLVEX_VERSION is project()'s VERSION in CMakeLists.txt (src/app/CMakeLists.txt).
inline const QString VersionText = QStringLiteral("TOLVEX version " TOLVEX_VERSION);

// What --version prints, as GNU programs do: the name and version, then the
// copyright and the licence.
inline const QString VersionNoticeText =
    QStringLiteral("tolvex " TOLVEX_VERSION "\n"
                   "Copyright (C) 2026 The Tolvex developers\n"
                   "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                   "This is free software: you are free to change and redistribute it.\n"
                   "There is NO WARRANTY, to the extent permitted by law.\n");

// The warning of every command that would write to a file opened read-only.
inline const QString ReadOnlyText = QStringLiteral("The file is open read-only: nothing was written.");

inline const QString BeyondEofText = QStringLiteral("Attempting to read beyond EOF...");
inline const QString InvalidAddressText = QStringLiteral("Invalid file address!");
inline const QString InvalidDataText = QStringLiteral("Invalid data!");
inline const QString OddHexLengthText = QStringLiteral("Hexadecimal data must be of even length.");
// Find's refusal of a text longer than rtl::MaxSearchBytes bytes (256).
inline const QString TooManySearchBytesText = QStringLiteral("Cannot search for more than 256 bytes at a time!");

// "1 byte", "2 bytes": a count and its noun, in the singular for one.
inline QString CountText(qint64 count, const QString& one, const QString& many)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

// A typed hexadecimal number as it reads in both bases: "99999 (0x99999 =
// 629145)"; as typed alone when it is no number.
inline QString BothBasesText(const QString& typed, std::optional<std::uint64_t> value)
{
    if (!value) return typed;
    return QStringLiteral("%1 (0x%2 = %3)").arg(typed, QString::number(*value, 16).toUpper()).arg(*value);
}

// The warning for a typed character that has no byte in the Windows-1252 code page.
inline QString NoByteForCharacterText(QChar c)
{
    return QStringLiteral("Cannot patch the character \"%1\": it has no Windows-1252 code.").arg(c);
}

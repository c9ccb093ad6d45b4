#pragma once

#include <QString>

// The texts that more than one command or dialog shows, so that they stay the same.

// The main window's caption with no file open, and the title of the "Go to" box.
// TOLVEX_VERSION is project()'s VERSION in CMakeLists.txt (src/app/CMakeLists.txt).
inline const QString VersionText = QStringLiteral("TOLVEX version " TOLVEX_VERSION);

// The warning of every command that would write to a file opened read-only.
inline const QString ReadOnlyText = QStringLiteral("The file is open read-only: nothing was written.");

inline const QString BeyondEofText = QStringLiteral("Attempting to read beyond EOF...");
inline const QString InvalidAddressText = QStringLiteral("Invalid file address!");
inline const QString InvalidDataText = QStringLiteral("Invalid data!");
inline const QString OddHexLengthText = QStringLiteral("Hexadecimal data must be of even length.");
// Find's refusal of a text longer than rtl::MaxSearchBytes bytes (256).
inline const QString TooManySearchBytesText = QStringLiteral("Cannot search for more than 256 bytes at a time!");

// The warning for a typed character that has no byte in the Windows-1252 code page.
inline QString NoByteForCharacterText(QChar c)
{
    return QStringLiteral("Cannot patch the character \"%1\": it has no Windows-1252 code.").arg(c);
}

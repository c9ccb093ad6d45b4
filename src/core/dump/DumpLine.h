// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QChar>
#include <QString>
#include <array>
#include <cstdint>

// The character shown for each byte value, in the dump and in the editing dialogs.
using DisplayTable = std::array<QChar, 256>;

// Bytes 32 to 126 and eleven Latin-1 lower-case accented letters stand for
// themselves; every other byte shows as ".".
DisplayTable MakeDisplayTable();
// The table, made once for the whole run.
const DisplayTable& TheDisplayTable();

// Where the character column begins in a line with 8-digit addresses: the
// line is filled with blanks up to this length; wider addresses push it right.
inline constexpr int DumpHexColumnEnd = 61;

// The widest address, in hexadecimal digits.
inline constexpr int MaxAddressDigits = 16;

// Room for the longest line, with spare characters for whole-entry stores.
inline constexpr int MaxDumpLineLength = 96;

// One dump line written into `out` (MaxDumpLineLength characters of room):
// the address in `digits` hexadecimal digits (8 to MaxAddressDigits), the
// bytes as hexadecimal pairs (8-bit) or as little-endian words (16-bit), the
// fill, and the bytes as characters. Returns its length. `count` is 0 to 16.
// In the 16-bit format a lone last byte, which has no partner in the file,
// shows as "--" followed by its own two digits. No allocation: the dump's
// hot path.
using LineWriter = int (*)(char16_t* out, std::int64_t address, int digits, const std::uint8_t* bytes, int count,
                           const DisplayTable& table);
int WriteLine8(char16_t* out, std::int64_t address, int digits, const std::uint8_t* bytes, int count,
               const DisplayTable& table);
int WriteLine16(char16_t* out, std::int64_t address, int digits, const std::uint8_t* bytes, int count,
                const DisplayTable& table);

// During a comparison, the line under a dump line for the other file, in
// the same columns: in the address's place "other:", right-aligned; for each
// byte, the other's own digits where it differs, ".." where it is equal and
// blanks where it was not compared (outside bytes `first` to `end` of the
// line, past the shorter file); in the character column the other's
// character where it differs, a blank elsewhere. `mine` and `theirs` hold
// the line's `count` bytes of each file (`theirs` from `first` to `end`
// only). Its length is the length of the line it follows.
using OtherLineWriter = int (*)(char16_t* out, int digits, const std::uint8_t* mine, const std::uint8_t* theirs,
                                int count, int first, int end, const DisplayTable& table);
int WriteOtherLine8(char16_t* out, int digits, const std::uint8_t* mine, const std::uint8_t* theirs, int count,
                    int first, int end, const DisplayTable& table);
int WriteOtherLine16(char16_t* out, int digits, const std::uint8_t* mine, const std::uint8_t* theirs, int count,
                     int first, int end, const DisplayTable& table);

// The line that `writer` writes, as a string.
QString BuildLine(LineWriter writer, std::int64_t address, const std::uint8_t* bytes, int count,
                  const DisplayTable& table, int digits = 8);
// The other file's line that `writer` writes, as a string.
QString BuildOtherLine(OtherLineWriter writer, const std::uint8_t* mine, const std::uint8_t* theirs, int count,
                       int first, int end, const DisplayTable& table, int digits = 8);

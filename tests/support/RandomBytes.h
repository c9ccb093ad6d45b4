// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once
// Bytes without a pattern for the tests, the same on every run so that a
// failure can be repeated.

#include <QByteArray>

#include <cstdint>

// `count` bytes from a xorshift generator started at `seed`.
inline QByteArray RandomBytes(qsizetype count, std::uint32_t seed = 2463534242u)
{
    QByteArray bytes(count, '\0');
    for (char& b : bytes) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        b = char(seed >> 24);
    }
    return bytes;
}

// Random bytes from 80h to FFh: no text with an ASCII byte in it occurs there
// by chance.
inline QByteArray HighRandomBytes(qsizetype count, std::uint32_t seed = 2463534242u)
{
    QByteArray bytes = RandomBytes(count, seed);
    for (char& b : bytes) b = char(b | 0x80);
    return bytes;
}

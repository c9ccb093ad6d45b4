// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QString>
#include <cstdint>
#include <variant>

// The bytes a checksum covers: `count` of them from `from`.
struct ChecksumRange {
    std::int64_t from = 0;
    std::int64_t count = 0;
    bool operator==(const ChecksumRange&) const = default;
};

// The whole of a file of `size` bytes.
inline ChecksumRange WholeFile(std::int64_t size)
{
    return {0, size};
}

// Why typed From and To make no range, as the warning says it.
struct RangeRefused {
    enum class Field { From, To };
    Field field; // the field to put right
    QString text;
};

// The range of the typed From and To (hexadecimal as in Go to, To being the
// last byte) in a file of `size` bytes: both must be bytes of the file and To
// not before From. An empty file has one range, empty, whatever is typed.
std::variant<ChecksumRange, RangeRefused> ReadChecksumRange(const QString& from, const QString& to, std::int64_t size);

// What the range is, for the line above the results: "From 00000010 to
// 0000001F: 16 bytes.", "..., the whole file." or "The file is empty: ...".
QString ChecksumRangeText(const ChecksumRange& range, std::int64_t size);

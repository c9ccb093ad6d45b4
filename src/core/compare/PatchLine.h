// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

// One line of bytes of a patch, as `tolvex --compare` writes it and
// `tolvex --apply` reads it:
//
//     00001000  4D 5A 90  ->  7F 45 4C
//
// the address in hexadecimal, then the bytes the old file holds there and,
// after "->", the bytes the new one holds, as many, in hexadecimal pairs.
// Lines that begin with "#" are notes; they and blank lines hold no bytes.
struct PatchLine {
    std::int64_t address = 0;
    QByteArray before; // the old file's bytes
    QByteArray after;  // the new file's, as many
    std::int64_t end() const { return address + before.size(); }
    bool operator==(const PatchLine&) const = default;
};

// The room a line of `count` bytes takes at most, its line feed included.
constexpr std::size_t PatchLineRoom(std::size_t count)
{
    return 16 + 2 + 3 * count + 4 + 3 * count;
}

// Writes the line of `count` bytes at `address` into `out` (PatchLineRoom
// of them at least), the address with at least `digits` digits, a line feed
// last. Returns how many characters it wrote.
std::size_t WritePatchLine(char* out, std::int64_t address, int digits, const std::uint8_t* before,
                           const std::uint8_t* after, std::size_t count);
// The same as text.
QByteArray PatchLineText(const PatchLine& line, int digits);

// What a line of text holds, without its line feed: its bytes, nothing for
// a note or a blank line, or why it is no line of a patch (in `why`, to end
// a sentence). A line of more bytes than one write of the history holds is
// refused.
enum class PatchLineKind { Bytes, Skipped, Bad };
PatchLineKind ParsePatchLine(QByteArrayView text, PatchLine& line, QString& why);

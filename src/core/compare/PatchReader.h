// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/compare/PatchLine.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>

// A patch read a line at a time, from its first line: each line of bytes
// read (PatchLine.h) and held against the one before it, since a patch is
// in address order, as --compare writes it, and no two lines touch the same
// byte. It keeps only the line before, so that a patch of any length reads
// in the same room.
class PatchReader {
public:
    // The longest line read whole: far more than a line of bytes takes
    // (1024 bytes on each side, blanks to spare). Only a note may be longer.
    static constexpr qsizetype MaxLineLength = 16384;

    // Reads the next line, without its line feed; `whole` false when it was
    // longer than MaxLineLength and `text` is only its start. Bad, with
    // why(), when it does not read or is out of order.
    PatchLineKind read(QByteArrayView text, bool whole, PatchLine& line);

    // The number of the line last read, from 1.
    std::int64_t lineNumber() const { return lineNumber_; }
    // Why that line is bad, to end a sentence.
    const QString& why() const { return why_; }
    // The lines of bytes read so far.
    std::int64_t lines() const { return lines_; }

private:
    std::int64_t lineNumber_ = 0;
    std::int64_t lines_ = 0;
    QString why_;
    // The last line of bytes: its number, where it starts and where it ends.
    std::int64_t previousNumber_ = 0;
    std::int64_t previousAddress_ = 0;
    std::int64_t previousEnd_ = 0;
};

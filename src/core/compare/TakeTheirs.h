// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/compare/ComparedFiles.h"
#include "core/compare/Comparison.h"
#include "core/file/OpenFile.h"

#include <QString>
#include <cstdint>
#include <optional>

class Progress;

// Take theirs writes a range of this many bytes at most: a larger one is
// refused, so that one click never rewrites a disk.
inline constexpr std::int64_t MaxTakenBytes = std::int64_t(1) << 20;
// It writes in pieces of this many bytes at most, each a record of its own
// in the history (all recorded ahead under one sync), and asks between them
// whether to stop.
inline constexpr std::int32_t TakenPieceBytes = 1024;

// Why Take theirs refuses a range before it reads or writes anything: too
// long, or the file refuses every write; nothing when it may go on.
std::optional<QString> TakeTheirsRefusal(const OpenFile& file, const Difference& range);

struct TakeOutcome {
    std::int64_t written = 0;            // bytes written, from the range's start
    std::optional<WriteRefused> refused; // why a piece was not written
};

// Writes the other file's bytes of `range` over the open file's, through
// the one door for writing (the pieces recorded in the history first),
// piece after piece, until the range is done, a piece is refused, or
// `progress` asks to stop between two pieces (the pieces recorded and never
// made stay in the history as never written). `outcome` follows each piece,
// so that it holds what was written when a failed read or write is thrown.
// The file's position stays with the pointer.
void TakeTheirs(OpenFile& file, OpenComparison& comparison, const Difference& range, Progress& progress,
                TakeOutcome& outcome);

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/history/HistoryEntry.h"

#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

class OpenFile;

// What became of a write of the history, as the file stands now.
enum class WriteState {
    Written,      // the file holds the bytes it wrote (or a later write of the history over them)
    NotWritten,   // the file holds the bytes before it: the program stopped before writing
    PartlyWritten, // each byte is the one before it or the one it wrote: the write was torn (a crash, no room)
    ChangedSince, // neither: another program changed those bytes since
};

// The state of each entry (oldest first, as the history lists them), found
// by taking the writes back one by one from the newest over the file's
// bytes as they are now, without writing anything.
std::vector<WriteState> WriteStates(OpenFile& file, const std::vector<HistoryEntry>& entries);

struct PutBackResult {
    int putBack = 0;              // writes put back
    std::vector<std::size_t> entries; // which, newest first: indexes into the entries
    std::optional<QString> stop;  // why it stopped early: which entry, and why
};

// Puts back the entry `from` (an index into `entries`, oldest first) and
// every newer one, newest first. An entry whose after bytes the file still
// holds, wholly or in part, gets its before bytes back, a write with its own
// history entry; one that was never written is skipped; at one whose bytes
// another program changed, or that the user chose not to write without its
// history, it stops and says so. The pointer does not move.
PutBackResult PutBack(OpenFile& file, const std::vector<HistoryEntry>& entries, std::size_t from);

// How an entry is named to the user: its local time and its address.
QString EntryName(const HistoryEntry& entry, const OpenFile& file);

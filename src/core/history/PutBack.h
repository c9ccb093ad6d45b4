// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/history/EntryStates.h"
#include "core/history/HistoryEntry.h"

#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

class OpenFile;

// The states of the open file's entries, over its bytes as they are now.
std::vector<EntryState> EntryStates(OpenFile& file, const std::vector<HistoryEntry>& entries);

struct PutBackResult {
    int putBack = 0;              // writes put back
    std::vector<std::size_t> entries; // which, newest first: indexes into the entries
    std::optional<QString> stop;  // why it stopped early: which entry, and why
};

// Puts back the entries of `plan` (indexes into `entries`, newest first),
// in that order. An entry whose after bytes the file still holds, wholly or
// in part, gets its before bytes back, a write with its own history entry;
// one that was never written is skipped; at one whose bytes another program
// changed, or that the user chose not to write without its history, it
// stops and says so. The pointer does not move.
PutBackResult PutBack(OpenFile& file, const std::vector<HistoryEntry>& entries, const std::vector<std::size_t>& plan);

// How an entry is named to the user: its local time and its address.
QString EntryName(const HistoryEntry& entry, const OpenFile& file);

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/history/HistoryEntry.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace rtl {
class FileReader;
}

// What became of a write of the history, as the file stands now.
enum class WriteState {
    Written,       // the file holds the bytes it wrote (or a later write of the history over them)
    NotWritten,    // the file holds the bytes before it: the program stopped before writing
    PartlyWritten, // each byte is the one before it or the one it wrote: the write was torn (a crash, no room)
    ChangedSince,  // neither: another program changed those bytes since
};

// An entry's write state, and how it stands with the put-backs: a put-back
// takes back the newest earlier write in effect whose bytes it reverses, so
// an undo, its redo (a put-back of the put-back) and so on pair up.
struct EntryState {
    WriteState write = WriteState::ChangedSince;
    std::optional<std::size_t> putBackBy; // the put-back entry that took this one back
    std::optional<std::size_t> tookBack;  // for a put-back in effect: the entry it took back
    bool inEffect() const { return !putBackBy; }
};

// The `count` bytes at `address` of a file `size` bytes long, or none when
// it does not hold them all.
std::optional<QByteArray> BytesAt(rtl::FileReader& bytes, std::int64_t size, std::int64_t address, qsizetype count);
// Whether each byte the file holds is the entry's byte before or after it:
// the write was made, wholly or in part.
bool WrittenInPart(const QByteArray& now, const HistoryEntry& entry);

// Whether the entry was written by a put-back.
bool IsPutBack(const HistoryEntry& entry);

// The state of each entry (oldest first, as the history lists them), found
// by taking the writes back one by one from the newest over the file's
// bytes as they are now (the file `size` bytes long), without writing
// anything.
std::vector<EntryState> EntryStates(rtl::FileReader& bytes, std::int64_t size, const std::vector<HistoryEntry>& entries);

// How the History dialog and --history name an entry's state: "written",
// "not written", "partly written", "changed since", or "put back" with when.
QString StateText(const std::vector<HistoryEntry>& entries, const std::vector<EntryState>& states, std::size_t i);

// The writes an undo takes back: the `count` newest that are in effect,
// skipping the put-backs (and so the writes they took back) and the writes
// that were never made; fewer when there are fewer. Newest first.
std::vector<std::size_t> UndoPlan(const std::vector<HistoryEntry>& entries, const std::vector<EntryState>& states,
                                  std::size_t count);

// The writes that take the file back to how it was before entry `from`:
// it and every newer one in effect, newest first, leaving out the writes
// never made and every undo with its undone write when both are that new
// (together they changed nothing). A put-back of an older write is in it:
// taking it back writes that write again.
std::vector<std::size_t> BackToBeforePlan(const std::vector<HistoryEntry>& entries,
                                          const std::vector<EntryState>& states, std::size_t from);

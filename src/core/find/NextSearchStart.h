// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <cstdint>
#include <optional>

class OpenFile;

// Where Find next looks from: the byte after the last match, so that looking
// at a match (F12 moves the pointer on) skips none after it; from the pointer
// itself once a command jumped there since the last search; with no match
// yet, from the byte after the pointer.
class NextSearchStart {
public:
    // A search ran, and found `match` or nothing.
    void searched(const OpenFile& file, std::optional<std::int64_t> match);
    std::int64_t from(const OpenFile& file) const;

private:
    std::optional<std::int64_t> match_;
    std::optional<std::uint64_t> jumps_; // the file's jumps when the last search ran
};

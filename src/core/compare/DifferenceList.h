// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/compare/Comparison.h"

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// How many of a range's first bytes the list shows, on either side.
inline constexpr int ListedBytes = 8;

// A range as the list shows it.
struct ListedDifference {
    Difference range;
    std::array<std::uint8_t, ListedBytes> mine{}, theirs{}; // the range's first bytes
    int held = 0;                                          // how many of them: up to ListedBytes
    bool equalNow = false;                                 // Take theirs wrote the other's bytes over it
};

// The ranges of a comparison as they are found, in address order: the
// first `cap` of them listed, every one counted, so that the room they take
// stays the same for any number of differences. Take theirs makes a listed
// range equal, and the counts follow.
class DifferenceList {
public:
    static constexpr std::size_t DefaultCap = 100000;

    explicit DifferenceList(std::size_t cap = DefaultCap) : cap_(cap) {}

    void clear();
    // Lists `found` (in address order, after those listed) while there is
    // room; returns how many were listed.
    std::size_t add(const std::vector<ListedDifference>& found);
    // What the comparison has counted so far, Take theirs aside.
    void setCounted(std::int64_t ranges, std::int64_t bytes);

    std::size_t size() const { return entries_.size(); }
    const ListedDifference& at(std::size_t index) const { return entries_[index]; }
    std::size_t cap() const { return cap_; }
    // Ranges were counted that the list has no room for.
    bool cut() const { return countedRanges_ > std::int64_t(entries_.size()); }
    // The listed range that holds `address`.
    std::optional<std::size_t> holding(std::int64_t address) const;

    // Take theirs wrote the other's `count` bytes from the start of the
    // listed range `index`: those are equal now; the rest of the range, if
    // any, stays listed with `rest`'s first bytes.
    void madeEqual(std::size_t index, std::int64_t count, const ListedDifference& rest = {});

    // The ranges and the bytes that differ, as counted and then made equal.
    std::int64_t ranges() const { return countedRanges_ - equalRanges_; }
    std::int64_t bytes() const { return countedBytes_ - equalBytes_; }

private:
    std::size_t cap_;
    std::vector<ListedDifference> entries_;
    std::int64_t countedRanges_ = 0, countedBytes_ = 0;
    std::int64_t equalRanges_ = 0, equalBytes_ = 0;
};

// What the summary says of a comparison.
struct SummaryFacts {
    std::int64_t ranges = 0, bytes = 0; // that differ
    bool done = false;                  // counted to the end
    std::int64_t minePast = 0;          // bytes of the open file past the other's end
    std::int64_t theirsPast = 0;        // bytes of the other file past the open file's end
    bool listFull = false;
    std::size_t cap = 0;
};

// "3 ranges differ, 12 bytes in all.", "So far ...", "No byte differs.",
// with the bytes past the shorter file and the list's limit, a sentence each.
QString SummaryText(const SummaryFacts& facts);

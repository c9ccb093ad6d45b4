// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/compare/Comparison.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// What a stretch of the comparison's picture holds.
enum class StripState {
    NotCompared, // not reached yet
    Equal,       // every byte compared and equal
    Differs,     // a byte that differs, at least
    Past,        // bytes past the shorter file, which have nothing to be compared with
};

// Where a comparison's differences lie, for its picture: the open file's
// addresses from the span's start to the end of the longer file (past the
// span, the bytes that only one file holds), cut into at most MaxParts
// equal parts, each with the count of its differing bytes. The counts stay
// exact for any number of differences, in a fixed room.
class DifferenceStrip {
public:
    static constexpr int MaxParts = 4096;

    DifferenceStrip() = default;
    // The strip of `span`, reaching to `end` (the span's end at least).
    DifferenceStrip(const CompareSpan& span, std::int64_t end, int maxParts = MaxParts);

    std::int64_t start() const { return span_.from; }
    std::int64_t end() const { return end_; }
    int parts() const { return int(counts_.size()); }
    std::int64_t partBytes() const { return partBytes_; }
    // The part that holds `address`; -1 outside the strip.
    int partOf(std::int64_t address) const;

    // Hands `each(part, bytes)` the parts that `count` bytes from `address`
    // fall in, and how many in each, in order.
    template <class Each>
    void spread(std::int64_t address, std::int64_t count, Each&& each) const
    {
        while (count > 0 && partBytes_ > 0) {
            const std::int64_t part = (address - span_.from) / partBytes_;
            const std::int64_t partEnd = span_.from + (part + 1) * partBytes_;
            const std::int64_t n = std::min(count, partEnd - address);
            each(int(part), n);
            address += n;
            count -= n;
        }
    }

    // `bytes` more (fewer, when negative) differing bytes in `part`.
    void add(int part, std::int64_t bytes) { counts_[std::size_t(part)] += bytes; }
    // The comparison has reached `address`: every byte before it is compared.
    void setCompared(std::int64_t address) { compared_ = address; }
    std::int64_t differingBytes(int part) const { return counts_[std::size_t(part)]; }

    // What the addresses from `from` to `to` hold, all parts they touch
    // taken together: a difference first, then what is not compared yet,
    // then bytes past the shorter file.
    StripState state(std::int64_t from, std::int64_t to) const;

private:
    CompareSpan span_;
    std::int64_t end_ = 0;
    std::int64_t partBytes_ = 0;
    std::int64_t compared_ = 0;
    std::vector<std::int64_t> counts_;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/compare/DifferenceStrip.h"

DifferenceStrip::DifferenceStrip(const CompareSpan& span, std::int64_t end, int maxParts)
    : span_(span), end_(std::max(end, span.end())), compared_(span.from)
{
    const std::int64_t length = end_ - span_.from;
    if (length <= 0 || maxParts <= 0) return;
    partBytes_ = (length + maxParts - 1) / maxParts;
    counts_.resize(std::size_t((length + partBytes_ - 1) / partBytes_));
}

int DifferenceStrip::partOf(std::int64_t address) const
{
    if (address < span_.from || address >= end_) return -1;
    return int((address - span_.from) / partBytes_);
}

StripState DifferenceStrip::state(std::int64_t from, std::int64_t to) const
{
    from = std::max(from, span_.from);
    to = std::min(to, end_);
    if (from >= to) return StripState::Past;
    const int first = partOf(from), last = partOf(to - 1);
    for (int part = first; part <= last; ++part)
        if (counts_[std::size_t(part)] > 0) return StripState::Differs;
    // Whole parts are what a part's count can tell of.
    const std::int64_t partsFrom = span_.from + first * partBytes_;
    const std::int64_t partsTo = std::min(end_, span_.from + (last + 1) * partBytes_);
    if (partsFrom < span_.end() && compared_ < std::min(partsTo, span_.end())) return StripState::NotCompared;
    if (partsTo > span_.end()) return StripState::Past;
    return StripState::Equal;
}

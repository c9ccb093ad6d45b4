// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/compare/DifferenceList.h"

#include "core/Texts.h"

#include <algorithm>

// Keeps a capped, address-ordered list of differing ranges beside running totals. Batches append
// through add while setCounted replaces the totals; madeEqual then tallies what became equal
// separately, so a later batch's totals don't undo it. SummaryText turns such figures into
// sentences.
void DifferenceList::clear()
{
    entries_.clear();
    countedRanges_ = countedBytes_ = equalRanges_ = equalBytes_ = 0;
}

std::size_t DifferenceList::add(const std::vector<ListedDifference>& found)
{
    // Taking the smaller of the two first keeps this unsigned subtraction from wrapping. With a
    // cap of 5, 3 listed and 4 found, room is 2 and the first 2 are taken.
    const std::size_t room = cap_ - std::min(cap_, entries_.size());
    const std::size_t taken = std::min(room, found.size());
    entries_.insert(entries_.end(), found.begin(), found.begin() + std::ptrdiff_t(taken));
    return taken;
}

void DifferenceList::setCounted(std::int64_t ranges, std::int64_t bytes)
{
    countedRanges_ = ranges;
    countedBytes_ = bytes;
}

// Binary search, which relies on the entries staying in address order. With ranges 10 to 13 and 20
// to 21, address 12 finds the first, while 14 lies in the gap and gives nothing.
std::optional<std::size_t> DifferenceList::holding(std::int64_t address) const
{
    const auto after = std::upper_bound(entries_.begin(), entries_.end(), address,
                                        [](std::int64_t a, const ListedDifference& e) { return a < e.range.address; });
    if (after == entries_.begin()) return std::nullopt;
    const auto index = std::size_t(after - entries_.begin() - 1);
    const Difference& range = entries_[index].range;
    if (address >= range.end()) return std::nullopt;
    return index;
}

void DifferenceList::madeEqual(std::size_t index, std::int64_t count, const ListedDifference& rest)
{
    ListedDifference& entry = entries_[index];
    // A range already equal must not be counted a second time.
    if (entry.equalNow || count <= 0) return;
    count = std::min(count, entry.range.length);
    equalBytes_ += count;
    if (count == entry.range.length) {
        ++equalRanges_;
        entry.equalNow = true;
        // Both sides now hold the other file's bytes, so the entry shows them alike; it stays
        // listed, and the indexes of later entries hold.
        entry.mine = entry.theirs;
        return;
    }
    // A range cut short keeps its place: it is still one range, shorter.
    entry.mine = rest.mine;
    entry.theirs = rest.theirs;
    entry.held = rest.held;
    // Taking 4 bytes of a range at 100 of length 10 leaves 104 of length 6. The start only moves
    // forward within its own range, so the order holding needs is kept.
    entry.range = {entry.range.address + count, entry.range.length - count};
}

QString SummaryText(const SummaryFacts& facts)
{
    const auto bytes = [](std::int64_t n) { return CountText(n, QStringLiteral("byte"), QStringLiteral("bytes")); };
    QStringList sentences;
    if (facts.ranges == 0)
        sentences << (facts.done ? QStringLiteral("No byte differs.") : QStringLiteral("No byte differs so far."));
    else
        sentences << QStringLiteral("%1%2 %3, %4 in all.")
                         .arg(facts.done ? QString() : QStringLiteral("So far "),
                              CountText(facts.ranges, QStringLiteral("range"), QStringLiteral("ranges")),
                              facts.ranges == 1 ? QStringLiteral("differs") : QStringLiteral("differ"),
                              bytes(facts.bytes));
    if (facts.minePast > 0)
        sentences << QStringLiteral("%1 of the open file %2 past the end of the other.")
                         .arg(bytes(facts.minePast), facts.minePast == 1 ? QStringLiteral("lies") : QStringLiteral("lie"));
    if (facts.theirsPast > 0)
        sentences << QStringLiteral("%1 of the other file %2 past the end of the open file.")
                         .arg(bytes(facts.theirsPast),
                              facts.theirsPast == 1 ? QStringLiteral("lies") : QStringLiteral("lie"));
    // Before the end the count may still grow, so the wording differs.
    if (facts.listFull)
        sentences << (facts.done ? QStringLiteral("The list holds the first %1 ranges only.").arg(facts.cap)
                                 : QStringLiteral("The list stops at %1 ranges; the counting goes on.").arg(facts.cap));
    return sentences.join(u' ');
}

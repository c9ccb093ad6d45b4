// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/compare/Comparison.h"

#include "core/file/DataStretches.h"
#include "core/work/Progress.h"
#include "rtl/UntypedFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace {

// The bytes read at a time from each file.
constexpr std::int64_t BlockSize = std::int64_t(1) << 20;

// One side's block: read, or the zeros of a hole.
struct Side {
    const std::uint8_t* data = nullptr;
    bool zeros = false;
};

// The two files' blocks, both sides alike: read where they hold data, the
// zeros of a hole where they hold one.
class PairReader {
public:
    PairReader(rtl::FileReader& mine, rtl::FileReader& theirs, const CompareSpan& span)
        : mine_(mine), theirs_(theirs), span_(span), mineStretches_(mine), theirStretches_(theirs)
    {
    }

    // Up to `most` bytes from `at` (the open file's), cut where either side
    // turns from data to a hole or back, so that each side is one or the
    // other, and to a block where either holds data: a hole both hold is
    // passed in one step, however long. Returns how many; `a` and `b` say
    // where they are.
    std::int64_t load(std::int64_t at, std::int64_t most, Side& a, Side& b)
    {
        std::int64_t n = most;
        const bool aHole = mineStretches_.holeAt(at, n);
        const bool bHole = theirStretches_.holeAt(span_.theirs(at), n);
        if (!(aHole && bHole)) n = std::min(n, BlockSize);
        a = side(mine_, at, n, aHole, mineBuffer_);
        b = side(theirs_, span_.theirs(at), n, bHole, theirsBuffer_);
        return n;
    }

    // The same, ending at `before`: up to `most` bytes before it, whole
    // blocks only as holes when a side's hole covers all of it.
    std::int64_t loadBefore(std::int64_t before, std::int64_t most, std::int64_t& start, Side& a, Side& b)
    {
        start = before - most;
        const bool aHole = coveredByHole(mine_, start, most);
        const bool bHole = coveredByHole(theirs_, span_.theirs(start), most);
        a = side(mine_, start, most, aHole, mineBuffer_);
        b = side(theirs_, span_.theirs(start), most, bHole, theirsBuffer_);
        return most;
    }

    const std::uint8_t* zeros()
    {
        if (zeros_.empty()) zeros_.resize(std::size_t(BlockSize));
        return zeros_.data();
    }

private:
    static bool coveredByHole(rtl::FileReader& file, std::int64_t start, std::int64_t n)
    {
        const std::int64_t data = file.dataFrom(start);
        return data < 0 || data >= start + n;
    }

    Side side(rtl::FileReader& file, std::int64_t at, std::int64_t n, bool hole, std::vector<std::uint8_t>& buffer)
    {
        if (hole) return {zeros(), true};
        buffer.resize(std::size_t(BlockSize));
        std::int64_t held = 0;
        while (held < n) held += file.readSomeAt(at + held, buffer.data() + held, std::int32_t(n - held));
        return {buffer.data(), false};
    }

    rtl::FileReader& mine_;
    rtl::FileReader& theirs_;
    CompareSpan span_;
    DataStretches mineStretches_, theirStretches_;
    std::vector<std::uint8_t> mineBuffer_, theirsBuffer_, zeros_;
};

// The first index from `i` where `a` and `b` differ (`n` when none): eight
// bytes at a time, after a memcmp that passes equal blocks at memory speed.
std::size_t firstDifferent(const std::uint8_t* a, const std::uint8_t* b, std::size_t i, std::size_t n)
{
    if (std::memcmp(a + i, b + i, n - i) == 0) return n;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) return i + std::size_t(std::countr_zero(x ^ y) / 8);
    }
    for (; i < n; ++i)
        if (a[i] != b[i]) return i;
    return n;
}

std::size_t firstEqual(const std::uint8_t* a, const std::uint8_t* b, std::size_t i, std::size_t n)
{
    while (i < n && a[i] != b[i]) ++i;
    return i;
}

// The scan behind Compare: forward from `from` to `to`, handing the
// differing bytes to `sink`.
CompareTotals scan(PairReader& reader, std::int64_t from, std::int64_t to, DifferenceSink& sink, Progress& progress)
{
    CompareTotals totals;
    std::optional<std::int64_t> rangeStart;
    const auto endRange = [&](std::int64_t end) {
        sink.rangeEnds({*rangeStart, end - *rangeStart});
        ++totals.ranges;
        rangeStart.reset();
    };
    std::int64_t at = from;
    while (at < to) {
        Side a, b;
        const std::int64_t n = reader.load(at, to - at, a, b);
        if (!(a.zeros && b.zeros)) {
            const auto size = std::size_t(n);
            for (std::size_t i = 0; i < size;) {
                if (!rangeStart) {
                    i = firstDifferent(a.data, b.data, i, size);
                    if (i == size) break;
                    rangeStart = at + std::int64_t(i);
                }
                const std::size_t j = firstEqual(a.data, b.data, i, size);
                if (j > i) {
                    sink.differing(at + std::int64_t(i), a.data + i, b.data + i, j - i);
                    totals.bytes += std::int64_t(j - i);
                }
                if (j < size) endRange(at + std::int64_t(j));
                i = j;
                if (!sink.wantsMore()) {
                    if (rangeStart) endRange(at + std::int64_t(j));
                    totals.compared = at + std::int64_t(j) - from;
                    totals.stopped = true;
                    return totals;
                }
            }
        } else if (rangeStart) {
            endRange(at); // both zeros: equal
        }
        at += n;
        totals.compared = at - from;
        if (progress.reportDue()) progress.report(at - from);
        if (progress.stopRequested() && at < to) {
            if (rangeStart) endRange(at);
            totals.stopped = true;
            return totals;
        }
    }
    if (rangeStart) endRange(to);
    return totals;
}

// The first range found from `from` on, whole.
class FirstRange final : public DifferenceSink {
public:
    void differing(std::int64_t, const std::uint8_t*, const std::uint8_t*, std::size_t) override {}
    void rangeEnds(const Difference& range) override { found = range; }
    bool wantsMore() const override { return !found; }
    std::optional<Difference> found;
};

// Whether the bytes at `address` differ, read one from each side.
bool differsAt(PairReader& reader, std::int64_t address)
{
    Side a, b;
    reader.load(address, 1, a, b);
    return a.data[0] != b.data[0];
}

// The first address at or before `address` from which every byte up to it
// differs: where the run that holds it starts.
std::int64_t runStart(PairReader& reader, const CompareSpan& span, std::int64_t address, Progress& progress)
{
    std::int64_t before = address + 1;
    const std::int64_t first = before;
    while (before > span.from) {
        std::int64_t start;
        Side a, b;
        const std::int64_t n = reader.loadBefore(before, std::min(BlockSize, before - span.from), start, a, b);
        std::int64_t i = n;
        while (i > 0 && a.data[i - 1] != b.data[i - 1]) --i;
        if (i > 0) return start + i;
        before = start;
        // A window lets its events run when work reports: Esc must reach it.
        if (progress.reportDue()) progress.report(first - before);
        if (progress.stopRequested()) break;
    }
    return span.from;
}

} // namespace

CompareSpan CommonSpan(std::int64_t size, std::int64_t otherSize, std::int64_t otherFrom, std::int64_t from,
                       std::int64_t count)
{
    CompareSpan span{from, 0, otherFrom};
    std::int64_t most = std::max<std::int64_t>(0, std::min(size - from, otherSize - otherFrom));
    if (count >= 0) most = std::min(most, count);
    span.count = most;
    return span;
}

CompareTotals Compare(rtl::FileReader& mine, rtl::FileReader& theirs, const CompareSpan& span, DifferenceSink& sink,
                      Progress& progress)
{
    PairReader reader(mine, theirs, span);
    return scan(reader, span.from, span.end(), sink, progress);
}

std::optional<Difference> DifferenceAt(rtl::FileReader& mine, rtl::FileReader& theirs, const CompareSpan& span,
                                       std::int64_t address, Progress& progress)
{
    if (address < span.from || address >= span.end()) return std::nullopt;
    PairReader reader(mine, theirs, span);
    if (!differsAt(reader, address)) return std::nullopt;
    const std::int64_t start = runStart(reader, span, address, progress);
    FirstRange first;
    scan(reader, address, span.end(), first, progress);
    if (!first.found) return std::nullopt;
    return Difference{start, first.found->end() - start};
}

std::optional<Difference> NextDifference(rtl::FileReader& mine, rtl::FileReader& theirs, const CompareSpan& span,
                                         std::int64_t at, Progress& progress)
{
    at = std::max(at, span.from);
    if (at >= span.end()) return std::nullopt;
    PairReader reader(mine, theirs, span);
    // Inside a range that began before `at`: that one is not next.
    if (at > span.from && differsAt(reader, at - 1) && differsAt(reader, at)) {
        FirstRange rest;
        scan(reader, at, span.end(), rest, progress);
        if (!rest.found) return std::nullopt;
        at = rest.found->end();
    }
    FirstRange first;
    const CompareTotals totals = scan(reader, at, span.end(), first, progress);
    if (totals.stopped && !first.found) return std::nullopt;
    return first.found;
}

std::optional<Difference> PreviousDifference(rtl::FileReader& mine, rtl::FileReader& theirs, const CompareSpan& span,
                                             std::int64_t before, Progress& progress)
{
    before = std::min(before, span.end());
    if (before <= span.from) return std::nullopt;
    PairReader reader(mine, theirs, span);
    // A range that goes on past `before` does not end before it.
    if (before < span.end() && differsAt(reader, before) && differsAt(reader, before - 1))
        before = runStart(reader, span, before - 1, progress);
    const std::int64_t first = before;
    while (before > span.from) {
        std::int64_t start;
        Side a, b;
        const std::int64_t n = reader.loadBefore(before, std::min(BlockSize, before - span.from), start, a, b);
        if (!(a.zeros && b.zeros)) {
            std::int64_t i = n;
            while (i > 0 && a.data[i - 1] == b.data[i - 1]) --i;
            if (i > 0) {
                const std::int64_t last = start + i - 1;
                const std::int64_t first = runStart(reader, span, last, progress);
                return Difference{first, last + 1 - first};
            }
        }
        before = start;
        if (progress.reportDue()) progress.report(first - before);
        if (progress.stopRequested()) return std::nullopt;
    }
    return std::nullopt;
}

bool SameFile(const rtl::FileReader& mine, const rtl::FileReader& theirs)
{
    return mine.identity() == theirs.identity();
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

class Progress;
namespace rtl {
class FileReader;
}

// A comparison is byte for byte: byte N of the open file ("mine") against
// byte N + `otherFrom` - `from` of the other file ("theirs"). A file never
// changes size, so nothing is looked for as inserted or deleted.

// What is compared: `count` bytes of the open file from `from`, against the
// other file's bytes from `otherFrom`.
struct CompareSpan {
    std::int64_t from = 0;
    std::int64_t count = 0;
    std::int64_t otherFrom = 0;
    std::int64_t end() const { return from + count; }
    // The other file's address of the open file's `address`.
    std::int64_t theirs(std::int64_t address) const { return address - from + otherFrom; }
    bool operator==(const CompareSpan&) const = default;
};

// The bytes two files of `size` and `otherSize` bytes have in common, the
// open file's from `from` (to its end, or `count` of them when not
// negative), the other's from `otherFrom`: as many as both hold.
CompareSpan CommonSpan(std::int64_t size, std::int64_t otherSize, std::int64_t otherFrom, std::int64_t from = 0,
                       std::int64_t count = -1);

// A run of consecutive differing bytes, at the open file's addresses.
struct Difference {
    std::int64_t address = 0;
    std::int64_t length = 0;
    std::int64_t end() const { return address + length; }
    bool operator==(const Difference&) const = default;
};

// Where a comparison's differences go, in address order.
class DifferenceSink {
public:
    virtual ~DifferenceSink() = default;
    // `count` differing bytes from `address` (the open file's): its bytes
    // `mine`, the other's `theirs`. A call that starts where the last ended
    // goes on with the same range; the pointers hold only for the call.
    virtual void differing(std::int64_t address, const std::uint8_t* mine, const std::uint8_t* theirs,
                           std::size_t count) = 0;
    // The range the last calls belonged to is whole.
    virtual void rangeEnds(const Difference& range) = 0;
    // False when no more is wanted (--quiet: the first difference tells it all).
    virtual bool wantsMore() const { return true; }
};

struct CompareTotals {
    std::int64_t ranges = 0;   // ranges that differ
    std::int64_t bytes = 0;    // bytes that differ
    std::int64_t compared = 0; // bytes compared, from the span's start
    bool stopped = false;      // asked to stop, or the sink wanted no more
    bool operator==(const CompareTotals&) const = default;
};

// Compares the span: both files are read in large blocks, the holes of a
// sparse file not read (where both hold a hole nothing is read; where one
// does, the other's bytes are checked against zeros). Hands every differing
// byte to `sink`, reports the bytes done to `progress` and stops between
// blocks when it asks. A failed read throws the file's error.
CompareTotals Compare(rtl::FileReader& mine, rtl::FileReader& theirs, const CompareSpan& span, DifferenceSink& sink,
                      Progress& progress);

// The range that holds `address`, whole; nothing when the byte there is
// equal or lies outside the span. Reads only as far as the range goes.
std::optional<Difference> DifferenceAt(rtl::FileReader& mine, rtl::FileReader& theirs, const CompareSpan& span,
                                       std::int64_t address, Progress& progress);
// The first range that starts at `at` or after it (the byte before `at`
// may differ: the range it ends is not this one), whole; nothing when there
// is none up to the span's end or `progress` asked to stop.
std::optional<Difference> NextDifference(rtl::FileReader& mine, rtl::FileReader& theirs, const CompareSpan& span,
                                         std::int64_t at, Progress& progress);
// The last range that ends at `before` or before it (the byte at `before`
// may differ), whole; nothing when there is none from the span's start.
std::optional<Difference> PreviousDifference(rtl::FileReader& mine, rtl::FileReader& theirs, const CompareSpan& span,
                                             std::int64_t before, Progress& progress);

// Whether the two are one file, whatever names reached them: then there is
// nothing to compare and nothing is read.
bool SameFile(const rtl::FileReader& mine, const rtl::FileReader& theirs);

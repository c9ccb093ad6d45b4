// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// A comparison of two files, byte for byte: the ranges that differ, holes
// on either side, a start in the other file, and the next and previous
// difference from before, inside and after a range.
#include "core/compare/Comparison.h"

#include "core/work/Progress.h"
#include "rtl/UntypedFile.h"
#include "support/Files.h"
#include "support/RandomBytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test writes a pair of files into a temporary directory, opens them as `a` and `b`, and
// keeps the same bytes in memory to judge the answers by. A comparison runs over a span, which
// pairs addresses of the first file with those of the second, and hands its findings to a sink
// that checks the bytes as they arrive. The ranges expected come from a plain loop over the arrays
// in memory, so both sides must be given the same span. The files have to be written and opened
// before a comparison or a search runs.
constexpr std::int64_t MiB = std::int64_t(1) << 20;

// Every range, with the bytes handed over checked against the files'.
class Ranges final : public DifferenceSink {
public:
    Ranges(const QByteArray& mine, const QByteArray& theirs, const CompareSpan& span)
        : mine_(mine), theirs_(theirs), span_(span)
    {
    }
    // `address` counts in the first file, and the span turns it into the second file's. A call
    // need not cover a whole range: the pieces only add up in `bytes`, and a range is recorded
    // when `rangeEnds` comes.
    void differing(std::int64_t address, const std::uint8_t* mine, const std::uint8_t* theirs, std::size_t count) override
    {
        // `mid` stops at the end of the array, so a piece running past the file's end gives a
        // shorter array and fails here.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(mine), qsizetype(count)), mine_.mid(address, qsizetype(count)));
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(theirs), qsizetype(count)),
                  theirs_.mid(span_.theirs(address), qsizetype(count)));
        bytes += std::int64_t(count);
    }
    void rangeEnds(const Difference& range) override { found.push_back(range); }
    std::vector<Difference> found;
    std::int64_t bytes = 0;

private:
    QByteArray mine_, theirs_;
    CompareSpan span_;
};

// The ranges that differ, found byte by byte in memory.
std::vector<Difference> expectedRanges(const QByteArray& mine, const QByteArray& theirs, const CompareSpan& span)
{
    std::vector<Difference> ranges;
    for (std::int64_t at = span.from; at < span.end(); ++at) {
        if (mine.at(qsizetype(at)) == theirs.at(qsizetype(span.theirs(at)))) continue;
        // A differing byte right after the last range lengthens it, any other starts a new one.
        // Bytes 10 to 14 give {10, 1}, grown to {10, 5}, whose end is 15; a difference at 100 then
        // starts {100, 1}.
        if (!ranges.empty() && ranges.back().end() == at)
            ++ranges.back().length;
        else
            ranges.push_back({at, 1});
    }
    return ranges;
}

class ComparisonTest : public ::testing::Test {
protected:
    // Files of `mine` and `theirs`, each with the holes `holes` says (ranges of zeros left unwritten).
    void make(const QByteArray& mine, const QByteArray& theirs, const FilePieces& mineHoles = {},
              const FilePieces& theirsHoles = {})
    {
        mine_ = mine;
        theirs_ = theirs;
        writeSparse(dir.filePath(QStringLiteral("mine")), mine, mineHoles);
        writeSparse(dir.filePath(QStringLiteral("theirs")), theirs, theirsHoles);
        a.open(dir.filePath(QStringLiteral("mine")), rtl::FileAccess::ReadOnly);
        b.open(dir.filePath(QStringLiteral("theirs")), rtl::FileAccess::ReadOnly);
    }
    // The bytes written but for the holes (offset, length; the bytes there must be zeros).
    static void writeSparse(const QString& path, const QByteArray& bytes, const FilePieces& holes)
    {
        FilePieces pieces;
        std::int64_t at = 0;
        // The holes must be in ascending order and not overlap, as `at` is the end of the last
        // one. Only the size of a hole's array is used. With a hole of 2 MiB at 0, no piece comes
        // before it and the one piece written starts at 2 MiB.
        for (const auto& [start, length] : holes) {
            if (start > at) pieces.push_back({at, bytes.mid(at, start - at)});
            at = start + length.size();
        }
        if (at < bytes.size()) pieces.push_back({at, bytes.mid(at)});
        // The full size is passed because the pieces may end before it, or be none at all when a
        // hole covers the file. A failure here leaves only this function, and `make` goes on.
        ASSERT_TRUE(MakeSparse(path, bytes.size(), pieces));
    }
    // Declared first, so destroyed last: the file objects are gone before the directory is
    // removed.
    QTemporaryDir dir;
    QByteArray mine_, theirs_;
    rtl::UntypedFile a, b;
    NoProgress unwatched;
};

TEST_F(ComparisonTest, EveryRangeThatDiffersIsFoundInOrderWithItsBytes)
{
    const QByteArray base = RandomBytes(qsizetype(3 * MiB + 100), 11);
    const auto changed = [&](std::vector<std::pair<qsizetype, qsizetype>> runs) {
        QByteArray other = base;
        // Inverting all bits changes a byte whatever its value, so each run differs over exactly
        // its length, even in random data.
        for (const auto& [at, n] : runs)
            for (qsizetype k = at; k < at + n; ++k) other[k] = char(~other.at(k));
        return other;
    };
    const QByteArray zeros(qsizetype(3 * MiB + 100), '\0');
    QByteArray zerosWithData = zeros;
    zerosWithData.replace(qsizetype(2 * MiB), 5, "abcde");
    struct Case {
        const char* what;
        QByteArray mine, theirs;
        FilePieces mineHoles, theirsHoles;
        std::int64_t otherFrom = 0;
    };
    // The runs are placed around multiples of 1 MiB: one goes from 7 bytes before the first to 13
    // after it, one is the single byte at the second. In the last case the second file starts at
    // 100, so its changed bytes 500 to 502 must be reported at 400 to 402.
    const Case cases[] = {
        {"equal", base, base},
        {"the first and the last byte", base, changed({{0, 1}, {base.size() - 1, 1}})},
        {"a run across lines and across a block", base, changed({{0x1000 - 3, 40}, {MiB - 7, 20}, {2 * MiB, 1}})},
        {"every byte", base, changed({{0, base.size()}})},
        {"a hole on one side, data on the other", zeros, zerosWithData, {{0, zeros}}, {}},
        {"holes on both sides", zerosWithData, zeros, {{0, QByteArray(qsizetype(2 * MiB), '\0')}},
         {{0, zeros}}},
        {"a start in the other file", base.mid(100), changed({{500, 3}}), {}, {}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.mine, c.theirs, c.mineHoles, c.theirsHoles);
        const CompareSpan span = CommonSpan(c.mine.size(), c.theirs.size(), c.otherFrom);
        Ranges ranges(c.mine, c.theirs, span);
        const CompareTotals totals = Compare(a, b, span, ranges, unwatched);
        const std::vector<Difference> expected = expectedRanges(c.mine, c.theirs, span);
        EXPECT_EQ(ranges.found, expected);
        EXPECT_EQ(totals.ranges, std::int64_t(expected.size()));
        std::int64_t bytes = 0;
        for (const Difference& d : expected) bytes += d.length;
        EXPECT_EQ(totals.bytes, bytes);
        // The sink's own count must agree too, which shows bytes of a range left out or handed
        // over twice even when the ranges are right.
        EXPECT_EQ(ranges.bytes, bytes);
        EXPECT_EQ(totals.compared, span.count);
        EXPECT_FALSE(totals.stopped);
    }
}

TEST_F(ComparisonTest, TheSpanIsWhatBothFilesHold)
{
    // The count is the least of what each file has left from its own start and of the count asked,
    // and not below 0. With 80 bytes from 30, 50 are left; from 90, none. Starting the first file
    // at 40 does not move the second one's start.
    EXPECT_EQ(CommonSpan(100, 80, 0), (CompareSpan{0, 80, 0}));
    EXPECT_EQ(CommonSpan(100, 80, 30), (CompareSpan{0, 50, 30}));
    EXPECT_EQ(CommonSpan(100, 80, 90), (CompareSpan{0, 0, 90}));
    EXPECT_EQ(CommonSpan(100, 200, 0, 40), (CompareSpan{40, 60, 0}));
    EXPECT_EQ(CommonSpan(100, 200, 0, 40, 10), (CompareSpan{40, 10, 0}));
}

// From before, inside and after a range, the next and the previous one, as
// F6 and Shift+F6 go; the range that holds an address.
TEST_F(ComparisonTest, TheNextAndThePreviousDifferenceFromAnywhere)
{
    QByteArray mine = RandomBytes(qsizetype(2 * MiB), 5), theirs = mine;
    // The third range lies across 1 MiB and the fourth is the file's last byte, so a search has to
    // join a range over that boundary and reach the very end.
    const std::vector<Difference> ranges{{10, 5}, {100, 1}, {MiB - 2, 4}, {2 * MiB - 1, 1}};
    for (const Difference& d : ranges)
        for (qsizetype k = d.address; k < d.end(); ++k) theirs[k] = char(~theirs.at(k));
    make(mine, theirs);
    const CompareSpan span = CommonSpan(mine.size(), theirs.size(), 0);
    struct Case {
        std::int64_t at;
        std::optional<Difference> next, previous, holding;
    };
    // Next is the first range starting at or after the address, so from 10 it is the range at 10,
    // but from 12, inside it, the one at 100. Previous is the last range ending at or before the
    // address: 15 is the end of {10, 5} and finds it, 12 does not. The last case asks from the
    // span's end, one past its last byte.
    const Case cases[] = {
        {0, ranges[0], std::nullopt, std::nullopt},
        {10, ranges[0], std::nullopt, ranges[0]},
        {12, ranges[1], std::nullopt, ranges[0]},
        {15, ranges[1], ranges[0], std::nullopt},
        {100, ranges[1], ranges[0], ranges[1]},
        {101, ranges[2], ranges[1], std::nullopt},
        {MiB, ranges[3], ranges[1], ranges[2]},
        {MiB + 2, ranges[3], ranges[2], std::nullopt},
        {2 * MiB - 1, ranges[3], ranges[2], ranges[3]},
        {2 * MiB, std::nullopt, ranges[3], std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        EXPECT_EQ(NextDifference(a, b, span, c.at, unwatched), c.next);
        EXPECT_EQ(PreviousDifference(a, b, span, c.at, unwatched), c.previous);
        EXPECT_EQ(DifferenceAt(a, b, span, c.at, unwatched), c.holding);
    }
}

// One file by two names is the same file; a copy is not.
TEST_F(ComparisonTest, AFileIsItselfWhateverItsName)
{
    // Both files hold the same bytes, so equal contents cannot be what makes two files the same.
    make("abc", "abc");
    rtl::UntypedFile again;
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("mine")), dir.filePath(QStringLiteral("link"))));
    again.open(dir.filePath(QStringLiteral("link")), rtl::FileAccess::ReadOnly);
    EXPECT_TRUE(SameFile(a, again));
    EXPECT_FALSE(SameFile(a, b));
}

} // namespace

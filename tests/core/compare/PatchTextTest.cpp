// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// The text of a patch: what the writer makes of a comparison reads back as
// the same lines, a line of bytes is refused for each of its faults, lines
// must go up in address order without overlapping, and the notes say what
// the sizes, the starts and the totals were.
#include "core/compare/PatchLine.h"
#include "core/compare/PatchNotes.h"
#include "core/compare/PatchReader.h"
#include "core/compare/PatchWriter.h"

#include "core/file/Address.h"
#include "core/work/Progress.h"
#include "rtl/UntypedFile.h"
#include "support/Files.h"
#include "support/RandomBytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr std::int64_t MiB = std::int64_t(1) << 20;

class TextOutput final : public PatchOutput {
public:
    void write(const char* text, std::size_t size) override { this->text.append(text, qsizetype(size)); }
    QByteArray text;
};

// A patch's text as --apply reads it: its lines of bytes, and its notes
// (without their "# "). A line that does not read, or that is not the
// line of its bytes with `digits` address digits, fails the test.
struct ReadBack {
    std::vector<PatchLine> lines;
    QStringList notes;
};

ReadBack readBack(const QByteArray& text, int digits = 8)
{
    ReadBack read;
    EXPECT_TRUE(text.endsWith('\n'));
    PatchReader reader;
    for (const QByteArray& line : text.chopped(1).split('\n')) {
        PatchLine bytes;
        switch (reader.read(line, true, bytes)) {
        case PatchLineKind::Bytes:
            read.lines.push_back(bytes);
            EXPECT_EQ(PatchLineText(bytes, digits), line + '\n');
            break;
        case PatchLineKind::Skipped:
            EXPECT_TRUE(line.startsWith("# ")) << line.toStdString();
            read.notes << QString::fromUtf8(line.mid(2));
            break;
        case PatchLineKind::Bad: ADD_FAILURE() << line.toStdString() << ": " << reader.why().toStdString(); break;
        }
    }
    return read;
}

// The lines a patch of these bytes must have, found byte by byte: each
// range that differs in lines of 16 bytes from its first address.
std::vector<PatchLine> expectedLines(const QByteArray& mine, const QByteArray& theirs, const CompareSpan& span)
{
    std::vector<PatchLine> lines;
    std::int64_t at = span.from;
    while (at < span.end()) {
        const auto differs = [&](std::int64_t a) { return mine.at(qsizetype(a)) != theirs.at(qsizetype(span.theirs(a))); };
        if (!differs(at)) {
            ++at;
            continue;
        }
        std::int64_t end = at;
        while (end < span.end() && differs(end)) ++end;
        for (std::int64_t line = at; line < end; line += 16) {
            const qsizetype n = qsizetype(std::min<std::int64_t>(16, end - line));
            lines.push_back({line, mine.mid(qsizetype(line), n), theirs.mid(qsizetype(span.theirs(line)), n)});
        }
        at = end;
    }
    return lines;
}

QByteArray flipped(QByteArray bytes, std::vector<std::pair<qsizetype, qsizetype>> runs)
{
    for (const auto& [at, n] : runs)
        for (qsizetype k = at; k < at + n; ++k) bytes[k] = char(~bytes.at(k));
    return bytes;
}

class PatchTextTest : public ::testing::Test {
protected:
    // Both files, the old one with the holes `mineHoles` (where it holds zeros).
    void make(const QByteArray& mine, const QByteArray& theirs, const FilePieces& mineHoles = {})
    {
        FilePieces pieces;
        std::int64_t at = 0;
        for (const auto& [start, zeros] : mineHoles) {
            if (start > at) pieces.push_back({at, mine.mid(qsizetype(at), qsizetype(start - at))});
            at = start + zeros.size();
        }
        if (at < mine.size()) pieces.push_back({at, mine.mid(qsizetype(at))});
        ASSERT_TRUE(MakeSparse(dir.filePath(QStringLiteral("old")), mine.size(), pieces));
        ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("new")), theirs));
        a.open(dir.filePath(QStringLiteral("old")), rtl::FileAccess::ReadOnly);
        b.open(dir.filePath(QStringLiteral("new")), rtl::FileAccess::ReadOnly);
    }
    QTemporaryDir dir;
    rtl::UntypedFile a, b;
    NoProgress unwatched;
};

// What the writer makes of a comparison reads back as every differing byte,
// in lines of 16 from each range's start, whatever blocks the engine handed
// them over in; the notes come first and the summary last.
TEST_F(PatchTextTest, WhatTheWriterWritesReadsBackAsEveryDifference)
{
    const QByteArray base = RandomBytes(qsizetype(2 * MiB + 100), 7);
    const QByteArray zeros(qsizetype(2 * MiB), '\0');
    QByteArray intoHole = zeros;
    intoHole.replace(qsizetype(MiB - 8), 20, QByteArray(20, 'x')); // across the engine's block
    struct Case {
        const char* what;
        QByteArray mine, theirs;
        CompareRequest request; // its sizes are the files'
        QStringList notes;
        FilePieces mineHoles = {};
    };
    const Case cases[] = {
        {"equal", base, base, {}, {"No byte differs in the 2097252 bytes compared."}},
        {"the first and the last byte", base, flipped(base, {{0, 1}, {base.size() - 1, 1}}), {},
         {"2 ranges differ, 2 bytes of the 2097252 compared."}},
        {"40 bytes: three lines", base, flipped(base, {{0x1000, 40}}), {},
         {"1 range differs, 40 bytes of the 2097252 compared."}},
        {"a range the engine hands over in two blocks", base, flipped(base, {{MiB - 5, 21}}), {},
         {"1 range differs, 21 bytes of the 2097252 compared."}},
        {"every byte", base.left(33), flipped(base.left(33), {{0, 33}}), {},
         {"1 range differs, 33 bytes of the 33 compared."}},
        {"a hole in the old file, data in the new one", zeros, intoHole, {},
         {"1 range differs, 20 bytes of the 2097152 compared."}, {{0, zeros}}},
        {"a start in the new file", base.mid(0x40), flipped(base, {{0x50, 3}}), {.otherFrom = 0x40},
         {"The new file is compared from 00000040, the old one from 00000000.",
          "1 range differs, 3 bytes of the 2097188 compared."}},
        {"a range asked of both files", base, flipped(base, {{0x10, 1}, {0x20, 2}, {0x30, 1}}),
         {.from = 0x11, .otherFrom = 0x11, .count = 0x20},
         {"The new file is compared from 00000011, the old one from 00000011.",
          "2 ranges differ, 3 bytes of the 32 compared."}},
        // The new one from its start, as a block moved.
        {"a range of the old file against the new one's start", base, base.mid(0x100, 0x10) + base.mid(0x10),
         {.from = 0x100, .count = 0x10}, {"The new file is compared from 00000000, the old one from 00000100.",
          "No byte differs in the 16 bytes compared."}},
        {"a shorter new file", base, flipped(base.left(100), {{99, 1}}), {},
         {"Sizes differ: the old file has 2097252 bytes, the new one 100 bytes: 2097152 bytes of the old one lie "
          "past the new one's end, not compared.",
          "1 range differs, 1 byte of the 100 compared."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.mine, c.theirs, c.mineHoles);
        CompareRequest request = c.request;
        request.size = c.mine.size();
        request.otherSize = c.theirs.size();
        TextOutput out;
        const CompareTotals totals = WritePatch(a, b, request, out, unwatched);
        const ReadBack read = readBack(out.text);
        EXPECT_EQ(read.lines, expectedLines(c.mine, c.theirs, request.span()));
        EXPECT_EQ(read.notes, c.notes);
        const QList<QByteArray> lines = out.text.split('\n');
        for (qsizetype i = 0; i + 1 < c.notes.size(); ++i)
            EXPECT_TRUE(lines[i].startsWith("# ")) << "the notes come before the lines of bytes";
        EXPECT_TRUE(out.text.endsWith("# " + c.notes.last().toUtf8() + '\n')) << "the summary comes last";
        EXPECT_EQ(totals.compared, request.span().count);
        EXPECT_EQ(request.sizesDiffer(), c.notes.first().startsWith(QStringLiteral("Sizes")));
    }
}

// The writer takes any sink's calls: a range handed over in pieces that
// end anywhere still makes lines of 16 from its first address, a range
// starts a line of its own even when nobody said the last one ended, and
// without lines only the notes are written.
TEST_F(PatchTextTest, TheWriterMakesLinesFromItsRangesFirstAddressWhateverThePieces)
{
    std::uint8_t mine[64], theirs[64];
    for (int i = 0; i < 64; ++i) {
        mine[i] = std::uint8_t(i);
        theirs[i] = std::uint8_t(0xF0 | (i & 0xF));
    }
    struct Piece {
        std::int64_t address;
        int first, count; // into the bytes above
    };
    struct Case {
        const char* what;
        std::vector<Piece> pieces;
        bool ends; // rangeEnds after the pieces
        std::vector<std::int64_t> lines; // each line's address
    };
    const Case cases[] = {
        {"one piece of 40", {{0x1000, 0, 40}}, true, {0x1000, 0x1010, 0x1020}},
        {"pieces of 5, 20 and 15", {{0x1000, 0, 5}, {0x1005, 5, 20}, {0x1019, 25, 15}}, true, {0x1000, 0x1010, 0x1020}},
        {"a piece of one byte at a time", {{0x7, 0, 1}, {0x8, 1, 1}, {0x9, 2, 1}}, true, {0x7}},
        {"exactly 16", {{0x20, 0, 16}}, true, {0x20}},
        {"a new range that was not said to end", {{0x20, 0, 3}, {0x40, 3, 3}}, true, {0x20, 0x40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextOutput out;
        PatchWriter writer(out, 8);
        for (const Piece& p : c.pieces) writer.differing(p.address, mine + p.first, theirs + p.first, std::size_t(p.count));
        if (c.ends) writer.rangeEnds({});
        const ReadBack read = readBack(out.text);
        std::vector<std::int64_t> addresses;
        QByteArray before, after;
        for (const PatchLine& line : read.lines) {
            addresses.push_back(line.address);
            EXPECT_LE(line.before.size(), 16);
            before += line.before;
            after += line.after;
        }
        EXPECT_EQ(addresses, c.lines);
        QByteArray wantBefore, wantAfter;
        for (const Piece& p : c.pieces) {
            wantBefore += QByteArray(reinterpret_cast<const char*>(mine + p.first), p.count);
            wantAfter += QByteArray(reinterpret_cast<const char*>(theirs + p.first), p.count);
        }
        EXPECT_EQ(before, wantBefore);
        EXPECT_EQ(after, wantAfter);
    }

    TextOutput out;
    PatchWriter notesOnly(out, 8, false);
    notesOnly.note(QStringLiteral("first"));
    notesOnly.differing(0, mine, theirs, 40);
    notesOnly.rangeEnds({0, 40});
    notesOnly.note(QStringLiteral("last"));
    EXPECT_EQ(out.text, "# first\n# last\n");
    out.text.clear();
    PatchWriter exact(out, 8);
    const std::uint8_t old[] = {0x4D, 0x5A}, now[] = {0x00, 0xFF};
    exact.differing(0x3C, old, now, 2);
    exact.rangeEnds({0x3C, 2});
    EXPECT_EQ(out.text, "0000003C  4D 5A  ->  00 FF\n");
}

// Past 4 GiB an address takes the digits the size needs, on every line, and
// reads back as written.
TEST_F(PatchTextTest, AddressesOfALargeFileTakeTheDigitsOfItsSize)
{
    const std::int64_t size = (std::int64_t(1) << 32) + 0x20;
    const QString old = dir.filePath(QStringLiteral("old")), now = dir.filePath(QStringLiteral("new"));
    if (!MakeSparse(old, size, {{0x10, "ab"}, {std::int64_t(1) << 32, "cd"}})) GTEST_SKIP() << "no sparse file of 4 GiB here";
    ASSERT_TRUE(MakeSparse(now, size, {{0x10, "aB"}, {std::int64_t(1) << 32, "cX"}}));
    a.open(old, rtl::FileAccess::ReadOnly);
    b.open(now, rtl::FileAccess::ReadOnly);
    TextOutput out;
    WritePatch(a, b, {size, size}, out, unwatched);
    EXPECT_EQ(out.text, "000000011  62  ->  42\n"
                        "100000001  64  ->  58\n"
                        "# 2 ranges differ, 2 bytes of the 4294967328 compared.\n");
    const ReadBack read = readBack(out.text, 9);
    ASSERT_EQ(read.lines.size(), 2u);
    EXPECT_EQ(read.lines[1].address, 0x100000001);
}

// Each fault of a line is named, with the word at fault shown printable;
// blanks of any kind and either case read as the writer's own.
TEST(PatchLineTest, ALineReadsOrSaysWhyNot)
{
    const QByteArray most(1024, '\x5A');
    const QByteArray mostPairs = most.toHex(' ');
    struct Case {
        QByteArray text;
        PatchLineKind kind;
        PatchLine line; // for Bytes
        const char* why; // for Bad: a part of why
    };
    const Case cases[] = {
        {"00001000  4D 5A  ->  00 00", PatchLineKind::Bytes, {0x1000, "MZ", QByteArray(2, '\0')}, ""},
        {"1000 4d5a -> 00ff", PatchLineKind::Bytes, {0x1000, "MZ", QByteArray("\x00\xFF", 2)}, ""},
        {"\t10\t41\t->\t42\r", PatchLineKind::Bytes, {0x10, "A", "B"}, ""},
        {"7FFFFFFFFFFFFFFE 41 -> 42", PatchLineKind::Bytes, {0x7FFFFFFFFFFFFFFE, "A", "B"}, ""},
        {"0 " + mostPairs + " -> " + mostPairs, PatchLineKind::Bytes, {0, most, most}, ""},
        {"# 1 range differs", PatchLineKind::Skipped, {}, ""},
        {"   # indented", PatchLineKind::Skipped, {}, ""},
        {"", PatchLineKind::Skipped, {}, ""},
        {" \t\r", PatchLineKind::Skipped, {}, ""},
        {"1000 4D 5A", PatchLineKind::Bad, {}, "neither a note"},
        {"-> 00", PatchLineKind::Bad, {}, "it has no address before \"->\""},
        {"10G0 4D -> 00", PatchLineKind::Bad, {}, "\"10G0\" is not a hexadecimal address"},
        {"10\x01 4D -> 00", PatchLineKind::Bad, {}, "\"10\\x01\" is not a hexadecimal address"},
        {"11112222333344445 00 -> 01", PatchLineKind::Bad, {}, "is not a hexadecimal address"},
        {"8000000000000000 00 -> 01", PatchLineKind::Bad, {}, "\"8000000000000000\" is not a hexadecimal address"},
        {"7FFFFFFFFFFFFFFF 00 -> 01", PatchLineKind::Bad, {}, "past the largest address"},
        {"1000 4D5 -> 000", PatchLineKind::Bad, {}, "\"4D5\" is not pairs of hexadecimal digits"},
        {"1000 4D -> 0G", PatchLineKind::Bad, {}, "\"0G\" is not pairs of hexadecimal digits"},
        {"1000 -> 00", PatchLineKind::Bad, {}, "it has no byte before \"->\""},
        {"1000 00 ->", PatchLineKind::Bad, {}, "it has no byte after \"->\""},
        {"1000 00 01 -> 02", PatchLineKind::Bad, {}, "it has 2 bytes before \"->\" and 1 after"},
        {"1000 00 -> 01 -> 02", PatchLineKind::Bad, {}, "\"->\" is not pairs"},
        {"0 " + mostPairs + " 00 -> " + mostPairs + " 00", PatchLineKind::Bad, {}, "more than 1024 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(60).toStdString());
        PatchLine line;
        QString why;
        EXPECT_EQ(ParsePatchLine(c.text, line, why), c.kind) << why.toStdString();
        if (c.kind == PatchLineKind::Bytes) {
            EXPECT_EQ(line, c.line);
        }
        if (c.kind == PatchLineKind::Bad) {
            EXPECT_TRUE(why.contains(QString::fromUtf8(c.why))) << why.toStdString();
        }
    }
}

// Lines go up in address order, each after the bytes of the one before; a
// line may start where the last one ended. Notes and blank lines count as
// lines but take no part; a note may be as long as it likes, a line of
// bytes may not.
TEST(PatchReaderTest, LinesMustGoUpInAddressOrderWithoutOverlapping)
{
    const QByteArray longNote = "# " + QByteArray(PatchReader::MaxLineLength, 'n');
    const QByteArray longLine = "10 " + QByteArray(PatchReader::MaxLineLength, '0');
    struct Case {
        const char* what;
        std::vector<QByteArray> lines;
        const char* why; // of the last line; empty: every line reads
    };
    const Case cases[] = {
        {"going up", {"10 00 -> 01", "20 00 00 -> 01 01", "30 00 -> 01"}, ""},
        {"one line where the last ended", {"10 00 00 -> 01 01", "12 00 -> 01"}, ""},
        {"notes between", {"10 00 -> 01", "# note", "", "11 00 -> 01"}, ""},
        {"a long note", {"10 00 -> 01", longNote, "11 00 -> 01"}, ""},
        {"out of order",
         {"20 00 -> 01", "# note", "10 00 -> 01"},
         "its address 00000010 comes before 00000020, line 1's: the lines must go up in address order"},
        {"an overlap", {"10 00 00 00 -> 01 01 01", "12 00 -> 01"}, "its bytes from 00000012 overlap those of line 1, which run to 00000012"},
        {"the same address twice", {"10 00 -> 01", "10 00 -> 01"}, "overlap those of line 1"},
        {"a long line of bytes", {longLine}, "longer than a line of a patch can be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PatchReader reader;
        PatchLine line;
        PatchLineKind last = PatchLineKind::Skipped;
        for (const QByteArray& text : c.lines) {
            const bool whole = text.size() <= PatchReader::MaxLineLength;
            last = reader.read(whole ? text : text.left(PatchReader::MaxLineLength), whole, line);
            if (&text != &c.lines.back()) {
                ASSERT_NE(last, PatchLineKind::Bad) << reader.why().toStdString();
            }
        }
        EXPECT_EQ(reader.lineNumber(), std::int64_t(c.lines.size()));
        if (*c.why) {
            EXPECT_EQ(last, PatchLineKind::Bad);
            EXPECT_TRUE(reader.why().contains(QString::fromUtf8(c.why))) << reader.why().toStdString();
        } else {
            EXPECT_NE(last, PatchLineKind::Bad) << reader.why().toStdString();
        }
    }
}

// The notes: the sizes only when one file ends inside the range asked
// before the other does, the new file's start only when it is not 0, and
// the totals.
TEST(PatchNotesTest, TheNotesSayWhatTheComparisonCovered)
{
    struct Case {
        CompareRequest request;
        const char* sizes;
        const char* starts;
    };
    const Case cases[] = {
        {{100, 100}, "", ""},
        {{100, 104},
         "Sizes differ: the old file has 100 bytes, the new one 104 bytes: 4 bytes of the new one lie past the old "
         "one's end, not compared.",
         ""},
        {{1, 0},
         "Sizes differ: the old file has 1 byte, the new one 0 bytes: 1 byte of the old one lies past the new one's "
         "end, not compared.",
         ""},
        // The range asked ends before either file does: their sizes are no matter.
        {{100, 104, 0, 0, 0x10}, "", ""},
        // It ends past the old one's end but not the new one's.
        {{100, 200, 0, 0, 0x70},
         "Sizes differ: the old file has 100 bytes, the new one 200 bytes: 12 bytes of the new one lie past the old "
         "one's end, not compared.",
         ""},
        // Aligned by the new one's start, they end together.
        {{100, 0x140, 0, 0xDC}, "", "The new file is compared from 000000DC, the old one from 00000000."},
        {{0x100000000, 0x30, 0x20, 0x10, 0x20}, "", "The new file is compared from 00000010, the old one from 000000020."},
        {{0x100, 0x100, 0x20},
         "The files have 256 bytes each, but from where each is compared 32 bytes of the new one lie past the old "
         "one's end, not compared.",
         "The new file is compared from 00000000, the old one from 00000020."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sizes);
        EXPECT_EQ(SizesNote(c.request), QString::fromUtf8(c.sizes));
        EXPECT_EQ(c.request.sizesDiffer(), *c.sizes != '\0');
        EXPECT_EQ(StartsNote(c.request), QString::fromUtf8(c.starts));
    }
    const CompareRequest request{4096, 4096};
    EXPECT_EQ(SummaryNote(request, {0, 0, 4096, false}), QStringLiteral("No byte differs in the 4096 bytes compared."));
    EXPECT_EQ(SummaryNote(request, {1, 1, 4096, false}), QStringLiteral("1 range differs, 1 byte of the 4096 compared."));
    EXPECT_EQ(SummaryNote(request, {3, 42, 4096, false}), QStringLiteral("3 ranges differ, 42 bytes of the 4096 compared."));
    EXPECT_EQ(SummaryNote(request, {2, 5, 1024, true}),
              QStringLiteral("Stopped after 1024 of the 4096 bytes: 2 ranges differ so far, 5 bytes."));
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// One dump engine behind every door: the window's dumps (Next 256 bytes, To
// EOF, print) and --dump, with or without its holes skipped, give the same
// lines for the same range.
#include "support/CliRun.h"
#include "support/Files.h"
#include "cli/DumpCommand.h"
#include "core/dump/DumpLine.h"
#include "core/dump/Dumper.h"
#include "core/dump/LineSink.h"
#include "core/file/OpenFile.h"
#include "core/work/Progress.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>

namespace {

// Every line a dump gives, as text.
class CollectedLines final : public LineSink {
public:
    char16_t* room() override { return room_.data(); }
    void keep(int length) override { lines << QString(reinterpret_cast<const QChar*>(room_.data()), length); }
    QStringList lines;

private:
    std::array<char16_t, MaxDumpLineLength> room_{};
};

QByteArray Counting(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) bytes[i] = char(i * 7 + 1);
    return bytes;
}

} // namespace

TEST(DumpRangeTest, EveryDoorGivesTheSameLinesForARange)
{
    constexpr std::int64_t Size = 0x30000;
    constexpr std::int64_t HoleStart = 0x10000, HoleEnd = 0x20000; // 64 KiB never written
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sparse.bin"));
    const QByteArray data = Counting(int(HoleStart));
    ASSERT_TRUE(MakeSparse(path, Size, {{0, data}, {HoleEnd, data}}));
    QByteArray bytes = data + QByteArray(int(HoleEnd - HoleStart), '\0') + data;

    struct Case {
        const char* what;
        std::int64_t start;
        std::int64_t count;
        DumpFormat format;
        std::int64_t shown; // the bytes the lines hold
    };
    const Case cases[] = {
        {"Next 256 bytes from 0", 0, 256, DumpFormat::Bits8, 256},
        {"a start off the lines, a short last line", 5, 17, DumpFormat::Bits8, 17},
        {"an odd count inside the file, 16-bit: one byte more", 0, 3, DumpFormat::Bits16, 4},
        {"an odd count at the end, 16-bit: a lone last byte", Size - 3, 3, DumpFormat::Bits16, 3},
        {"across a hole and both its edges", HoleStart - 40, 0x10000 + 80, DumpFormat::Bits8, 0x10000 + 80},
        {"inside a hole, 16-bit", HoleStart + 8, 64, DumpFormat::Bits16, 64},
        {"past a block of the engine's reads", 0x0FFF5, 0x20, DumpFormat::Bits8, 0x20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList expected;
        for (std::int64_t at = c.start; at < c.start + c.shown; at += 16) {
            const int n = int(std::min<std::int64_t>(16, c.start + c.shown - at));
            expected << BuildLine(Describe(c.format).writer, at, reinterpret_cast<const std::uint8_t*>(bytes.constData() + at),
                                  n, TheDisplayTable());
        }

        // The window: from the pointer, which follows the lines.
        OpenFile file;
        file.open(path, rtl::FileAccess::ReadOnly);
        file.movePointer(c.start);
        CollectedLines window;
        NoProgress unwatched;
        Dump(file, unwatched, c.format, c.count, window);
        EXPECT_EQ(window.lines, expected);
        EXPECT_EQ(file.pointer(), c.start + c.shown);
        EXPECT_EQ(file.bytes().position(), file.pointer());

        // The engine with the holes given as zeros, never read.
        CollectedLines skipping;
        DumpText text(skipping, c.format, 8);
        EXPECT_EQ(DumpRange(file.bytes(), c.start, c.shown, text, unwatched, Holes::Skip), c.shown);
        EXPECT_EQ(skipping.lines, expected);

        // --dump, as a script runs it.
        QStringList arguments{QStringLiteral("--dump"), QStringLiteral("--from"), QString::number(c.start, 16),
                              QStringLiteral("--length"), QString::number(c.count, 16)};
        if (c.format == DumpFormat::Bits16) arguments << QStringLiteral("--words");
        const Ran ran = RunCommand<DumpOptions>(arguments + QStringList{path});
        EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
        EXPECT_EQ(QString::fromUtf8(ran.out).split(u'\n', Qt::SkipEmptyParts), expected);
    }
}

TEST(DumpRangeTest, EscStopsAtTheEndOfALineAndSaysHowFarItGot)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.bin"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(Counting(1000));
    out.close();

    // Stop asked for as the third line is given.
    struct StopAtThirdLine final : Progress {
        bool reportDue() const override { return false; }
        void report(std::int64_t) override {}
        bool stopRequested() const override { return lines->lines.size() >= 3; }
        CollectedLines* lines = nullptr;
    };
    OpenFile file;
    file.open(path, rtl::FileAccess::ReadOnly);
    CollectedLines lines;
    StopAtThirdLine progress;
    progress.lines = &lines;
    DumpText text(lines, DumpFormat::Bits8, 8);
    EXPECT_EQ(DumpRange(file.bytes(), 2, 998, text, progress), 48);
    EXPECT_EQ(lines.lines.size(), 3);
}

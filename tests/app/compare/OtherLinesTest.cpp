// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// The other file's line under each dump line that holds a differing byte,
// in the 8-bit and the 16-bit formats, and the log as ever without a comparison.
#include "app/compare/CompareTest.h"

#include "core/dump/DumpFormat.h"

#include <QTest>

namespace {

QString spaces(int n)
{
    return QString(n, QLatin1Char(' '));
}

// The dump lines of `bytes` from `from`, as the log has them without a comparison.
QStringList plainLines(const QByteArray& bytes, std::int64_t from, std::int64_t count, DumpFormat format)
{
    QStringList lines;
    for (std::int64_t at = from; at < from + count; at += 16)
        lines << BuildLine(Describe(format).writer, at, reinterpret_cast<const std::uint8_t*>(bytes.constData() + at),
                           int(std::min<std::int64_t>(16, from + count - at)), TheDisplayTable());
    return lines;
}

// An other file's line of 8-digit addresses: `hex` filled out to the
// character column, then `characters`.
QString otherLine(const QString& hex, const QString& characters)
{
    return QStringLiteral("   other:  ") + hex.leftJustified(DumpHexColumnEnd - 11) + characters;
}

} // namespace

// The writers of the other file's line, column by column under the line:
// digits where the bytes differ, dots where they are equal, blanks where
// nothing was compared; in the character column the differing characters alone.
TEST(OtherLineTest, EachFormatWritesTheOtherFileInTheColumnsOfItsLine)
{
    const std::uint8_t mine[] = {'H', 'e', 'l', 'l', 'o', '!', 0x00, 0x41};
    const std::uint8_t theirs[] = {'H', 'a', 'l', 'l', 'o', '?', 0x01, 0x42};
    struct Case {
        const char* what;
        DumpFormat format;
        int count, first, end, digits;
        QString line;
    };
    const Case cases[] = {
        {"8 bits", DumpFormat::Bits8, 6, 0, 6, 8, "   other:  .. 61 .. .. .. 3F " + spaces(32) + " a   ?"},
        {"8 bits, a part compared", DumpFormat::Bits8, 8, 1, 6, 8,
         "   other:     61 .. .. .. 3F       " + spaces(26) + " a   ?  "},
        {"16 bits", DumpFormat::Bits16, 8, 0, 8, 8, "   other:  61.. .... 3F.. 4201 " + spaces(30) + " a   ?.B"},
        {"16 bits, a lone last byte", DumpFormat::Bits16, 7, 0, 7, 8,
         "   other:  61.. .... 3F.. --01 " + spaces(30) + " a   ?."},
        {"wide addresses", DumpFormat::Bits8, 2, 0, 2, 11, "      other:  .. 61 " + spaces(44) + " a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString line = BuildOtherLine(Describe(c.format).otherWriter, mine, theirs, c.count, c.first, c.end,
                                            TheDisplayTable(), c.digits);
        EXPECT_EQ(line, c.line);
        // The same length as the line it follows: its columns are that line's.
        EXPECT_EQ(line.size(), BuildLine(Describe(c.format).writer, 0, mine, c.count, TheDisplayTable(), c.digits).size());
    }
}

// While a comparison is open, each line of Next 256 bytes and To EOF that
// holds a differing byte is followed by the other file's, in both formats;
// the lines of equal bytes, and every line once the comparison has closed,
// are as ever.
TEST_F(CompareTest, TheLogShowsTheOtherFileUnderEachLineThatDiffers)
{
    const QByteArray mine = "The quick brown fox jumps over the lazy dog. 0123456789";
    QByteArray theirs = mine;
    theirs[4] = 'Q';                    // a line's own
    theirs.replace(0x1E, 4, "OVER");    // across two lines
    theirs = theirs.left(0x34);         // shorter: the last line is compared in part
    theirs[0x32] = '#';
    open(writeFile(QStringLiteral("mine.bin"), mine));
    ASSERT_NE(compared(writeFile(QStringLiteral("theirs.bin"), theirs)), nullptr);

    mainWindow().clearScreen();
    mainWindow().dumpNext256Action()->trigger();
    const QStringList plain = plainLines(mine, 0, mine.size(), DumpFormat::Bits8);
    EXPECT_EQ(log().mid(0, 8),
              (QStringList{plain[0], otherLine(".. .. .. .. 51 .. .. .. .. .. .. .. .. .. .. ..", "    Q           "),
                           plain[1], otherLine(".. .. .. .. .. .. .. .. .. .. .. .. .. .. 4F 56", "              OV"),
                           plain[2], otherLine("45 52 .. .. .. .. .. .. .. .. .. .. .. .. .. ..", "ER              "),
                           // Past the other's end, nothing is compared.
                           plain[3], otherLine(".. .. 23 ..", "  #    ")}));

    // 16 bits, from the pointer To EOF: words of the other file where they differ.
    mainWindow().format16BitsAction()->trigger();
    goTo(QStringLiteral("10"));
    mainWindow().clearScreen();
    mainWindow().dumpToEndAction()->trigger();
    const QStringList words = plainLines(mine, 0x10, mine.size() - 0x10, DumpFormat::Bits16);
    EXPECT_EQ(log().mid(1, 5),
              (QStringList{words[0], otherLine(".... .... .... .... .... .... .... 564F", "              OV"),
                           words[1], otherLine("5245 .... .... .... .... .... .... ....", "ER              "),
                           words[2]}));

    // From a start in the other file, its bytes from there.
    mainWindow().format8BitsAction()->trigger();
    CompareWindow* window = compared(writeFile(QStringLiteral("prefixed.bin"), "XY" + mine.left(8) + "!"));
    ASSERT_NE(window, nullptr);
    QLineEdit* start = Field(*window, "startField");
    start->setText(QStringLiteral("2"));
    QTest::keyClick(start, Qt::Key_Return);
    EXPECT_TRUE(finished(*window));
    mainWindow().rewindAction()->trigger();
    mainWindow().clearScreen();
    mainWindow().dumpNext256Action()->trigger();
    EXPECT_EQ(log().mid(0, 3), (QStringList{plain[0], otherLine(".. .. .. .. .. .. .. .. 21", "        !       "), plain[1]}));

    // Closed, the comparison adds nothing: the log is as ever.
    mainWindow().compareWindow()->close();
    EXPECT_FALSE(mainWindow().nextDifferenceAction()->isEnabled());
    mainWindow().rewindAction()->trigger();
    mainWindow().clearScreen();
    mainWindow().dumpNext256Action()->trigger();
    EXPECT_EQ(log().mid(0, plain.size()), plain);
    EXPECT_EQ(log().mid(plain.size()), (QStringList{" ", " ", "** END-OF-FILE **", " "}));
    EXPECT_TRUE(platform.exceptions.empty());
}

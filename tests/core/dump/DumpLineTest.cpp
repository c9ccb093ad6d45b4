// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/dump/DumpFormat.h"
#include "core/dump/DumpLine.h"

#include <gtest/gtest.h>

namespace {

QString spaces(int n) { return QString(n, QLatin1Char(' ')); }

const DisplayTable table = MakeDisplayTable();

} // namespace

TEST(DumpLine, HelloInBothFormats)
{
    const std::uint8_t hello[] = {0x48, 0x65, 0x6C, 0x6C, 0x6F, 0x21};
    // The array holds six bytes, but the count passed is 5, so the "!" must not appear in either
    // column.
    const QString line8 = BuildLine(WriteLine8, 0x10, hello, 5, table);
    // The address, colon and two spaces take 11 characters and five pairs take 15, so 35 spaces
    // bring the text to index 61.
    EXPECT_EQ(line8, "00000010:  48 65 6C 6C 6F " + spaces(35) + "Hello");
    EXPECT_EQ(line8.size(), 66);
    // Each 16-bit unit shows its second byte first: 48 65 becomes 6548.
    EXPECT_EQ(BuildLine(WriteLine16, 0x10, hello, 6, table), "00000010:  6548 6C6C 216F " + spaces(35) + "Hello!");
}

TEST(DumpLine, FullLinesHave77CharactersAndTheCharacterColumnAt62)
{
    std::uint8_t bytes[16];
    for (int i = 0; i < 16; ++i) bytes[i] = std::uint8_t(0x41 + i);
    const QString l8 = BuildLine(WriteLine8, 0x7FFFFFF0, bytes, 16, table);
    const QString l16 = BuildLine(WriteLine16, 0, bytes, 16, table);
    EXPECT_EQ(l8, "7FFFFFF0:  41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50   ABCDEFGHIJKLMNOP");
    // Eight units of five characters make 40, so the fill is 10 where the 8-bit line needs only 2.
    EXPECT_EQ(l16, "00000000:  4241 4443 4645 4847 4A49 4C4B 4E4D 504F " + spaces(10) + "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(l8.size(), 77);
    EXPECT_EQ(l16.size(), 77);
    // The search starts after the 11 address characters. Index 61 counts from zero, which is
    // column 62 counted from one.
    EXPECT_EQ(BuildLine(WriteLine8, 1, bytes, 1, table).indexOf('A', 11), 61);
}

TEST(DumpLine, EmptyChunkGivesTheAddressAndTheFill)
{
    // With a count of 0 the null pointer must not be read. The line still runs to index 61, where
    // the characters would begin.
    EXPECT_EQ(BuildLine(WriteLine8, 0x1234, nullptr, 0, table), "00001234:  " + spaces(50));
    EXPECT_EQ(BuildLine(WriteLine16, 0x1234, nullptr, 0, table).size(), 61);
}

TEST(DumpLine, LoneLastByteOfA16BitLineShowsAsItsOwnDigits)
{
    const std::uint8_t abc[] = {'A', 'B', 'C'};
    // The lone byte keeps the low half of its unit, and dashes fill the place of the missing high
    // byte.
    EXPECT_EQ(BuildLine(WriteLine16, 0, abc, 3, table), "00000000:  4241 --43 " + spaces(40) + "ABC");
}

// One row per dump format, in menu order: a new format needs its row here.
TEST(DumpFormat, EachFormatHasItsCaptionUnitAndLineWriter)
{
    struct Row { DumpFormat format; const char* caption; int bytesPerUnit; QString helloLine; };
    const Row rows[] = {
        {DumpFormat::Bits8, "Dump format: 8 bits", 1, "00000010:  48 65 6C 6C 6F 21 " + spaces(32) + "Hello!"},
        {DumpFormat::Bits16, "Dump format: 16 bits", 2, "00000010:  6548 6C6C 216F " + spaces(35) + "Hello!"},
    };
    // An assertion that ends the test here, because the loop indexes DumpFormats by the size of
    // rows.
    ASSERT_EQ(DumpFormats.size(), std::size(rows));
    const std::uint8_t hello[] = {0x48, 0x65, 0x6C, 0x6C, 0x6F, 0x21};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const DumpFormatInfo& info = DumpFormats[i];
        SCOPED_TRACE(rows[i].caption);
        EXPECT_EQ(info.format, rows[i].format);
        // Comparing addresses proves that Describe returns the table's own row and not an equal
        // copy.
        EXPECT_EQ(&Describe(info.format), &info);
        EXPECT_EQ(info.caption, QString::fromUtf8(rows[i].caption));
        EXPECT_EQ(info.bytesPerUnit, rows[i].bytesPerUnit);
        EXPECT_EQ(BuildLine(info.writer, 0x10, hello, 6, table), rows[i].helloLine);
    }
}

TEST(DisplayTable, PrintableAsciiAndElevenAccentedLettersShowThemselves)
{
    const QString accented = QStringLiteral("àâçèéêëôùûü");
    for (int b = 0; b < 256; ++b) {
        // These letters have the same number as a byte and as a UTF-16 unit, so one cast serves
        // both sides. 0xEE is not in the list and becomes a dot.
        const QChar expected = (b >= 32 && b <= 126) || accented.contains(QChar(char16_t(b)))
            ? QChar(char16_t(b)) : QChar(u'.');
        EXPECT_EQ(table[b], expected) << b;
    }
    EXPECT_EQ(table[0xE9], QChar(u'é'));
    EXPECT_EQ(table[0xEE], QChar(u'.'));
    EXPECT_EQ(table[0x7F], QChar(u'.'));
    EXPECT_EQ(table[0x20], QChar(u' '));
}

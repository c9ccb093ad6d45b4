/*
 * Checks dump lines character by character, as BuildLine8 and BuildLine16 make them from an
 * address, some bytes, their count and a display table. The table is built once and shared by the
 * line tests, and the last test checks it byte by byte.
 */
#include "app/DumpLine.h"

#include <gtest/gtest.h>

namespace {

QString spaces(int n) { return QString(n, QLatin1Char(' ')); }

const TDisplayTable table = MakeDisplayTable();

} // namespace

TEST(DumpLine, HelloInBothFormats)
{
    const std::uint8_t hello[] = {0x48, 0x65, 0x6C, 0x6C, 0x6F, 0x21};
    // Count 5 leaves out the "!". Address 11, digits 5 x 3 and fill 35 make 61 characters before
    // the text.
    const QString line8 = BuildLine8(0x10, hello, 5, table);
    EXPECT_EQ(line8, "00000010:  48 65 6C 6C 6F " + spaces(35) + "Hello");
    EXPECT_EQ(line8.size(), 66);
    // Each pair shows its second byte first: 48 65 reads 6548.
    EXPECT_EQ(BuildLine16(0x10, hello, 6, table), "00000010:  6548 6C6C 216F " + spaces(35) + "Hello!");
}

TEST(DumpLine, FullLinesHave77CharactersAndTheCharacterColumnAt62)
{
    std::uint8_t bytes[16];
    for (int i = 0; i < 16; ++i) bytes[i] = std::uint8_t(0x41 + i);
    const QString l8 = BuildLine8(0x7FFFFFF0, bytes, 16, table);
    const QString l16 = BuildLine16(0, bytes, 16, table);
    EXPECT_EQ(l8, "7FFFFFF0:  41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50   ABCDEFGHIJKLMNOP");
    EXPECT_EQ(l16, "00000000:  4241 4443 4645 4847 4A49 4C4B 4E4D 504F " + spaces(10) + "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(l8.size(), 77);
    EXPECT_EQ(l16.size(), 77);
    // Index 61 is column 62 counted from one; the search starts after the address.
    EXPECT_EQ(BuildLine8(1, bytes, 1, table).indexOf('A', 11), 61);
}

TEST(DumpLine, EmptyChunkGivesTheAddressAndTheFill)
{
    // With a count of 0 there is no byte to read, so null will do.
    EXPECT_EQ(BuildLine8(0x1234, nullptr, 0, table), "00001234:  " + spaces(50));
    EXPECT_EQ(BuildLine16(0x1234, nullptr, 0, table).size(), 61);
}

TEST(DumpLine, LoneLastByteOfA16BitLineShowsAsItsOwnDigits)
{
    const std::uint8_t abc[] = {'A', 'B', 'C'};
    // The dashes stand where the missing high byte would be.
    EXPECT_EQ(BuildLine16(0, abc, 3, table), "00000000:  4241 --43 " + spaces(40) + "ABC");
}

TEST(DisplayTable, PrintableAsciiAndElevenAccentedLettersShowThemselves)
{
    const QString accented = QStringLiteral("àâçèéêëôùûü");
    for (int b = 0; b < 256; ++b) {
        // The byte's value is taken as the code point, as in Latin-1.
        const QChar expected = (b >= 32 && b <= 126) || accented.contains(QChar(char16_t(b)))
            ? QChar(char16_t(b)) : QChar(u'.');
        EXPECT_EQ(table[b], expected) << b;
    }
    EXPECT_EQ(table[0xE9], QChar(u'é'));
    EXPECT_EQ(table[0xEE], QChar(u'.'));
    EXPECT_EQ(table[0x7F], QChar(u'.'));
    EXPECT_EQ(table[0x20], QChar(u' '));
}

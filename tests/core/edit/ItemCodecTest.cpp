// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/edit/ItemCodec.h"
#include "rtl/Cp1252.h"
#include "rtl/Errors.h"
#include "rtl/FloatText.h"
#include "support/EditTypes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

using enum EditType;

// Refusals are compared with the whole message, so a changed wording in the codec has to be
// changed here too.
const QString InvalidData = QStringLiteral("Invalid data!");
const QString TooMany = QStringLiteral("Cannot patch more than 8 bytes at a time!");
const QString EvenLength = QStringLiteral("Hexadecimal data must be of even length.");

// Values put in the fixture before a call. If one is still there afterwards, the codec has stored
// nothing in that field.
constexpr std::int32_t UntouchedInt = 0x5A5A5A5A;
constexpr double UntouchedFloat = 12345.5;
constexpr std::uint8_t Sentinel = 0xA5;

// A different byte at each place, every value once at the first place over b = 0..255.
ItemBytes pattern(int b)
{
    // The cast keeps the low eight bits, so the sums wrap: b = 0 gives 00 35 6A 9F D4 09 3E 73.
    // Neighbouring bytes differ, so a swapped byte order shows up.
    ItemBytes bytes;
    for (int i = 0; i < 8; ++i) bytes[std::size_t(i)] = std::uint8_t(b + 0x35 * i);
    return bytes;
}

// The item's bytes from `hex`, the rest sentinels.
ItemBytes withSentinels(const char* hex)
{
    // An empty hex string leaves all eight bytes as sentinels. The copy does not check its length,
    // so hex may hold eight bytes at most.
    ItemBytes bytes;
    bytes.fill(Sentinel);
    const QByteArray item = QByteArray::fromHex(hex);
    std::copy(item.begin(), item.end(), bytes.begin());
    return bytes;
}

QString hex(const ItemBytes& bytes)
{
    // All eight bytes are shown whatever the item's size, so comparing two of these texts also
    // catches a write past the end of a short item.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()), 8).toHex(' '));
}

std::uint32_t littleEndian(const ItemBytes& b, int size)
{
    std::uint32_t bits = 0;
    // Starts at the highest byte, so the first byte ends in the low bits: 34 12 with size 2 gives
    // 0x1234. The result has room for a size of up to 4.
    for (int i = size - 1; i >= 0; --i) bits = bits << 8 | b[std::size_t(i)];
    return bits;
}

} // namespace

// The dialog's fields as the codec sees them; reads and writes go through the table.
class ItemCodecTest : public ::testing::Test {
protected:
    // The separator is shared by everything in the process. The initializer saves the old one
    // before the body sets the point that the float texts here are written with, and the
    // destructor puts it back, so later tests are not affected.
    ItemCodecTest() : savedSeparator_(rtl::DecimalSeparator()) { rtl::SetDecimalSeparator(u'.'); }
    ~ItemCodecTest() override { rtl::SetDecimalSeparator(savedSeparator_); }

    QString read(EditType type, const ItemBytes& bytes)
    {
        // The local variable hides the method of the same name, hence this->. Each call builds a
        // new state over the fixture's fields, and the tests find there what the codec stored.
        ItemState state = this->state();
        return ItemTypeOf(type).read(ItemTypeOf(type), bytes, state);
    }
    // Gives no value when the text was written into bytes, or the message of a refusal. A number
    // too large for a narrower float format leaves as an exception instead.
    std::optional<QString> write(EditType type, const QString& text, ItemBytes& bytes)
    {
        ItemState state = this->state();
        return ItemTypeOf(type).write(ItemTypeOf(type), text, bytes, state);
    }

    const DisplayTable table = MakeDisplayTable();
    // Float texts depend on this format. A test that needs another one sets it before calling
    // read.
    std::uint8_t formatIndex = rtl::ffGeneric;
    std::int32_t intValue = UntouchedInt;
    double floatValue = UntouchedFloat;
    QString shownText;

private:
    // The list is matched by position, so its order must follow the fields of ItemState.
    ItemState state() { return {table, formatIndex, intValue, floatValue, shownText}; }
    QChar savedSeparator_;
};

TEST_F(ItemCodecTest, TheTableHoldsTheTypesInTheirOrder)
{
    struct Row { const char* caption; int size; const char* bits; bool floating; };
    const Row rows[] = {
        {"Hexadecimal", 8, "64", false},    {"Character", 8, "64", false}, {"Byte (unsigned)", 1, "8", false},
        {"Shortint", 1, "8", false},        {"Smallint", 2, "16", false},  {"Word (unsigned)", 2, "16", false},
        {"Integer", 4, "32", false},        {"Single", 4, "32", true},     {"Real (Pascal)", 6, "48", true},
        {"Double", 8, "64", true},
    };
    // Has to hold before the loop, which uses one index for both tables.
    ASSERT_EQ(std::size(rows), std::size_t(ItemTypeCount));
    for (int t = 0; t < ItemTypeCount; ++t) {
        SCOPED_TRACE(t);
        EXPECT_STREQ(ItemTypes[t].caption, rows[t].caption);
        EXPECT_EQ(ItemTypes[t].size, rows[t].size);
        EXPECT_STREQ(ItemTypes[t].bits, rows[t].bits);
        EXPECT_EQ(ItemTypes[t].floating, rows[t].floating);
    }
}

// The tests' names of the types (support/EditTypes.h) are the table's rows,
// each by its caption, and EditTypes lists them in the table's order.
TEST(EditTypes, NameTheRowsOfTheTable)
{
    struct Named { EditType type; const char* caption; };
    const Named names[] = {
        {Hexadecimal, "Hexadecimal"}, {Character, "Character"}, {Byte, "Byte (unsigned)"}, {Shortint, "Shortint"},
        {Smallint, "Smallint"},       {Word, "Word (unsigned)"}, {Integer, "Integer"},      {Single, "Single"},
        {Real, "Real (Pascal)"},      {Double, "Double"},
    };
    for (const Named& n : names) EXPECT_STREQ(ItemTypeOf(n.type).caption, n.caption);
    // The check above finds a row by its name; this one fails if EditTypes lists the same names in
    // another order.
    for (int row = 0; row < ItemTypeCount; ++row) EXPECT_EQ(RowOf(EditTypes[std::size_t(row)]), row);
}

// Every byte value at the item's first place (and others beside it): the
// text shown, the value kept, and the shown text written back unchanged.
TEST_F(ItemCodecTest, EveryByteValueReadsAsItsTextAndWritesBackUnchanged)
{
    // The expected text comes from a plain function pointer, so the lambdas cannot capture
    // anything and get the display table as an argument. keepsInt says whether reading also stores
    // the number in intValue: Word and Integer do, the three smaller integer types do not.
    struct Case { EditType type; QString (*expected)(const ItemBytes&, const DisplayTable&); bool keepsInt; };
    const Case cases[] = {
        {Hexadecimal, [](const ItemBytes& b, const DisplayTable&) {
             QString s;
             // A space follows the last pair too, so the text is 24 characters long, and write has
             // to accept it in that form.
             for (std::uint8_t x : b) s += QString::asprintf("%02X ", x);
             return s;
         }, false},
        {Character, [](const ItemBytes& b, const DisplayTable& t) {
             QString s;
             for (std::uint8_t x : b) s += t[x];
             return s;
         }, false},
        {Byte, [](const ItemBytes& b, const DisplayTable&) { return QString::number(b[0]); }, false},
        {Shortint, [](const ItemBytes& b, const DisplayTable&) { return QString::number(std::int8_t(b[0])); }, false},
        {Smallint, [](const ItemBytes& b, const DisplayTable&) { return QString::number(std::int16_t(littleEndian(b, 2))); }, false},
        {Word, [](const ItemBytes& b, const DisplayTable&) { return QString::number(littleEndian(b, 2)); }, true},
        {Integer, [](const ItemBytes& b, const DisplayTable&) { return QString::number(std::int32_t(littleEndian(b, 4))); }, true},
    };
    for (const auto& c : cases) {
        for (int b = 0; b < 256; ++b) {
            SCOPED_TRACE(ItemTypeOf(c.type).caption + std::string(" over ") + std::to_string(b));
            const ItemBytes item = pattern(b);
            // Set again on each pass, because the read or write of the pass before may have left a
            // number here.
            intValue = UntouchedInt;
            const QString text = read(c.type, item);
            ASSERT_EQ(text, c.expected(item, table));
            // Has to come before the write below, which stores its converted number in intValue
            // for the integer types. For Word with b = 0 the bytes 00 35 are 0x3500, so both the
            // text and the kept value are 13568.
            EXPECT_EQ(QString::number(intValue), c.keepsInt ? text : QString::number(UntouchedInt));
            if (c.type == Character) {
                EXPECT_EQ(shownText, text);
            }
            ItemBytes written = item;
            // For Character the text may hold dots that stand for other bytes. Those must keep
            // their value and not turn into 0x2E.
            EXPECT_EQ(write(c.type, text, written), std::nullopt);
            EXPECT_EQ(hex(written), hex(item));
        }
    }
}

TEST_F(ItemCodecTest, EveryByteValueCanBeTypedAsHexadecimalOrAsACharacter)
{
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        // Moves the typed byte through all eight places as b grows: b = 27 goes to place 3.
        const int at = b % 8;
        ItemBytes asRead = withSentinels("");
        ItemBytes expected = asRead;
        expected[std::size_t(at)] = std::uint8_t(b);

        // Lower-case pairs, the ones before the typed byte keeping their value.
        ItemBytes bytes = asRead;
        // For b = 27 this is "a5a5a51b": three sentinels typed as they are, then the new byte. The
        // four bytes after the text ends must stay as read.
        const QString pairs = QStringLiteral("a5").repeated(at) + QString::asprintf("%02x", b);
        EXPECT_EQ(write(Hexadecimal, pairs, bytes), std::nullopt);
        EXPECT_EQ(hex(bytes), hex(expected));

        // Over eight substitutes: only a character that differs from "." changes its byte.
        asRead.fill(0);
        // Zero bytes have no character of their own and show as dots, so every place starts as a
        // substitute.
        expected = asRead;
        // A dot typed over a substitute looks like no change, so for b = 46 the byte at place 6
        // stays 0.
        if (b != '.') expected[std::size_t(at)] = std::uint8_t(b);
        bytes = asRead;
        // This read also fills shownText, the text the user would be editing, so it comes before
        // the write.
        QString typed = read(Character, asRead);
        ASSERT_EQ(typed, "........");
        // Goes through all 256 codes, so the conversion must give even the codes Windows-1252
        // leaves undefined a character that write can turn back into the same byte.
        typed[at] = rtl::Cp1252ToChar(std::uint8_t(b));
        EXPECT_EQ(write(Character, typed, bytes), std::nullopt);
        EXPECT_EQ(hex(bytes), hex(expected));
    }
}

// min and max are written, min - 1 and max + 1 refused; the converted value
// is kept either way, and only the item's own bytes change.
TEST_F(ItemCodecTest, IntegersAreWrittenWithinTheirRangeAndRefusedJustOutside)
{
    // The limits are 64 bits wide so that one below INT32_MIN and one above INT32_MAX can be
    // formed without overflow.
    struct Case { EditType type; std::int64_t min; std::int64_t max; };
    const Case cases[] = {
        {Byte, 0, 255}, {Shortint, -128, 127}, {Smallint, -32768, 32767}, {Word, 0, 65535}, {Integer, INT32_MIN, INT32_MAX},
    };
    for (const auto& c : cases) {
        const int size = ItemTypeOf(c.type).size;
        for (std::int64_t v : {c.min, c.max, c.min - 1, c.max + 1}) {
            SCOPED_TRACE(ItemTypeOf(c.type).caption + std::string(" ") + std::to_string(v));
            const bool inRange = v >= c.min && v <= c.max;
            // Conversion works on 32 bits and comes before the check of the type's own range. For
            // Byte, 256 is refused but still kept in intValue; for Integer, 2147483648 does not
            // convert and intValue stays untouched.
            const bool converts = v >= INT32_MIN && v <= INT32_MAX;
            intValue = UntouchedInt;
            const ItemBytes asRead = withSentinels("");
            ItemBytes bytes = asRead;
            const auto refusal = write(c.type, QString::number(v), bytes);
            EXPECT_EQ(intValue, converts ? std::int32_t(v) : UntouchedInt);
            if (inRange) {
                EXPECT_EQ(refusal, std::nullopt);
                ItemBytes expected = asRead;
                // The unsigned cast gives negative numbers their two's complement bytes, low byte
                // first: -32768 as Smallint is 00 80, and the six sentinels after it stay.
                for (int i = 0; i < size; ++i) expected[std::size_t(i)] = std::uint8_t(std::uint64_t(v) >> (8 * i));
                EXPECT_EQ(hex(bytes), hex(expected));
                EXPECT_EQ(read(c.type, bytes), QString::number(v));
            } else {
                EXPECT_EQ(refusal, InvalidData);
                EXPECT_EQ(hex(bytes), hex(asRead));
            }
        }
    }
}

// The largest and smallest magnitudes of each format, either sign, and the
// texts just beyond: an overflow for the narrower formats, no conversion for
// Double. The converted value is kept even when the narrowing fails.
TEST_F(ItemCodecTest, FloatsAreWrittenUpToTheirFormatsLimits)
{
    // Written gives no message, Refused returns one, and Overflow throws.
    enum class Outcome { Written, Refused, Overflow };
    struct Case { EditType type; const char* text; Outcome outcome; const char* written; };
    // The bytes are in file order. 3.4028235E38 lies slightly above the largest Single but rounds
    // to it, while 3.4028236E38 is past the halfway point and overflows. Numbers that are too
    // small are written as zero and not refused. Real does this even close to its smallest value:
    // 2.9E-39 becomes zero although 2.93873587705572E-39 is the smallest it holds.
    const Case cases[] = {
        {Single, "3.4028235E38", Outcome::Written, "ffff7f7f"},
        {Single, "-3.4028235E38", Outcome::Written, "ffff7fff"},
        {Single, "3.4028236E38", Outcome::Overflow, ""},
        {Single, "-3.4028236E38", Outcome::Overflow, ""},
        {Single, "1.4E-45", Outcome::Written, "01000000"},
        {Single, "1E-46", Outcome::Written, "00000000"},
        {Real, "1.70141183460314E38", Outcome::Written, "ffffffffff7f"},
        {Real, "-1.70141183460314E38", Outcome::Written, "ffffffffffff"},
        {Real, "1.701411834604E38", Outcome::Overflow, ""},
        {Real, "-1.701411834604E38", Outcome::Overflow, ""},
        {Real, "2.93873587705572E-39", Outcome::Written, "010000000000"},
        {Real, "2.9E-39", Outcome::Written, "000000000000"},
        {Double, "1.7976931348623157E308", Outcome::Written, "ffffffffffffef7f"},
        {Double, "-1.7976931348623157E308", Outcome::Written, "ffffffffffffefff"},
        {Double, "1.7976931348623159E308", Outcome::Refused, ""},
        {Double, "-1.7976931348623159E308", Outcome::Refused, ""},
        {Double, "4.9E-324", Outcome::Written, "0100000000000000"},
        {Double, "2E-324", Outcome::Written, "0000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ItemTypeOf(c.type).caption + std::string(" ") + c.text);
        floatValue = UntouchedFloat;
        const ItemBytes asRead = withSentinels("");
        ItemBytes bytes = asRead;
        switch (c.outcome) {
        case Outcome::Written:
            EXPECT_EQ(write(c.type, QString::fromLatin1(c.text), bytes), std::nullopt);
            EXPECT_EQ(hex(bytes), hex(withSentinels(c.written)));
            // The kept value is the Double read from the text, before narrowing: for Single, 1E-46
            // stays in floatValue although the bytes written are zero.
            EXPECT_EQ(floatValue, QByteArray(c.text).toDouble());
            break;
        case Outcome::Overflow:
            EXPECT_THROW(write(c.type, QString::fromLatin1(c.text), bytes), rtl::OverflowError);
            // The narrowing has to fail before any byte is stored, or the item would be left half
            // changed.
            EXPECT_EQ(hex(bytes), hex(asRead));
            EXPECT_EQ(floatValue, QByteArray(c.text).toDouble());
            break;
        case Outcome::Refused:
            EXPECT_EQ(write(c.type, QString::fromLatin1(c.text), bytes), InvalidData);
            EXPECT_EQ(hex(bytes), hex(asRead));
            // Here the text itself did not convert, so unlike the overflow case there is no value
            // to keep.
            EXPECT_EQ(floatValue, UntouchedFloat);
            break;
        }
    }
}

// Shown with 15 digits, every finite Single and every 6-byte real reads back
// as the same bytes; a Double does where its value needs no more digits.
TEST_F(ItemCodecTest, FloatsShownInTheGenericFormatWriteBackTheirBytes)
{
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const ItemBytes item = pattern(b);

        float single;
        // Copies the bytes in the machine's own order, so the expected value is right only where
        // that is little-endian, the order of the file items.
        std::memcpy(&single, item.data(), 4);
        ItemBytes bytes = item;
        const QString singleText = read(Single, item);
        // Compared as bits because a NaN is not equal to itself and because 0 and -0 would compare
        // equal.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(floatValue), std::bit_cast<std::uint64_t>(double(single)));
        // In this pattern only b = 0x60 is not finite: its bytes 60 95 CA FF make a NaN. It shows
        // as a word that write does not take back.
        if (std::isfinite(single)) {
            EXPECT_EQ(write(Single, singleText, bytes), std::nullopt) << singleText.toStdString();
            EXPECT_EQ(hex(bytes), hex(item)) << singleText.toStdString();
        } else {
            EXPECT_EQ(singleText, std::isnan(single) ? "NAN" : "INF");
            EXPECT_EQ(write(Single, singleText, bytes), InvalidData);
        }

        // Exponent byte 0 (b = 0) is zero whatever the other bytes hold.
        bytes = item;
        const QString realText = read(Real, item);
        EXPECT_EQ(write(Real, realText, bytes), std::nullopt) << realText.toStdString();
        ItemBytes expected = item;
        // Only the six bytes of the item become zero; the last two, 3E 73, are outside it and must
        // stay.
        if (b == 0) std::fill_n(expected.begin(), 6, 0);
        EXPECT_EQ(hex(bytes), hex(expected)) << realText.toStdString();

        // Eighths from -16 to 15.875 and multiples of 1e10 up to 2.55e12. All are exact in a
        // Double and need fewer than 15 digits, so the shown text loses nothing.
        for (double value : {(b - 128) / 8.0, b * 1e10}) {
            ItemBytes dbl = withSentinels("");
            std::memcpy(dbl.data(), &value, 8);
            // Back to sentinels, so that the bytes found afterwards come from the write and not
            // from the value copied in above.
            bytes = withSentinels("");
            EXPECT_EQ(write(Double, read(Double, dbl), bytes), std::nullopt);
            EXPECT_EQ(hex(bytes), hex(dbl)) << value;
        }
    }
}

TEST_F(ItemCodecTest, FloatsShowInTheChosenFormatAndNoDecimalsKeepsTheInteger)
{
    const double half = 2.5;
    const double nan = std::nan("");
    ItemBytes bytes{};
    std::memcpy(bytes.data(), &half, 8);
    formatIndex = rtl::ffDecimals2;
    EXPECT_EQ(read(Double, bytes), "2.50");
    // A format with decimals shows the number but leaves intValue alone.
    EXPECT_EQ(intValue, UntouchedInt);
    formatIndex = rtl::ffNoDecimals;
    // With no decimals 2.5 shows as 2, and the same integer goes into intValue.
    EXPECT_EQ(read(Double, bytes), "2");
    EXPECT_EQ(intValue, 2);
    // No integer for a NaN: the value is kept before the failure.
    std::memcpy(bytes.data(), &nan, 8);
    EXPECT_THROW(read(Double, bytes), rtl::InvalidOperationError);
    EXPECT_TRUE(std::isnan(floatValue));
    // This 2 is left from the read of 2.5 above, so the check depends on that read coming first.
    EXPECT_EQ(intValue, 2);
}

TEST_F(ItemCodecTest, RefusedTextsLeaveTheBytesAsRead)
{
    struct Case { EditType type; QString text; QString message; };
    // The even length is checked before the limit: 17 digits get the message about length, and
    // only 18, which make nine bytes, get the one about eight bytes. "1,5" is refused because the
    // fixture sets a point as separator, and "INF" although read can show that word.
    const Case cases[] = {
        {Hexadecimal, "ABC", EvenLength},
        {Hexadecimal, "0123456789ABCDEF0", EvenLength},
        {Hexadecimal, "0123456789ABCDEF01", TooMany},
        {Hexadecimal, "4G", InvalidData},
        {Character, "ABCDEFGHI", TooMany},
        {Character, "A\u0100", QStringLiteral("Cannot patch the character \"\u0100\": it has no Windows-1252 code.")},
        {Byte, "", InvalidData},
        {Byte, "1.0", InvalidData},
        {Shortint, "$FF", InvalidData},
        {Integer, "-$1", InvalidData},
        {Integer, "12 3", InvalidData},
        {Single, "1,5", InvalidData},
        {Real, "abc", InvalidData},
        {Double, "INF", InvalidData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ItemTypeOf(c.type).caption + (" \"" + c.text.toStdString() + "\""));
        const ItemBytes asRead = pattern(0x41);
        // Gives the fixture the shown text of this very item, as when a user edits what the dialog
        // shows, and not that of the case before.
        read(c.type, asRead);
        ItemBytes bytes = asRead;
        EXPECT_EQ(write(c.type, c.text, bytes), c.message);
        EXPECT_EQ(hex(bytes), hex(asRead));
    }
}

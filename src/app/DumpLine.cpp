/*
 * Turns a few bytes into one line of text: their address, their hexadecimal, then the same bytes
 * as characters. BuildLine8 and BuildLine16 feed a LineBuilder in that order, since it only
 * appends, and differ in how they group the bytes.
 */
#include "DumpLine.h"

namespace {

constexpr char16_t HexDigits[] = u"0123456789ABCDEF";

// Builds into a fixed buffer: no allocation but the final string.
struct LineBuilder {
    // Must hold the longest line, as put() does no bounds check: 16 single bytes take 11 + 16 * 3
    // = 59 characters before the padding, then 16 more.
    char16_t text[96];
    int length = 0;

    void put(char16_t c) { text[length++] = c; }
    void putHex(std::uint32_t value, int digits)
    {
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) put(HexDigits[(value >> shift) & 0xF]);
    }
    void putAddress(std::int32_t address)
    {
        putHex(static_cast<std::uint32_t>(address), 8);
        put(u':');
        put(u' ');
        put(u' ');
    }
    // The padding keeps the characters of a short last line under those of the full lines above
    // it.
    void fillAndCharacters(const std::uint8_t* bytes, int count, const TDisplayTable& table)
    {
        while (length < DumpHexColumnEnd) put(u' ');
        for (int i = 0; i < count; ++i) put(table[bytes[i]].unicode());
    }
    QString result() const { return QString(reinterpret_cast<const QChar*>(text), length); }
};

} // namespace

TDisplayTable MakeDisplayTable()
{
    TDisplayTable table;
    table.fill(QChar(u'.'));
    for (int b = 32; b <= 126; ++b) table[b] = QChar(char16_t(b));
    for (int b : {0xE0, 0xE2, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xF4, 0xF9, 0xFB, 0xFC})
        table[b] = QChar(char16_t(b)); // Latin-1 and Windows-1252 agree on these
    return table;
}

QString BuildLine8(std::int32_t address, const std::uint8_t* bytes, int count, const TDisplayTable& table)
{
    LineBuilder line;
    line.putAddress(address);
    for (int i = 0; i < count; ++i) {
        line.putHex(bytes[i], 2);
        line.put(u' ');
    }
    line.fillAndCharacters(bytes, count, table);
    return line.result();
}

QString BuildLine16(std::int32_t address, const std::uint8_t* bytes, int count, const TDisplayTable& table)
{
    LineBuilder line;
    line.putAddress(address);
    int i = 0;
    for (; i + 1 < count; i += 2) {
        // The first byte is the low one: 41 42 in the file gives 0x4241, shown as 4241.
        line.putHex(bytes[i] | (bytes[i + 1] << 8), 4);
        line.put(u' ');
    }
    // An odd count leaves one byte, whose missing high half shows as dashes: 41 alone gives --41,
    // as wide as a full unit.
    if (i < count) {
        line.put(u'-');
        line.put(u'-');
        line.putHex(bytes[i], 2);
        line.put(u' ');
    }
    line.fillAndCharacters(bytes, count, table);
    return line.result();
}

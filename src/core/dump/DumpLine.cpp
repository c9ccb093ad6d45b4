// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/dump/DumpLine.h"

#include <cstring>

namespace {

// The two upper-case hexadecimal digits of every byte value, followed by a
// blank and a spare character: one 8-byte store writes a whole "HH " entry.
struct HexPairs {
    char16_t digits[256][4];
    constexpr HexPairs() : digits()
    {
        constexpr char16_t hex[] = u"0123456789ABCDEF";
        for (int b = 0; b < 256; ++b) {
            digits[b][0] = hex[b >> 4];
            digits[b][1] = hex[b & 0xF];
            digits[b][2] = u' ';
            digits[b][3] = u' ';
        }
    }
};
constexpr HexPairs Hex;

inline char16_t* putPairAndBlank(char16_t* out, std::uint8_t byte)
{
    std::memcpy(out, Hex.digits[byte], 4 * sizeof(char16_t));
    return out + 3;
}

inline char16_t* putPair(char16_t* out, std::uint8_t byte)
{
    std::memcpy(out, Hex.digits[byte], 2 * sizeof(char16_t));
    return out + 2;
}

inline char16_t* putAddress(char16_t* out, std::int64_t address, int digits)
{
    const auto a = static_cast<std::uint64_t>(address);
    if (digits > 8) [[unlikely]] {
        // The digits above the low 8, one at a time: files of 4 GiB or more.
        constexpr char16_t hex[] = u"0123456789ABCDEF";
        for (int shift = 4 * (digits - 1); shift >= 32; shift -= 4) *out++ = hex[(a >> shift) & 0xF];
    }
    out = putPair(out, std::uint8_t(a >> 24));
    out = putPair(out, std::uint8_t(a >> 16));
    out = putPair(out, std::uint8_t(a >> 8));
    out = putPair(out, std::uint8_t(a));
    out[0] = u':';
    out[1] = u' ';
    out[2] = u' ';
    return out + 3;
}

inline void fillAndCharacters(char16_t* begin, char16_t* out, int columnEnd, const std::uint8_t* bytes, int count,
                              const DisplayTable& table)
{
    while (out < begin + columnEnd) *out++ = u' ';
    for (int i = 0; i < count; ++i) *out++ = table[bytes[i]].unicode();
}

// The other file's address field: "other:" right-aligned where the address
// and its colon stand, then the two blanks.
inline char16_t* putOtherMark(char16_t* out, int digits)
{
    constexpr char16_t mark[] = u"other:";
    constexpr int markLength = 6;
    for (int i = digits + 1 - markLength; i > 0; --i) *out++ = u' ';
    std::memcpy(out, mark, markLength * sizeof(char16_t));
    out[markLength] = u' ';
    out[markLength + 1] = u' ';
    return out + markLength + 2;
}

// Byte `i` of the other file's line: its digits where it differs, ".."
// where it is equal, blanks where it was not compared.
inline char16_t* putOtherPair(char16_t* out, const std::uint8_t* mine, const std::uint8_t* theirs, int i, int first,
                              int end)
{
    if (i < first || i >= end) {
        out[0] = out[1] = u' ';
        return out + 2;
    }
    if (mine[i] == theirs[i]) {
        out[0] = out[1] = u'.';
        return out + 2;
    }
    return putPair(out, theirs[i]);
}

inline void fillAndOtherCharacters(char16_t* begin, char16_t* out, int columnEnd, const std::uint8_t* mine,
                                   const std::uint8_t* theirs, int count, int first, int end, const DisplayTable& table)
{
    while (out < begin + columnEnd) *out++ = u' ';
    for (int i = 0; i < count; ++i)
        *out++ = i >= first && i < end && mine[i] != theirs[i] ? table[theirs[i]].unicode() : u' ';
}

} // namespace

const DisplayTable& TheDisplayTable()
{
    static const DisplayTable table = MakeDisplayTable();
    return table;
}

DisplayTable MakeDisplayTable()
{
    DisplayTable table;
    table.fill(QChar(u'.'));
    for (int b = 32; b <= 126; ++b) table[b] = QChar(char16_t(b));
    for (int b : {0xE0, 0xE2, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xF4, 0xF9, 0xFB, 0xFC})
        table[b] = QChar(char16_t(b)); // Latin-1 and Windows-1252 agree on these
    return table;
}

int WriteLine8(char16_t* out, std::int64_t address, int digits, const std::uint8_t* bytes, int count,
               const DisplayTable& table)
{
    const int columnEnd = DumpHexColumnEnd + digits - 8;
    char16_t* p = putAddress(out, address, digits);
    for (int i = 0; i < count; ++i) p = putPairAndBlank(p, bytes[i]);
    fillAndCharacters(out, p, columnEnd, bytes, count, table);
    return columnEnd + count;
}

int WriteLine16(char16_t* out, std::int64_t address, int digits, const std::uint8_t* bytes, int count,
                const DisplayTable& table)
{
    const int columnEnd = DumpHexColumnEnd + digits - 8;
    char16_t* p = putAddress(out, address, digits);
    int i = 0;
    for (; i + 1 < count; i += 2) {
        p = putPair(p, bytes[i + 1]);
        p = putPairAndBlank(p, bytes[i]);
    }
    if (i < count) {
        // A lone last byte: the file holds no partner for it.
        p[0] = u'-';
        p[1] = u'-';
        p = putPairAndBlank(p + 2, bytes[i]);
    }
    fillAndCharacters(out, p, columnEnd, bytes, count, table);
    return columnEnd + count;
}

int WriteOtherLine8(char16_t* out, int digits, const std::uint8_t* mine, const std::uint8_t* theirs, int count,
                    int first, int end, const DisplayTable& table)
{
    const int columnEnd = DumpHexColumnEnd + digits - 8;
    char16_t* p = putOtherMark(out, digits);
    for (int i = 0; i < count; ++i) {
        p = putOtherPair(p, mine, theirs, i, first, end);
        *p++ = u' ';
    }
    fillAndOtherCharacters(out, p, columnEnd, mine, theirs, count, first, end, table);
    return columnEnd + count;
}

int WriteOtherLine16(char16_t* out, int digits, const std::uint8_t* mine, const std::uint8_t* theirs, int count,
                     int first, int end, const DisplayTable& table)
{
    const int columnEnd = DumpHexColumnEnd + digits - 8;
    char16_t* p = putOtherMark(out, digits);
    int i = 0;
    for (; i + 1 < count; i += 2) {
        p = putOtherPair(p, mine, theirs, i + 1, first, end);
        p = putOtherPair(p, mine, theirs, i, first, end);
        *p++ = u' ';
    }
    if (i < count) {
        p[0] = u'-';
        p[1] = u'-';
        p = putOtherPair(p + 2, mine, theirs, i, first, end);
        *p++ = u' ';
    }
    fillAndOtherCharacters(out, p, columnEnd, mine, theirs, count, first, end, table);
    return columnEnd + count;
}

QString BuildLine(LineWriter writer, std::int64_t address, const std::uint8_t* bytes, int count,
                  const DisplayTable& table, int digits)
{
    char16_t text[MaxDumpLineLength];
    const int length = writer(text, address, digits, bytes, count, table);
    return QString(reinterpret_cast<const QChar*>(text), length);
}

QString BuildOtherLine(OtherLineWriter writer, const std::uint8_t* mine, const std::uint8_t* theirs, int count,
                       int first, int end, const DisplayTable& table, int digits)
{
    char16_t text[MaxDumpLineLength];
    const int length = writer(text, digits, mine, theirs, count, first, end, table);
    return QString(reinterpret_cast<const QChar*>(text), length);
}

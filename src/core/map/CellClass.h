// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

// What a range of the file holds, as the map colours it.
enum class CellClass {
    Unread,      // not looked at yet
    Hole,        // never written: the file system holds no data there
    Zeros,       // every byte 00
    Erased,      // every byte FF, as erased flash
    Text,        // mostly printable characters, tabs and line ends
    LowEntropy,  // few distinct bytes, or a few that dominate: tables, padding
    Mixed,       // between the two: code, structured data
    HighEntropy, // close to 8 bits a byte: compressed or encrypted
};
inline constexpr int CellClassCount = int(CellClass::HighEntropy) + 1;

// The thresholds, in one place: the README and the manual page say them.
inline constexpr double TextShare = 0.90;        // of the bytes other than zeros printable, tab, CR or LF
inline constexpr int TextFromBytes = 64;         // bytes other than zeros, at least, for text
inline constexpr double LowEntropyBelow = 4.0;   // bits a byte
inline constexpr double HighEntropyFrom = 7.0;   // bits a byte

// How many times each byte value occurs in a range (or a sample of it).
struct ByteCounts {
    std::array<std::uint64_t, 256> count{};
    std::uint64_t total = 0;

    void add(const std::uint8_t* bytes, std::size_t size);
    void addZeros(std::uint64_t size) { count[0] += size, total += size; }
};

// The entropy of the bytes counted, in bits a byte, with the Miller-Madow
// correction of the bias that a small sample has: counted as they are, 1 KiB
// of random bytes shows about 7.8 bits and 1 GiB 8.0; corrected, both show
// about 8, so that a class does not depend on the size of the range. From 0
// to 8; 0 for no bytes.
double EntropyBits(const ByteCounts& counts);

// The class of a range of data (not a hole) from its bytes' counts; Unread
// for no bytes.
CellClass ClassOf(const ByteCounts& counts);

// "Text", "High entropy", ...: as the legend and the tooltips name them.
QString CellClassName(CellClass cellClass);

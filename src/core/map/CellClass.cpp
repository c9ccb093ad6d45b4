// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/map/CellClass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr std::size_t Run = 4096;

// Whether the `size` bytes are all the same: each equals the next.
bool uniform(const std::uint8_t* bytes, std::size_t size)
{
    return size > 0 && std::memcmp(bytes, bytes + 1, size - 1) == 0;
}

} // namespace

void ByteCounts::add(const std::uint8_t* bytes, std::size_t size)
{
    // Four tables counted apart and summed: one table counted byte after
    // byte waits on each increment of the same value before the next.
    std::array<std::array<std::uint32_t, 256>, 4> partial{};
    const auto flush = [&] {
        for (int v = 0; v < 256; ++v) {
            count[v] += std::uint64_t(partial[0][v]) + partial[1][v] + partial[2][v] + partial[3][v];
            partial[0][v] = partial[1][v] = partial[2][v] = partial[3][v] = 0;
        }
    };
    std::size_t sinceFlush = 0;
    for (std::size_t at = 0; at < size; at += Run) {
        const std::size_t n = std::min(Run, size - at);
        const std::uint8_t* chunk = bytes + at;
        // A run of one value (zeros, erased flash, padding) is counted at
        // once; on other bytes the check stops at the first that differs.
        if (uniform(chunk, n)) {
            count[chunk[0]] += n;
            continue;
        }
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            ++partial[0][chunk[i]];
            ++partial[1][chunk[i + 1]];
            ++partial[2][chunk[i + 2]];
            ++partial[3][chunk[i + 3]];
        }
        for (; i < n; ++i) ++partial[0][chunk[i]];
        // A uint32 counter holds any 2^30 bytes.
        if ((sinceFlush += n) >= (std::size_t(1) << 30)) {
            flush();
            sinceFlush = 0;
        }
    }
    flush();
    total += size;
}

double EntropyBits(const ByteCounts& counts)
{
    if (counts.total == 0) return 0;
    const double total = double(counts.total);
    double bits = 0;
    int seen = 0;
    for (const std::uint64_t n : counts.count) {
        if (n == 0) continue;
        ++seen;
        const double p = double(n) / total;
        bits -= p * std::log2(p);
    }
    // Miller-Madow: a sample of N bytes with m distinct values underestimates
    // the entropy by about (m - 1) / (2 N ln 2) bits.
    bits += double(seen - 1) / (2 * total * std::log(2.0));
    return std::clamp(bits, 0.0, 8.0);
}

CellClass ClassOf(const ByteCounts& counts)
{
    if (counts.total == 0) return CellClass::Unread;
    if (counts.count[0x00] == counts.total) return CellClass::Zeros;
    if (counts.count[0xFF] == counts.total) return CellClass::Erased;
    std::uint64_t printable = counts.count['\t'] + counts.count['\n'] + counts.count['\r'];
    for (int c = 0x20; c < 0x7F; ++c) printable += counts.count[c];
    // Zeros do not count against text: a short text file padded to its
    // block, or followed by a file system's free space, is text still.
    const std::uint64_t others = counts.total - counts.count[0x00];
    if (others >= TextFromBytes && double(printable) >= TextShare * double(others)) return CellClass::Text;
    const double bits = EntropyBits(counts);
    if (bits >= HighEntropyFrom) return CellClass::HighEntropy;
    if (bits < LowEntropyBelow) return CellClass::LowEntropy;
    return CellClass::Mixed;
}

QString CellClassName(CellClass cellClass)
{
    switch (cellClass) {
    case CellClass::Unread: return QStringLiteral("Not read yet");
    case CellClass::Hole: return QStringLiteral("Hole");
    case CellClass::Zeros: return QStringLiteral("Zeros");
    case CellClass::Erased: return QStringLiteral("FF bytes");
    case CellClass::Text: return QStringLiteral("Text");
    case CellClass::LowEntropy: return QStringLiteral("Low entropy");
    case CellClass::Mixed: return QStringLiteral("Mixed");
    case CellClass::HighEntropy: return QStringLiteral("High entropy");
    }
    return {};
}

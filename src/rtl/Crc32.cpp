// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "rtl/Crc32.h"

#include <array>

namespace rtl {

namespace {

constexpr std::array<std::uint32_t, 256> makeTable()
{
    std::array<std::uint32_t, 256> table {};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        // Bits leave from the low end, hence the right shift and the bit-reversed polynomial.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> Table = makeTable();

} // namespace

std::uint32_t Crc32(QByteArrayView bytes)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (char byte : bytes) c = Table[(c ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (c >> 8);
    // Empty input gives 0.
    return c ^ 0xFFFFFFFFu;
}

} // namespace rtl

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QByteArrayView>
#include <cstdint>

namespace rtl {

// The CRC-32 of `bytes` (IEEE 802.3, as zlib and PNG compute it): a check
// that a record was not damaged, never a proof that it was not forged.
std::uint32_t Crc32(QByteArrayView bytes);

} // namespace rtl

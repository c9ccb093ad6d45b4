// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <array>
#include <cstdint>

namespace rtl {

// The 6-byte real as stored in a file: byte 0 the exponent biased by 129
// (0 means zero), bytes 1 to 5 the 39 fraction bits, least significant byte
// first, and the sign in bit 7 of byte 5.
using Real48 = std::array<std::uint8_t, 6>;

// The largest 6-byte real, (2 - 2^-39) x 2^126.
inline constexpr double Real48Max = 0x1.fffffffffep126;

// Exact: every 6-byte real is a double.
double Real48ToDouble(const Real48& bytes);

// Rounds to 39 fraction bits, halves away from zero; a carry out of the
// fraction raises the exponent. Values too small for the format become six
// zero bytes. Throws OverflowError beyond the format's range (infinities too)
// and InvalidOperationError for a NaN, which the format cannot hold.
Real48 DoubleToReal48(double value);

// IEEE single from a double, to nearest with ties to even; values too small
// become denormals or zero. Throws OverflowError when a finite value would
// become infinite. Infinities and NaNs pass through unchanged.
float DoubleToSingle(double value);

} // namespace rtl

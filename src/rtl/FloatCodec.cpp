// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "rtl/FloatCodec.h"

#include "rtl/Errors.h"

#include <cmath>

namespace rtl {

namespace {

constexpr int Real48Bias = 129;
constexpr int FractionBits = 39;
constexpr std::uint64_t FractionMask = (std::uint64_t(1) << FractionBits) - 1;

} // namespace

double Real48ToDouble(const Real48& b)
{
    if (b[0] == 0) return 0.0;
    const std::uint64_t fraction = std::uint64_t(b[1]) | std::uint64_t(b[2]) << 8 | std::uint64_t(b[3]) << 16
        | std::uint64_t(b[4]) << 24 | std::uint64_t(b[5] & 0x7F) << 32;
    // 40 significant bits and an exponent of -128..126: both steps are exact.
    const double magnitude = std::ldexp(1.0 + std::ldexp(double(fraction), -FractionBits), b[0] - Real48Bias);
    return (b[5] & 0x80) ? -magnitude : magnitude;
}

Real48 DoubleToReal48(double value)
{
    if (std::isnan(value)) throw InvalidOperationError();
    if (std::isinf(value)) throw OverflowError();
    Real48 out{};
    if (value == 0.0) return out;

    const bool negative = std::signbit(value);
    int exponent = 0;
    const double m = std::frexp(std::fabs(value), &exponent); // |value| = m x 2^exponent, m in [0.5, 1)
    --exponent;                                                // |value| = 1.f x 2^exponent
    // The significand as a 53-bit integer, integer bit on top; frexp normalises denormals too.
    const auto significand = static_cast<std::uint64_t>(std::ldexp(m, 53));
    constexpr int dropped = 53 - 1 - FractionBits;
    std::uint64_t kept = significand >> dropped; // integer bit and 39 fraction bits
    if (significand & (std::uint64_t(1) << (dropped - 1))) ++kept;
    if (kept >> (FractionBits + 1)) { // carry out of the fraction
        kept = std::uint64_t(1) << FractionBits;
        ++exponent;
    }
    const int stored = exponent + Real48Bias;
    if (stored <= 0) return out;
    if (stored > 255) throw OverflowError();

    const std::uint64_t fraction = kept & FractionMask;
    out[0] = static_cast<std::uint8_t>(stored);
    for (int i = 0; i < 5; ++i) out[1 + i] = static_cast<std::uint8_t>(fraction >> (8 * i));
    if (negative) out[5] |= 0x80;
    return out;
}

float DoubleToSingle(double value)
{
    const auto narrowed = static_cast<float>(value);
    if (std::isinf(narrowed) && std::isfinite(value)) throw OverflowError();
    return narrowed;
}

} // namespace rtl

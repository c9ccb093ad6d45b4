// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "rtl/Errors.h"
#include "rtl/FloatCodec.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using rtl::Real48;

namespace {

// The fraction goes in low byte first, bits 0 to 7 in b[1] and bits 32 to 38 in the low seven bits
// of b[5]. The top bit of b[5] belongs to the sign, so a fraction must stay within 39 bits: bit 39
// would be masked off.
Real48 real48(std::uint8_t exponent, std::uint64_t fraction, bool negative)
{
    Real48 b{};
    b[0] = exponent;
    for (int i = 0; i < 5; ++i) b[1 + i] = std::uint8_t(fraction >> (8 * i));
    b[5] = std::uint8_t((b[5] & 0x7F) | (negative ? 0x80 : 0));
    return b;
}

// The reading rule built another way: the IEEE double with the same sign,
// the unbiased exponent rebiased by 1023 and the 39 fraction bits on top of
// its 52.
double expectedValue(std::uint8_t exponent, std::uint64_t fraction, bool negative)
{
    // Meant for exponents 1 to 255, which become 895 to 1149 and so stay normal doubles; exponent
    // 129 (81h) gives 1023, the exponent of 1.0. Exponent 0 would give 894 here, a tiny nonzero
    // value, although it has to read as zero.
    const std::uint64_t bits = (std::uint64_t(negative) << 63)
        | (std::uint64_t(exponent - 129 + 1023) << 52) | (fraction << 13);
    return std::bit_cast<double>(bits);
}

constexpr std::uint64_t FractionMax = (std::uint64_t(1) << 39) - 1;

std::string hex(const Real48& b)
{
    std::string s;
    char pair[4];
    for (auto byte : b) {
        // Two digits, a blank and the terminating null fill the four chars exactly.
        std::snprintf(pair, sizeof pair, "%02X ", byte);
        s += pair;
    }
    return s;
}

} // namespace

// Each value is checked against the assembled bits and against plain arithmetic, so a slip in one
// formula cannot hide. Both comparisons can be exact, because 1 plus a 39-bit fraction needs 40
// significant bits and a double has 53.
TEST(Real48Codec, EveryExponentWithEdgeFractionsReadsByTheFormulaAndWritesBack)
{
    const std::uint64_t fractions[] = {0, 1, 2, 0x55'5555'5555 & FractionMax, std::uint64_t(1) << 38,
                                       (std::uint64_t(1) << 38) - 1, FractionMax - 1, FractionMax};
    for (int e = 1; e <= 255; ++e) {
        for (std::uint64_t f : fractions) {
            for (bool negative : {false, true}) {
                const Real48 b = real48(std::uint8_t(e), f, negative);
                const double value = rtl::Real48ToDouble(b);
                ASSERT_EQ(value, expectedValue(std::uint8_t(e), f, negative)) << hex(b);
                ASSERT_EQ(value, (negative ? -1.0 : 1.0) * (1.0 + std::ldexp(double(f), -39)) * std::ldexp(1.0, e - 129))
                    << hex(b);
                ASSERT_EQ(rtl::DoubleToReal48(value), b) << hex(b);
            }
        }
    }
}

TEST(Real48Codec, ARandomMillionPatternsReadByTheFormulaAndWriteBack)
{
    std::mt19937_64 random(20240611);
    for (int n = 0; n < 1'000'000; ++n) {
        const std::uint64_t r = random();
        // The remainder plus 1 keeps the exponent in 1 to 255. Zero must stay out, since its
        // patterns all read as 0.0 and could not be written back to the same bytes. Fraction and
        // sign come from separate bits of r, 8 to 46 and 47.
        const Real48 b = real48(std::uint8_t(1 + r % 255), (r >> 8) & FractionMax, (r >> 47) & 1);
        const double value = rtl::Real48ToDouble(b);
        ASSERT_EQ(value, expectedValue(b[0], (r >> 8) & FractionMax, (r >> 47) & 1)) << hex(b);
        ASSERT_EQ(rtl::DoubleToReal48(value), b) << hex(b);
    }
}

TEST(Real48Codec, ExponentZeroIsZeroWhateverTheOtherBytes)
{
    for (int k = 0; k < 256; ++k) {
        // From k = 128 on the last byte has its sign bit set, which must not turn the result into
        // a negative zero.
        const Real48 b{0, std::uint8_t(k), std::uint8_t(255 - k), std::uint8_t(k * 7), std::uint8_t(k * 13), std::uint8_t(k)};
        const double value = rtl::Real48ToDouble(b);
        EXPECT_EQ(value, 0.0);
        // Needed beside the comparison above, because -0.0 == 0.0 holds.
        EXPECT_FALSE(std::signbit(value));
    }
}

TEST(Real48Codec, WritingRoundsHalvesAwayFromZeroCarriesAndUnderflowsToZero)
{
    const double ulp1 = std::ldexp(1.0, -39); // the step of the fraction at 1
    struct Case { double value; Real48 bytes; };
    // Rounding comes before the check for underflow: 2^-129 alone would need exponent 0 and
    // becomes zero, while a value half a step under 2^-128 is first carried up to it and keeps
    // exponent 1.
    const Case cases[] = {
        {1.0, {0x81, 0, 0, 0, 0, 0}},
        {-2.0, {0x82, 0, 0, 0, 0, 0x80}},
        {0.0, {0, 0, 0, 0, 0, 0}},
        {-0.0, {0, 0, 0, 0, 0, 0}},
        {1e-40, {0, 0, 0, 0, 0, 0}},
        {0.5, {0x80, 0, 0, 0, 0, 0}},
        {-1.5, {0x81, 0, 0, 0, 0, 0xC0}},
        // exactly half a step: away from zero, either sign
        {1.0 + ulp1 / 2, {0x81, 1, 0, 0, 0, 0}},
        {-(1.0 + ulp1 / 2), {0x81, 1, 0, 0, 0, 0x80}},
        // just under half a step: down
        {1.0 + ulp1 / 2 - std::ldexp(1.0, -52), {0x81, 0, 0, 0, 0, 0}},
        // a carry out of the fraction raises the exponent
        {2.0 - ulp1 / 2, {0x82, 0, 0, 0, 0, 0}},
        {-(2.0 - ulp1 / 2), {0x82, 0, 0, 0, 0, 0x80}},
        // the ends of the range
        {rtl::Real48Max, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
        {-rtl::Real48Max, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {std::ldexp(1.0, -128), {0x01, 0, 0, 0, 0, 0}},
        {std::ldexp(1.0, -129), {0, 0, 0, 0, 0, 0}},
        {std::ldexp(2.0 - ulp1 / 2, -129), {0x01, 0, 0, 0, 0, 0}}, // carried back into range
        {std::ldexp(2.0 - ulp1 / 2, -130), {0, 0, 0, 0, 0, 0}},
        {std::numeric_limits<double>::denorm_min(), {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(rtl::DoubleToReal48(c.value), c.bytes) << c.value;
}

TEST(Real48Codec, WritingBeyondTheRangeIsAnOverflow)
{
    // The largest exponent byte, 255, stands for 2^126, so this is the step just below Real48Max.
    // Half of it more is a tie that goes away from zero and would carry into exponent 256; a
    // quarter is dropped.
    const double ulp = std::ldexp(1.0, 126 - 39);
    for (double value : {1e39, -1e39, rtl::Real48Max + ulp / 2, -(rtl::Real48Max + ulp / 2), std::ldexp(1.0, 127),
                         std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()})
        EXPECT_THROW(rtl::DoubleToReal48(value), rtl::OverflowError) << value;
    // under half a step above the largest value rounds back to it
    EXPECT_EQ(rtl::DoubleToReal48(rtl::Real48Max + ulp / 4), (Real48{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));
    // Not a number is an invalid operation, not an overflow as the infinities are.
    EXPECT_THROW(rtl::DoubleToReal48(std::numeric_limits<double>::quiet_NaN()), rtl::InvalidOperationError);
}

TEST(Real48Codec, WritingRandomDoublesGivesTheNearestRealHalvesAway)
{
    std::mt19937_64 random(7);
    // From -128 no value falls below the smallest Real48, and at 125 a carry reaches 2^126 at
    // most, so neither underflow nor overflow disturbs the error bound.
    std::uniform_int_distribution<int> exponent(-128, 125);
    for (int n = 0; n < 200'000; ++n) {
        const std::uint64_t r = random();
        // The upper 52 bits of r fill the whole double fraction, and the sign uses bit 0, which
        // the shift has dropped.
        const double value = std::ldexp(1.0 + std::ldexp(double(r >> 12), -52), exponent(random)) * ((r & 1) ? -1 : 1);
        const double back = rtl::Real48ToDouble(rtl::DoubleToReal48(value));
        int e = 0;
        std::frexp(value, &e);
        // frexp scales to 0.5 up to 1, so the exponent of the 1.x form is e - 1. For 1.0 it gives
        // e = 1 and a half step of 2^-40.
        const double halfStep = std::ldexp(1.0, e - 1 - 40);
        const double error = std::fabs(back - value);
        ASSERT_LE(error, halfStep) << value;
        // A tie needs the 13 bits that do not fit to be a one and twelve zeros, about one value in
        // 8192, so the 200,000 rounds should meet some two dozen.
        if (error == halfStep) {
            ASSERT_GT(std::fabs(back), std::fabs(value)) << value;
        }
    }
}

TEST(SingleCodec, NarrowsToNearestWithTiesToEvenAndDenormals)
{
    struct Case { double value; std::uint32_t bits; };
    const Case cases[] = {
        {0.1, 0x3DCCCCCD},
        {1.5, 0x3FC00000},
        {-2.0, 0xC0000000},
        {1.0 + std::ldexp(1.0, -24), 0x3F800000},     // tie: to the even 1.0
        {1.0 + 3 * std::ldexp(1.0, -24), 0x3F800002}, // tie: to the even neighbour above
        {1.0 + std::ldexp(1.0, -24) + std::ldexp(1.0, -40), 0x3F800001},
        {1e-40, 0x000116C2},                          // a denormal
        {std::ldexp(1.0, -149), 0x00000001},
        {std::ldexp(1.0, -151), 0x00000000},          // below half the smallest denormal
        {-1e-50, 0x80000000},
        {double(FLT_MAX), 0x7F7FFFFF},
        {std::ldexp(1.0, 128) - std::ldexp(1.0, 103) - std::ldexp(1.0, 75), 0x7F7FFFFF},
    };
    // Comparing bits rather than floats tells -0.0 from 0.0, which the case -1e-50 relies on.
    for (const auto& c : cases)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(rtl::DoubleToSingle(c.value)), c.bits) << c.value;
}

TEST(SingleCodec, AFiniteValueBeyondTheRangeIsAnOverflow)
{
    // 2^128 - 2^103 lies midway between FLT_MAX and 2^128. The tie goes to the even side, 2^128,
    // which has no single; the next double below it still narrows to FLT_MAX in the test above.
    for (double value : {1e39, -1e39, std::ldexp(1.0, 128) - std::ldexp(1.0, 103), 1e300})
        EXPECT_THROW(rtl::DoubleToSingle(value), rtl::OverflowError) << value;
    // An infinity passes through, unlike in DoubleToReal48, which throws for it.
    EXPECT_TRUE(std::isinf(rtl::DoubleToSingle(std::numeric_limits<double>::infinity())));
}

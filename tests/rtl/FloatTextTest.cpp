// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "rtl/Errors.h"
#include "rtl/FloatParse.h"
#include "rtl/FloatText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Every case runs with a point and with a comma as the user's separator.
class FloatText : public ::testing::TestWithParam<char16_t> {
protected:
    // The separator is shared by the whole process. The initializer saves the old one before the
    // body replaces it, and the destructor puts it back so that later tests are not affected.
    FloatText() : saved_(rtl::DecimalSeparator()) { rtl::SetDecimalSeparator(QChar(GetParam())); }
    ~FloatText() override { rtl::SetDecimalSeparator(saved_); }

    // The expected text is written with a point.
    QString local(const char* text) const
    {
        // Replaces every point, so malformed input such as "1.2.3" becomes "1,2,3" and stays
        // malformed in the same way.
        return QString::fromLatin1(text).replace(u'.', QChar(GetParam()));
    }

private:
    QChar saved_;
};

struct TextCase {
    double value;
    const char* text;
};

} // namespace

// At most 15 significant digits, trailing zeros dropped, with an exponent from 1E15 up and below
// 0.0001. The sixteenth digit of 1234567890123445 is a 5 and rounds up to ...345, where a tie to
// even would give ...344. Zero and infinity lose their minus sign.
TEST_P(FloatText, General)
{
    const TextCase cases[] = {
        {150, "150"}, {1e20, "1E20"}, {0.00001, "1E-5"}, {0.0001, "0.0001"}, {0.00012345, "0.00012345"},
        {1e15, "1E15"}, {999999999999999, "999999999999999"}, {123456789012345678.0, "1.23456789012346E17"},
        {double(0.1f), "0.100000001490116"}, {0.1, "0.1"}, {-2.5, "-2.5"}, {0, "0"}, {-0.0, "0"},
        {1.5e-7, "1.5E-7"}, {-1.5e300, "-1.5E300"}, {1.0 / 3, "0.333333333333333"}, {2.0 / 3, "0.666666666666667"},
        {DBL_MAX, "1.79769313486232E308"}, {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        {9.9999999999999999e14, "1E15"}, {123.456, "123.456"}, {1234567890123445.0, "1.23456789012345E15"},
        {0.000099999999999999999, "0.0001"}, {Inf, "INF"}, {-Inf, "INF"}, {NaN, "NAN"},
    };
    for (const auto& c : cases) EXPECT_EQ(rtl::FormatGeneral(c.value), local(c.text)) << c.text;
}

// Halves go away from zero, so 0.125 gives 0.13. The sign is settled after rounding: -0.01 with
// one decimal shows 0.0. At 1e18 the fixed form gives way to the exponent form, whatever the
// number of decimals.
TEST_P(FloatText, FixedDecimals)
{
    struct Case { double value; int decimals; const char* text; };
    const Case cases[] = {
        {double(0.1f), 1, "0.1"}, {2.5, 2, "2.50"}, {1234.5678, 4, "1234.5678"}, {1234.5678, 3, "1234.568"},
        {0.125, 2, "0.13"}, {-0.125, 2, "-0.13"}, {0.05, 1, "0.1"}, {0.04, 1, "0.0"}, {9.96, 1, "10.0"},
        {-0.01, 1, "0.0"}, {-0.0, 4, "0.0000"}, {0, 1, "0.0"}, {1e17, 1, "100000000000000000.0"},
        {123456789012345678.0, 2, "123456789012345680.00"}, {1e18, 1, "1E18"}, {-3e25, 4, "-3E25"},
        {1e-300, 4, "0.0000"}, {-7, 3, "-7.000"}, {Inf, 2, "INF"}, {-Inf, 3, "INF"}, {NaN, 4, "NAN"},
    };
    for (const auto& c : cases) EXPECT_EQ(rtl::FormatFixed(c.value, c.decimals), local(c.text)) << c.text;
}

// There are 14 decimals and a signed exponent of three digits. A carry out of the digits raises
// the exponent, as when 9.9999999999999999e22 becomes 1.0 with E+023.
TEST_P(FloatText, Scientific)
{
    const TextCase cases[] = {
        {150, "1.50000000000000E+002"}, {double(0.1f), "1.00000001490116E-001"}, {0, "0.00000000000000E+000"},
        {-0.0, "0.00000000000000E+000"}, {-1, "-1.00000000000000E+000"}, {1e300, "1.00000000000000E+300"},
        {1e-300, "1.00000000000000E-300"}, {9.9999999999999999e22, "1.00000000000000E+023"},
        {2.0 / 3, "6.66666666666667E-001"}, {Inf, "INF"}, {-Inf, "INF"}, {NaN, "NAN"},
    };
    for (const auto& c : cases) EXPECT_EQ(rtl::FormatScientific(c.value), local(c.text)) << c.text;
}

TEST_P(FloatText, FormatByIndex)
{
    // Widening the single keeps its error, so the general form shows 0.100000001490116 while one
    // to four decimals hide it.
    const double single01 = double(0.1f);
    EXPECT_EQ(rtl::FormatFloat(single01, rtl::ffGeneric), local("0.100000001490116"));
    EXPECT_EQ(rtl::FormatFloat(single01, rtl::ffDecimals1), local("0.1"));
    EXPECT_EQ(rtl::FormatFloat(single01, rtl::ffDecimals2), local("0.10"));
    EXPECT_EQ(rtl::FormatFloat(single01, rtl::ffDecimals3), local("0.100"));
    EXPECT_EQ(rtl::FormatFloat(single01, rtl::ffDecimals4), local("0.1000"));
    EXPECT_EQ(rtl::FormatFloat(single01, rtl::ffScientific), local("1.00000001490116E-001"));
    // This index rounds to an integer with halves to even, hence 2 and not 3; without a separator
    // the text needs no local().
    EXPECT_EQ(rtl::FormatFloat(2.5, rtl::ffNoDecimals), "2");
    // An index outside the known ones falls back to the general form.
    for (std::uint8_t other : {7, 100, 255}) EXPECT_EQ(rtl::FormatFloat(single01, other), local("0.100000001490116"));
}

// The whole text must be a number: blanks, a lone sign, a missing exponent digit, hexadecimal and
// the names of infinity or NaN yield no value. Too large a number is refused too, but one too
// small reads as 0.
TEST_P(FloatText, ParsesTheUsersSeparatorOnly)
{
    struct Case { const char* text; std::optional<double> value; };
    const Case cases[] = {
        {"1", 1.0}, {"-2.5", -2.5}, {"+3", 3.0}, {".5", 0.5}, {"5.", 5.0}, {"0.1", 0.1}, {"1E3", 1000.0},
        {"1e-3", 0.001}, {"1E+3", 1000.0}, {"-0.001E3", -1.0}, {"007.50", 7.5},
        {"1.7976931348623157E308", DBL_MAX}, {"4.9406564584124654E-324", std::numeric_limits<double>::denorm_min()},
        {"1E-400", 0.0}, {"1E400", std::nullopt}, {"-1E400", std::nullopt}, {"1.8E308", std::nullopt},
        {"", std::nullopt}, {".", std::nullopt}, {"-", std::nullopt}, {"E5", std::nullopt}, {"1E", std::nullopt},
        {"1E+", std::nullopt}, {"1.2.3", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt},
        {"inf", std::nullopt}, {"NAN", std::nullopt}, {"0x10", std::nullopt}, {"1e5.5", std::nullopt},
        {"--1", std::nullopt}, {"+-1", std::nullopt}, {"1d", std::nullopt}, {"$FF", std::nullopt},
        {"1E99999999999999999999", std::nullopt}, {"1E-99999999999999999999", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rtl::StrToFloat(local(c.text), QChar(GetParam())), c.value) << c.text;
    // The other separator is not a separator.
    const QChar other = GetParam() == u'.' ? QChar(u',') : QChar(u'.');
    EXPECT_EQ(rtl::StrToFloat(QStringLiteral("1") + other + QStringLiteral("5"), QChar(GetParam())), std::nullopt);
    // Refused under both parameters, since one of the two characters is always the foreign one.
    EXPECT_EQ(rtl::StrToFloat(QStringLiteral("1,000.5"), QChar(GetParam())), std::nullopt);
}

TEST_P(FloatText, GeneralTextParsesBackToTheShownDigits)
{
    // These values have at most 15 significant digits, so the text loses nothing and equality can
    // be exact. One third would fail, as its text stops after 15 digits.
    for (double value : {150.0, 1e20, 1e-5, -2.5, 0.1, 123456.789, 6.02214076e23, -1.602176634e-19}) {
        const auto back = rtl::StrToFloat(rtl::FormatGeneral(value), rtl::DecimalSeparator());
        // Stops the test here, because the next line dereferences the optional.
        ASSERT_TRUE(back.has_value()) << value;
        EXPECT_EQ(*back, value);
    }
}

// The lambda supplies names because GoogleTest accepts only letters, digits and underscores there,
// not a point or comma.
INSTANTIATE_TEST_SUITE_P(Separators, FloatText, ::testing::Values(u'.', u','),
                         [](const auto& info) { return info.param == u'.' ? "Point" : "Comma"; });

// The range applies to the rounded value: -2147483648.5 ties to the even -2147483648 and fits,
// while 2147483647.5 ties to 2147483648 and is refused.
TEST(FloatTextRounding, NoDecimalsTakesHalvesToEvenAndRefusesWhatHasNoInteger)
{
    struct Case { double value; std::int32_t result; };
    const Case cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {-0.5, 0}, {2.4999999999999996, 2},
        {2.5000000000000004, 3}, {-7.6, -8}, {2147483647.4, 2147483647}, {-2147483648.5, INT32_MIN}, {1e-300, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(rtl::RoundToInt32(c.value), c.result) << c.value;
    for (double value : {2147483647.5, 2147483648.0, -2147483649.0, -2147483648.6, 1e20, Inf, -Inf, NaN})
        EXPECT_THROW(rtl::RoundToInt32(value), rtl::InvalidOperationError) << value;
    // The other formats write INF, but an integer cannot stand for it, so the error comes through
    // FormatFloat.
    EXPECT_THROW(rtl::FormatFloat(Inf, rtl::ffNoDecimals), rtl::InvalidOperationError);
}

TEST(FloatTextSeparator, StartsFromTheSystemLocaleAndCanBeSet)
{
    // A plain TEST has no fixture to restore the separator, so it is saved here and set back at
    // the end. The checks in between are EXPECTs, which do not leave the test early.
    const QChar saved = rtl::DecimalSeparator();
    const QChar system = rtl::SystemDecimalSeparator();
    // The actual character depends on the machine's locale, so only its presence is checked.
    EXPECT_FALSE(system.isNull());
    rtl::SetDecimalSeparator(u',');
    EXPECT_EQ(rtl::DecimalSeparator(), QChar(u','));
    EXPECT_EQ(rtl::FormatGeneral(-2.5), "-2,5");
    rtl::SetDecimalSeparator(saved);
}

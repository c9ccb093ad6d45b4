// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// ParseItemInt: the "Edit file" dialog's integer conversion of its edit field
// (trimmed; decimal with a sign or "$"-hexadecimal) and its range test.

#include "FuzzSupport.h"
#include "core/edit/ItemCodec.h"
#include "rtl/TextConv.h"

namespace {

struct Range {
    std::int32_t min;
    std::int32_t max;
};

// The writers' ranges; 0 and 0 means no range test.
constexpr Range Ranges[] = {{0, 255}, {-128, 127}, {-32768, 32767}, {0, 65535}, {0, 0}};

QString show(std::optional<std::int32_t> v)
{
    return v ? QString::number(*v) : QStringLiteral("none");
}

} // namespace

FUZZ_INITIALIZE(FuzzApp::instance())

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::uint8_t pick = input.byte();
    Range range = Ranges[pick % std::size(Ranges)];
    if (pick >= 0x80) range = {std::int32_t(input.word32()), std::int32_t(input.word32())};
    const QString typed = input.text();

    // The bare conversion, untrimmed.
    const auto bare = rtl::StrToInt(typed);
    FUZZ_CHECK(bare == ExpectedInt(typed), typed + QStringLiteral(" gave ") + show(bare));

    const QString text = FuzzApp::instance().typeEditValue(typed);
    std::int32_t intValue = 0x5A5A5A5A;
    const bool accepted = ParseItemInt(text, range.min, range.max, intValue);

    const auto expected = ExpectedInt(ExpectedTrim(text));
    const bool inRange = (range.min == 0 && range.max == 0) || (expected && range.min <= *expected && *expected <= range.max);
    FUZZ_CHECK(accepted == (expected && inRange),
               QStringLiteral("\"%1\" in [%2, %3]: %4").arg(text).arg(range.min).arg(range.max).arg(accepted));
    FUZZ_CHECK(intValue == (expected ? *expected : 0x5A5A5A5A),
               QStringLiteral("value %1 for \"%2\"").arg(intValue).arg(text));
    if (!expected) return 0;

    // Whatever converts, written back in either notation, converts the same.
    const std::int32_t value = *expected;
    FUZZ_CHECK(rtl::StrToInt(QString::number(value)) == value, QString::number(value));
    FUZZ_CHECK(rtl::StrToInt(u'$' + rtl::IntToHex8(value)) == value, rtl::IntToHex8(value));
    if (value >= 0) FUZZ_CHECK(rtl::StrToInt(u'+' + QString::number(value)) == value, QString::number(value));
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/file/Address.h"

#include "rtl/TextConv.h"

#include <algorithm>
#include <climits>

QString AddressText(std::int64_t address, std::int64_t size)
{
    const int digits = AddressDigits(size);
    // Under 4 GiB exactly as ever: 32 bits, so the last byte of an empty file is FFFFFFFF.
    if (digits == 8 && address < (std::int64_t(1) << 32)) return rtl::IntToHex8(std::int32_t(address));
    // An address past the file (a history entry of the file it was once) keeps all its digits.
    return rtl::IntToHex(std::uint64_t(address), std::max(digits, AddressDigits(address)));
}

int AddressDigits(std::int64_t size)
{
    int digits = 8;
    while (digits < 16 && (std::uint64_t(size) >> (4 * digits)) != 0) ++digits;
    return digits;
}

QString SizeText(std::int64_t fileSize)
{
    return QStringLiteral("File size: %1 (%2)").arg(fileSize).arg(rtl::IntToHex(std::uint64_t(fileSize), AddressDigits(fileSize)));
}

std::optional<std::int64_t> ReadAddress(const QString& digits, std::int64_t fileSize)
{
    constexpr std::int64_t TwoGiB = std::int64_t(1) << 31;
    if (fileSize < TwoGiB) {
        const auto address = rtl::StrToInt(QStringLiteral("$") + digits);
        if (!address) return std::nullopt;
        return *address;
    }
    const auto address = rtl::HexToUInt64(digits);
    if (!address) return std::nullopt;
    // Past the largest size a file can have: beyond the end all the same.
    return std::int64_t(std::min<std::uint64_t>(*address, std::uint64_t(INT64_MAX)));
}

CheckedAddress CheckAddress(const QString& digits, std::int64_t size, EndIncluded end)
{
    const auto address = ReadAddress(digits, size);
    if (!address || *address < 0) return {CheckedAddress::Verdict::NotAnAddress, 0};
    const bool inside = *address < size || (end == EndIncluded::Yes && *address == size);
    return {inside ? CheckedAddress::Verdict::Inside : CheckedAddress::Verdict::PastTheEnd, *address};
}

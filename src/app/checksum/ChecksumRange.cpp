// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/checksum/ChecksumRange.h"

#include "core/Texts.h"
#include "core/file/Address.h"


namespace {

QString fieldName(RangeRefused::Field field)
{
    return field == RangeRefused::Field::From ? QStringLiteral("From") : QStringLiteral("To");
}

// A byte of the file, or why the field holds none.
std::variant<std::int64_t, RangeRefused> readByteAddress(const QString& typed, std::int64_t size,
                                                         RangeRefused::Field field)
{
    const QString name = fieldName(field);
    // Tested first, so that a blank field gets a text of its own and not the one for a mistyped
    // address.
    if (typed.trimmed().isEmpty())
        return RangeRefused{field, QStringLiteral("%1 is empty: type a hexadecimal address.").arg(name)};
    // The address just after the last byte is refused too: in a file of 16 bytes 0F is accepted
    // and 10 is past the end.
    const CheckedAddress checked = CheckAddress(typed, size, EndIncluded::No);
    switch (checked.verdict) {
    case CheckedAddress::Verdict::NotAnAddress:
        return RangeRefused{field, QStringLiteral("%1 \"%2\" is not a hexadecimal address.").arg(name, typed)};
    case CheckedAddress::Verdict::PastTheEnd:
        // size - 1 is a real address here, because ReadChecksumRange() returns before reading any
        // field when the file is empty.
        return RangeRefused{field, QStringLiteral("%1 %2 lies past the end of the file, whose last byte is %3.")
                                       .arg(name, typed, AddressText(size - 1, size))};
    case CheckedAddress::Verdict::Inside: break;
    }
    return checked.address;
}

} // namespace

std::variant<ChecksumRange, RangeRefused> ReadChecksumRange(const QString& from, const QString& to, std::int64_t size)
{
    // Comes before the fields are read: no address could name a byte of an empty file, so whatever
    // is typed would be refused.
    if (size <= 0) return WholeFile(0);
    const auto first = readByteAddress(from, size, RangeRefused::Field::From);
    // From is judged first, so when both fields are wrong the refusal names From alone.
    if (const auto* refused = std::get_if<RangeRefused>(&first)) return *refused;
    const auto last = readByteAddress(to, size, RangeRefused::Field::To);
    if (const auto* refused = std::get_if<RangeRefused>(&last)) return *refused;
    const std::int64_t start = std::get<std::int64_t>(first);
    const std::int64_t end = std::get<std::int64_t>(last);
    // Equal addresses pass and make a range of one byte.
    if (end < start)
        return RangeRefused{RangeRefused::Field::To, QStringLiteral("To %1 comes before From %2.")
                                                         .arg(AddressText(end, size), AddressText(start, size))};
    // To is itself part of the range, hence the 1: From 10 and To 1F give 1F - 10 + 1, which is 16
    // bytes.
    return ChecksumRange{start, end - start + 1};
}

QString ChecksumRangeText(const ChecksumRange& range, std::int64_t size)
{
    if (range.count <= 0) return QStringLiteral("The file is empty: the checksums of no bytes.");
    // Turns the count back into the last byte's address: 16 bytes from 10 end at 1F. The test
    // above keeps a count of zero from giving an end before the start.
    const QString text = QStringLiteral("From %1 to %2: %3")
                             .arg(AddressText(range.from, size), AddressText(range.from + range.count - 1, size),
                                  CountText(range.count, QStringLiteral("byte"), QStringLiteral("bytes")));
    return range == WholeFile(size) ? text + QStringLiteral(", the whole file.") : text + u'.';
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/compare/PatchNotes.h"

#include "core/Texts.h"
#include "core/file/Address.h"

#include <algorithm>
#include <cstdlib>

namespace {

std::int64_t heldOf(std::int64_t size, std::int64_t from, std::int64_t count)
{
    const std::int64_t held = std::max<std::int64_t>(0, size - from);
    return count < 0 ? held : std::min(held, count);
}

QString bytes(std::int64_t count)
{
    return CountText(count, QStringLiteral("byte"), QStringLiteral("bytes"));
}

} // namespace

std::int64_t CompareRequest::reach() const
{
    return heldOf(size, from, count);
}

std::int64_t CompareRequest::otherReach() const
{
    return heldOf(otherSize, otherFrom, count);
}

QString SizesNote(const CompareRequest& request)
{
    if (!request.sizesDiffer()) return QString();
    const bool newLonger = request.otherReach() > request.reach();
    const std::int64_t past = std::abs(request.otherReach() - request.reach());
    // Of the same size, they can end apart only from where each is compared.
    const QString sizes = request.size == request.otherSize
                              ? QStringLiteral("The files have %1 each, but from where each is compared").arg(bytes(request.size))
                              : QStringLiteral("Sizes differ: the old file has %1, the new one %2:")
                                    .arg(bytes(request.size), bytes(request.otherSize));
    return QStringLiteral("%1 %2 of the %3 one %4 past the %5 one's end, not compared.")
        .arg(sizes, bytes(past), newLonger ? QStringLiteral("new") : QStringLiteral("old"),
             past == 1 ? QStringLiteral("lies") : QStringLiteral("lie"),
             newLonger ? QStringLiteral("old") : QStringLiteral("new"));
}

QString StartsNote(const CompareRequest& request)
{
    if (request.from == 0 && request.otherFrom == 0) return QString();
    return QStringLiteral("The new file is compared from %1, the old one from %2.")
        .arg(AddressText(request.otherFrom, request.otherSize), AddressText(request.from, request.size));
}

QString SummaryNote(const CompareRequest& request, const CompareTotals& totals)
{
    const QString ranges = totals.ranges == 1 ? QStringLiteral("1 range differs")
                                              : QStringLiteral("%1 ranges differ").arg(totals.ranges);
    if (totals.stopped)
        return QStringLiteral("Stopped after %1 of the %2 bytes: %3 so far, %4.")
            .arg(totals.compared)
            .arg(request.span().count)
            .arg(ranges, bytes(totals.bytes));
    if (totals.ranges == 0) return QStringLiteral("No byte differs in the %1 compared.").arg(bytes(totals.compared));
    return QStringLiteral("%1, %2 of the %3 compared.").arg(ranges, bytes(totals.bytes)).arg(totals.compared);
}

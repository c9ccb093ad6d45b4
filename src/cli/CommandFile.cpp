// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// How the commands without a window open their file and read where to start.
#include "cli/CommandFile.h"

#include "cli/CommandOutput.h"
#include "core/Texts.h"
#include "core/file/OpenFile.h"
#include "core/history/KeepHistories.h"
#include "rtl/Errors.h"
#include "rtl/TextConv.h"
#include "rtl/UntypedFile.h"

#include <algorithm>

bool OpenForReading(rtl::UntypedFile& file, const QString& name, std::FILE* err)
{
    try {
        file.open(name, rtl::FileAccess::ReadOnly);
    } catch (const rtl::IoError& error) {
        PrintError(err, error.message());
        return false;
    }
    return true;
}

bool OpenForWriting(OpenFile& file, const QString& name, bool readOnly, bool keepHistory, std::FILE* err)
{
    file.setKeepHistory(keepHistory);
    KeepHistories(file, [err](const QString& why) {
        PrintError(err, why);
        PrintError(err, QStringLiteral("Nothing was written: without a window nobody can say to write without the "
                                       "history; --no-history writes without one."));
        return false;
    });
    try {
        file.open(name, readOnly ? rtl::FileAccess::ReadOnly : rtl::FileAccess::ReadWrite);
    } catch (const rtl::IoError& error) {
        PrintError(err, error.message());
        return false;
    }
    return true;
}

std::optional<std::int64_t> StartAddress(const QString& digits, const QString& name, std::int64_t size,
                                         bool endAllowed, std::FILE* err)
{
    if (digits.isEmpty()) return 0;
    const CheckedAddress checked = CheckAddress(digits, size, endAllowed ? EndIncluded::Yes : EndIncluded::No);
    if (checked.verdict == CheckedAddress::Verdict::Inside) return checked.address;
    PrintError(err, QStringLiteral("--from %1 lies past the end of \"%2\" (%3).")
                        .arg(BothBasesText(digits, rtl::HexToUInt64(digits)), name, CountText(size, QStringLiteral("byte"), QStringLiteral("bytes"))));
    return std::nullopt;
}

namespace {

// A number typed for a file of `size` bytes; nothing when it lies beyond
// every address the file can have (the Go to box's own reading).
std::optional<std::int64_t> number(const QString& digits, std::int64_t size)
{
    const CheckedAddress checked = CheckAddress(digits, size, EndIncluded::Yes);
    if (checked.verdict == CheckedAddress::Verdict::NotAnAddress) return std::nullopt;
    return checked.address;
}

} // namespace

std::optional<ByteRange> ReadRange(const QString& from, const QString& length, const QString& to, const QString& name,
                                   std::int64_t size, std::FILE* err)
{
    const auto start = StartAddress(from, name, size, false, err);
    if (!start) return std::nullopt;
    ByteRange range{*start, size};
    // Past the end is clipped to it: "the rest of the file" needs no size.
    if (!length.isEmpty()) {
        const auto count = number(length, size);
        if (count) range.end = range.from + std::min(*count, size - range.from);
    }
    if (!to.isEmpty()) {
        const auto last = number(to, size);
        if (last && *last < range.from) {
            PrintError(err, QStringLiteral("--to %1 comes before --from %2.").arg(to, from));
            return std::nullopt;
        }
        if (last && *last < size) range.end = *last + 1;
    }
    return range;
}

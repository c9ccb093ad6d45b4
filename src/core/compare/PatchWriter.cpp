// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/compare/PatchWriter.h"

#include "core/compare/PatchLine.h"
#include "core/file/Address.h"

#include <algorithm>
#include <cstring>

PatchWriter::PatchWriter(PatchOutput& out, int addressDigits, bool lines)
    : out_(out), digits_(addressDigits), lines_(lines)
{
}

void PatchWriter::note(const QString& text)
{
    const QByteArray line = "# " + text.toUtf8() + '\n';
    out_.write(line.constData(), std::size_t(line.size()));
}

void PatchWriter::differing(std::int64_t address, const std::uint8_t* mine, const std::uint8_t* theirs,
                            std::size_t count)
{
    if (!lines_) return;
    // Each range starts a line of its own, even one the sink was not told had ended.
    if (held_ > 0 && address != lineAddress_ + held_) endLine();
    while (count > 0) {
        if (held_ == 0) lineAddress_ = address;
        const std::size_t taken = std::min(count, std::size_t(LineBytes - held_));
        std::memcpy(mine_ + held_, mine, taken);
        std::memcpy(theirs_ + held_, theirs, taken);
        held_ += int(taken);
        if (held_ == LineBytes) endLine();
        address += std::int64_t(taken);
        mine += taken;
        theirs += taken;
        count -= taken;
    }
}

void PatchWriter::rangeEnds(const Difference&)
{
    endLine();
}

void PatchWriter::endLine()
{
    if (held_ == 0) return;
    char line[PatchLineRoom(LineBytes)];
    out_.write(line, WritePatchLine(line, lineAddress_, digits_, mine_, theirs_, std::size_t(held_)));
    held_ = 0;
}

CompareTotals WritePatch(rtl::FileReader& mine, rtl::FileReader& theirs, const CompareRequest& request,
                         PatchOutput& out, Progress& progress, bool lines)
{
    PatchWriter writer(out, AddressDigits(request.size), lines);
    for (const QString& text : {SizesNote(request), StartsNote(request)})
        if (!text.isEmpty()) writer.note(text);
    const CompareTotals totals = Compare(mine, theirs, request.span(), writer, progress);
    writer.note(SummaryNote(request, totals));
    return totals;
}

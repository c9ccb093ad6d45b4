// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/compare/PatchReader.h"

#include "core/file/Address.h"

PatchLineKind PatchReader::read(QByteArrayView text, bool whole, PatchLine& line)
{
    ++lineNumber_;
    why_.clear();
    if (!whole) {
        // A note says what it likes; a line of bytes that long is none.
        const QByteArrayView start = text.trimmed();
        if (start.startsWith('#')) return PatchLineKind::Skipped;
        why_ = QStringLiteral("it is longer than a line of a patch can be (%1 characters)").arg(MaxLineLength);
        return PatchLineKind::Bad;
    }
    const PatchLineKind kind = ParsePatchLine(text, line, why_);
    if (kind != PatchLineKind::Bytes) return kind;
    // Addresses as a file under 4 GiB shows them, longer ones whole.
    const auto shown = [](std::int64_t address) { return AddressText(address, 0); };
    if (lines_ > 0 && line.address < previousAddress_) {
        why_ = QStringLiteral("its address %1 comes before %2, line %3's: the lines must go up in address order")
                   .arg(shown(line.address), shown(previousAddress_))
                   .arg(previousNumber_);
        return PatchLineKind::Bad;
    }
    if (lines_ > 0 && line.address < previousEnd_) {
        why_ = QStringLiteral("its bytes from %1 overlap those of line %2, which run to %3")
                   .arg(shown(line.address))
                   .arg(previousNumber_)
                   .arg(shown(previousEnd_ - 1));
        return PatchLineKind::Bad;
    }
    ++lines_;
    previousNumber_ = lineNumber_;
    previousAddress_ = line.address;
    previousEnd_ = line.end();
    return kind;
}

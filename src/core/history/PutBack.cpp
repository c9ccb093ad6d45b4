// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/history/PutBack.h"

#include "core/file/OpenFile.h"

#include <QScopeGuard>

namespace {

QString newerWritesText(int count)
{
    // Zero takes the plural form too, so a stop at the first entry reads "0 newer writes were put
    // back."
    return count == 1 ? QStringLiteral("1 newer write was put back.")
                      : QStringLiteral("%1 newer writes were put back.").arg(count);
}

} // namespace

std::vector<EntryState> EntryStates(OpenFile& file, const std::vector<HistoryEntry>& entries)
{
    return EntryStates(file.bytes(), file.size(), entries);
}

QString EntryName(const HistoryEntry& entry, const OpenFile& file)
{
    return QStringLiteral("%1 at %2").arg(EntryTimeText(entry), file.addressText(entry.address));
}

PutBackResult PutBack(OpenFile& file, const std::vector<HistoryEntry>& entries, const std::vector<std::size_t>& plan)
{
    PutBackResult result;
    // Also when a write fails: the next command reads on from the pointer.
    const auto restore = qScopeGuard([&file] { file.restorePosition(); });
    // Newest first matters where writes overlap: with a byte written 1 to 2, then 2 to 3, the
    // newer entry restores 2, which the older one must find before it restores 1. The bytes are
    // thus read anew for each entry.
    for (const std::size_t i : plan) {
        const HistoryEntry& entry = entries[i];
        const auto now = BytesAt(file.bytes(), file.size(), entry.address, entry.after.size());
        // An entry skipped here is neither counted nor listed in the result. One with equal before
        // and after bytes goes on instead, and counts as put back without a write.
        if (now && *now == entry.before && entry.before != entry.after) continue; // never written
        if (!now || !WrittenInPart(*now, entry)) {
            // Entries put back before the stop stay so; the text gives their number.
            result.stop = QStringLiteral("The write of %1 was not put back: the file no longer holds the bytes it "
                                         "wrote there, another program changed them. %2")
                              .arg(EntryName(entry, file), newerWritesText(result.putBack));
            break;
        }
        if (entry.before != entry.after) {
            if (const auto refused = file.writeAt(entry.address, entry.before.constData(),
                                                  std::int32_t(entry.before.size()), QStringLiteral("Put-back"))) {
                const QString why = refused->reason == WriteRefused::Reason::HistoryDeclined
                                        ? QStringLiteral("its history could not be written, and nothing is written without it.")
                                        : refused->text;
                // This arg() fills all the places in one pass, so a "%1" within the refusal's own
                // text is left as it is.
                result.stop = QStringLiteral("The write of %1 was not put back: %2 %3")
                                  .arg(EntryName(entry, file), why, newerWritesText(result.putBack));
                break;
            }
        }
        ++result.putBack;
        result.entries.push_back(i);
    }
    return result;
}

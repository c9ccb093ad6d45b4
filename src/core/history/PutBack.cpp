// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/history/PutBack.h"

#include "core/file/OpenFile.h"

#include <QScopeGuard>

#include <map>

namespace {

// The bytes at `address`, or none when the file does not hold them all.
std::optional<QByteArray> bytesAt(OpenFile& file, std::int64_t address, qsizetype count)
{
    if (address < 0 || address + count > file.size()) return std::nullopt;
    QByteArray bytes(count, '\0');
    file.bytes().readAt(address, bytes.data(), std::int32_t(count));
    return bytes;
}

// Whether each byte the file holds is the entry's byte before or after it:
// the write was made, wholly or in part.
bool writtenInPart(const QByteArray& now, const HistoryEntry& entry)
{
    for (qsizetype k = 0; k < now.size(); ++k)
        if (now[k] != entry.before[k] && now[k] != entry.after[k]) return false;
    return true;
}

QString newerWritesText(int count)
{
    return count == 1 ? QStringLiteral("1 newer write was put back.")
                      : QStringLiteral("%1 newer writes were put back.").arg(count);
}

} // namespace

std::vector<WriteState> WriteStates(OpenFile& file, const std::vector<HistoryEntry>& entries)
{
    // The file as it would be with the newer writes taken back: its bytes
    // with these in place of some.
    std::map<std::int64_t, char> takenBack;
    std::vector<WriteState> states(entries.size(), WriteState::ChangedSince);
    for (std::size_t i = entries.size(); i-- > 0;) {
        const HistoryEntry& entry = entries[i];
        auto now = bytesAt(file, entry.address, entry.after.size());
        if (!now) continue;
        for (qsizetype k = 0; k < now->size(); ++k)
            if (auto it = takenBack.find(entry.address + k); it != takenBack.end()) (*now)[k] = it->second;
        if (*now == entry.after)
            states[i] = WriteState::Written;
        else if (*now == entry.before)
            states[i] = WriteState::NotWritten;
        else if (writtenInPart(*now, entry))
            states[i] = WriteState::PartlyWritten;
        if (states[i] == WriteState::Written || states[i] == WriteState::PartlyWritten)
            for (qsizetype k = 0; k < entry.before.size(); ++k) takenBack[entry.address + k] = entry.before[k];
    }
    return states;
}

QString EntryName(const HistoryEntry& entry, const OpenFile& file)
{
    return QStringLiteral("%1 at %2").arg(EntryTimeText(entry), file.addressText(entry.address));
}

PutBackResult PutBack(OpenFile& file, const std::vector<HistoryEntry>& entries, std::size_t from)
{
    PutBackResult result;
    // Also when a write fails: the next command reads on from the pointer.
    const auto restore = qScopeGuard([&file] { file.restorePosition(); });
    for (std::size_t i = entries.size(); i-- > from;) {
        const HistoryEntry& entry = entries[i];
        const auto now = bytesAt(file, entry.address, entry.after.size());
        if (now && *now == entry.before && entry.before != entry.after) continue; // never written
        if (!now || !writtenInPart(*now, entry)) {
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

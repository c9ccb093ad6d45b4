// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/history/EntryStates.h"

#include "rtl/UntypedFile.h"

#include <map>

namespace {

// Whether `putBack` writes back what `entry` replaced, over what it wrote.
bool reverses(const HistoryEntry& putBack, const HistoryEntry& entry)
{
    return putBack.address == entry.address && putBack.before == entry.after && putBack.after == entry.before;
}

bool made(WriteState state)
{
    return state != WriteState::NotWritten;
}

} // namespace

std::optional<QByteArray> BytesAt(rtl::FileReader& bytes, std::int64_t size, std::int64_t address, qsizetype count)
{
    if (address < 0 || address + count > size) return std::nullopt;
    QByteArray read(count, '\0');
    bytes.readAt(address, read.data(), std::int32_t(count));
    return read;
}

bool WrittenInPart(const QByteArray& now, const HistoryEntry& entry)
{
    for (qsizetype k = 0; k < now.size(); ++k)
        if (now[k] != entry.before[k] && now[k] != entry.after[k]) return false;
    return true;
}

bool IsPutBack(const HistoryEntry& entry)
{
    return entry.command == QLatin1String("Put-back");
}

std::vector<EntryState> EntryStates(rtl::FileReader& bytes, std::int64_t size, const std::vector<HistoryEntry>& entries)
{
    // The file as it would be with the newer writes taken back: its bytes
    // with these in place of some.
    std::map<std::int64_t, char> takenBack;
    std::vector<EntryState> states(entries.size());
    // The put-backs in effect still to pair, the newest at the bottom.
    std::vector<std::size_t> open;
    for (std::size_t i = entries.size(); i-- > 0;) {
        const HistoryEntry& entry = entries[i];
        WriteState& state = states[i].write;
        if (auto now = BytesAt(bytes, size, entry.address, entry.after.size())) {
            for (qsizetype k = 0; k < now->size(); ++k)
                if (auto it = takenBack.find(entry.address + k); it != takenBack.end()) (*now)[k] = it->second;
            if (*now == entry.after)
                state = WriteState::Written;
            else if (*now == entry.before)
                state = WriteState::NotWritten;
            else if (WrittenInPart(*now, entry))
                state = WriteState::PartlyWritten;
        }
        if (state == WriteState::Written || state == WriteState::PartlyWritten)
            for (qsizetype k = 0; k < entry.before.size(); ++k) takenBack[entry.address + k] = entry.before[k];

        // The nearest open put-back that reverses it took it back.
        for (std::size_t k = open.size(); k-- > 0;) {
            if (!reverses(entries[open[k]], entry)) continue;
            states[i].putBackBy = open[k];
            states[open[k]].tookBack = i;
            open.erase(open.begin() + std::ptrdiff_t(k));
            break;
        }
        // A put-back in effect waits for its write; a torn one took back
        // only part, so its write stays in effect, to be put back whole.
        if (IsPutBack(entry) && states[i].inEffect()
            && (state == WriteState::Written || state == WriteState::ChangedSince))
            open.push_back(i);
    }
    return states;
}

QString StateText(const std::vector<HistoryEntry>& entries, const std::vector<EntryState>& states, std::size_t i)
{
    if (const auto by = states[i].putBackBy) return QStringLiteral("put back %1").arg(EntryTimeText(entries[*by]));
    switch (states[i].write) {
    case WriteState::Written: return QStringLiteral("written");
    case WriteState::NotWritten: return QStringLiteral("not written");
    case WriteState::PartlyWritten: return QStringLiteral("partly written");
    case WriteState::ChangedSince: return QStringLiteral("changed since");
    }
    return {};
}

std::vector<std::size_t> UndoPlan(const std::vector<HistoryEntry>& entries, const std::vector<EntryState>& states,
                                  std::size_t count)
{
    std::vector<std::size_t> plan;
    for (std::size_t i = entries.size(); i-- > 0 && plan.size() < count;)
        if (states[i].inEffect() && !IsPutBack(entries[i]) && made(states[i].write)) plan.push_back(i);
    return plan;
}

std::vector<std::size_t> BackToBeforePlan(const std::vector<HistoryEntry>& entries,
                                          const std::vector<EntryState>& states, std::size_t from)
{
    std::vector<std::size_t> plan;
    for (std::size_t i = entries.size(); i-- > from;) {
        const EntryState& state = states[i];
        if (!state.inEffect() || !made(state.write)) continue;
        if (state.tookBack && *state.tookBack >= from) continue; // an undo and its write, both undone
        plan.push_back(i);
    }
    return plan;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/compare/TakeTheirs.h"

#include "core/Texts.h"
#include "core/work/Progress.h"

#include <QScopeGuard>

#include <algorithm>
#include <vector>

std::optional<QString> TakeTheirsRefusal(const OpenFile& file, const Difference& range)
{
    if (const auto refused = file.refusesWrites()) return refused->text;
    if (range.length > MaxTakenBytes)
        return QStringLiteral("Take theirs writes at most 1 MiB (%1 bytes) at a time: this range holds %2.")
            .arg(MaxTakenBytes)
            .arg(CountText(range.length, QStringLiteral("byte"), QStringLiteral("bytes")));
    return std::nullopt;
}

void TakeTheirs(OpenFile& file, OpenComparison& comparison, const Difference& range, Progress& progress,
                TakeOutcome& outcome)
{
    outcome = {};
    const auto restore = qScopeGuard([&file] { file.restorePosition(); });
    const QString command = QStringLiteral("Take-theirs");
    std::vector<OpenFile::PlannedWrite> pieces;
    for (std::int64_t at = range.address; at < range.end(); at += TakenPieceBytes) {
        const auto n = std::int32_t(std::min<std::int64_t>(TakenPieceBytes, range.end() - at));
        QByteArray bytes(n, Qt::Uninitialized);
        comparison.files->theirs().readAt(comparison.span.theirs(at), bytes.data(), n);
        pieces.push_back({at, std::move(bytes)});
    }
    // One sync of the history for them all, rather than one a piece.
    if (auto refused = file.recordAhead(pieces, command)) {
        outcome.refused = std::move(refused);
        return;
    }
    for (const OpenFile::PlannedWrite& piece : pieces) {
        const auto n = std::int32_t(piece.bytes.size());
        if (auto refused = file.writeAt(piece.address, piece.bytes.constData(), n, command)) {
            outcome.refused = std::move(refused);
            return;
        }
        outcome.written += n;
        if (progress.reportDue()) progress.report(outcome.written);
        if (progress.stopRequested()) return;
    }
}

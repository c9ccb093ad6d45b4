// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/compare/TakeTheirs.h"

#include "core/Texts.h"
#include "core/work/Progress.h"

#include <QScopeGuard>

#include <algorithm>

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
    char piece[TakenPieceBytes];
    while (outcome.written < range.length) {
        const std::int64_t at = range.address + outcome.written;
        const auto n = std::int32_t(std::min<std::int64_t>(TakenPieceBytes, range.length - outcome.written));
        comparison.files->theirs().readAt(comparison.span.theirs(at), piece, n);
        if (auto refused = file.writeAt(at, piece, n, QStringLiteral("Take-theirs"))) {
            outcome.refused = std::move(refused);
            break;
        }
        outcome.written += n;
        if (progress.reportDue()) progress.report(outcome.written);
        if (progress.stopRequested()) break;
    }
}

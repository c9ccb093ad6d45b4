// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// Next and Previous difference, and Take theirs: the commands on an open
// comparison that read or write on the window's thread.
#include "app/compare/CompareActions.h"

#include "app/compare/CompareWindow.h"
#include "app/ui/Alert.h"
#include "app/work/LogAndStatus.h"
#include "app/work/LongWork.h"
#include "core/Texts.h"
#include "core/compare/TakeTheirs.h"
#include "core/file/OpenFile.h"

namespace {

// Long work's progress for the comparison's searches, which look back
// without reporting: asking whether to stop lets pending messages run too,
// so that Esc reaches them and the window stays alive.
class Watched final : public Progress {
public:
    explicit Watched(LongWork::Run& run) : run_(run) {}
    bool reportDue() const override { return run_.reportDue(); }
    void report(std::int64_t done) override
    {
        done_ = done;
        run_.report(done);
    }
    bool stopRequested() const override
    {
        run_.report(done_);
        return run_.stopRequested();
    }

private:
    LongWork::Run& run_;
    std::int64_t done_ = 0;
};

} // namespace

std::optional<Difference> FindDifference(OpenFile& file, LongWork& work, LogAndStatus& screen, CompareWindow& window,
                                         Direction direction)
{
    file.requireOpen();
    auto comparison = window.comparison();
    if (!comparison) return std::nullopt;
    const CompareSpan& span = comparison->span;
    const std::int64_t total =
        direction == Direction::Next ? span.end() - file.pointer() : file.pointer() - span.from;
    Step step;
    {
        LongWork::Run run(work, QStringLiteral("Looking for a difference... Hit the 'Esc' key to stop."),
                          std::max<std::int64_t>(total, 0), LongWork::StatusOnFailure::Clear);
        Watched progress(run);
        step = StepToDifference(*comparison, file, window.shownDifference(), direction, progress);
    }
    if (step.found) return step.found;
    if (work.stopRequested())
        screen.addLine(QStringLiteral("** Search stopped."));
    else
        screen.addLine(QStringLiteral("** No difference %1 %2.")
                           .arg(direction == Direction::Next ? QStringLiteral("after") : QStringLiteral("before"),
                                file.addressText(step.from)));
    screen.addLine(QString());
    return std::nullopt;
}

void TakeTheirs(OpenFile& file, LongWork& work, LogAndStatus& screen, CompareWindow& window)
{
    file.requireOpen();
    auto request = window.takeRequest();
    if (!request) return;
    if (const auto refused = TakeTheirsRefusal(file, request->range)) {
        Alert(*refused, AlertKind::Warning);
        return;
    }
    TakeOutcome outcome;
    // What was written shows as equal, even when a later piece failed.
    const auto shown = [&] {
        window.setTaking(std::nullopt);
        window.madeEqual(*request, outcome.written);
    };
    window.setTaking(request->range);
    try {
        LongWork::Run run(work, QStringLiteral("Writing the other file's bytes... Hit the 'Esc' key to stop."),
                          request->range.length, LongWork::StatusOnFailure::Keep);
        TakeTheirs(file, request->comparison, request->range, run, outcome);
    } catch (...) {
        shown();
        throw;
    }
    shown();
    if (outcome.written > 0)
        screen.addLine(QStringLiteral("** %1 of the other file written at %2%3")
                           .arg(CountText(outcome.written, QStringLiteral("byte"), QStringLiteral("bytes")),
                                file.addressText(request->range.address),
                                outcome.written < request->range.length ? QStringLiteral(": stopped.")
                                                                        : QStringLiteral(".")));
    if (outcome.written > 0) screen.addLine(QString());
    if (outcome.refused) Alert(*outcome.refused);
}

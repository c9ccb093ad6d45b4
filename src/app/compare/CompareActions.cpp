// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// Next and Previous difference, Save as patch and Take theirs: the commands
// on an open comparison that read or write on the window's thread.
#include "app/compare/CompareActions.h"

#include "app/compare/CompareWindow.h"
#include "app/ui/Alert.h"
#include "app/work/LogAndStatus.h"
#include "app/work/LongWork.h"
#include "core/Texts.h"
#include "core/compare/PatchWriter.h"
#include "core/compare/TakeTheirs.h"
#include "core/file/OpenFile.h"
#include "platform/Platform.h"
#include "rtl/Errors.h"

#include <QFileInfo>
#include <QSaveFile>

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

// A patch into the file chosen, which takes its place only once whole.
class SavedPatch final : public PatchOutput {
public:
    struct Failed {};
    explicit SavedPatch(QSaveFile& file) : file_(file) {}
    void write(const char* text, std::size_t size) override
    {
        if (file_.write(text, qint64(size)) != qint64(size)) throw Failed{};
    }

private:
    QSaveFile& file_;
};

// Whether `name` leads to one of the compared files: a patch saved there
// would replace it under the descriptors that read it.
bool isCompared(const QString& name, const ComparedFiles& files)
{
    if (!QFileInfo::exists(name)) return false;
    try {
        rtl::UntypedFile there;
        there.open(name, rtl::FileAccess::ReadOnly);
        return there.identity() == files.mine().identity() || there.identity() == files.theirs().identity();
    } catch (const rtl::IoError&) {
        return false; // what cannot be opened is no file of theirs
    }
}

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

void SavePatch(LongWork& work, LogAndStatus& screen, CompareWindow& window)
{
    auto comparison = window.comparison();
    if (!comparison) return;
    ComparedFiles& files = *comparison->files;
    const QString suggested = QFileInfo(files.mine().name()).fileName() + QStringLiteral(".patch");
    const auto chosen = CurrentPlatform().saveFileName(&window, QStringLiteral("Save as patch"),
                                                       QStringLiteral("Patches (*.patch)"), suggested);
    if (!chosen) return;
    if (isCompared(*chosen, files)) {
        Alert(QStringLiteral("\"%1\" is one of the files compared: the patch cannot take its place.").arg(*chosen));
        return;
    }
    const auto notSaved = [&](const QString& why) {
        Alert(QStringLiteral("The patch could not be saved to \"%1\": %2").arg(*chosen, why), AlertKind::Error);
    };
    QSaveFile file(*chosen);
    if (!file.open(QIODevice::WriteOnly)) {
        notSaved(file.errorString());
        return;
    }
    // The open file is the old one of the patch, the other the new one, as --compare has them.
    const CompareRequest request{files.mineSize(), files.theirSize(), 0, comparison->span.otherFrom, -1};
    SavedPatch patch(file);
    CompareTotals totals;
    try {
        LongWork::Run run(work, QStringLiteral("Saving the patch... Hit the 'Esc' key to stop."),
                          comparison->span.count, LongWork::StatusOnFailure::Clear);
        totals = WritePatch(files.mine(), files.theirs(), request, patch, run);
    } catch (const SavedPatch::Failed&) {
        notSaved(file.errorString());
        return;
    }
    if (totals.stopped) {
        file.cancelWriting();
        screen.addLine(QStringLiteral("** Patch not saved: stopped."));
    } else if (!file.commit()) {
        notSaved(file.errorString());
        return;
    } else {
        screen.addLine(QStringLiteral("** Patch saved to %1: %2").arg(*chosen, SummaryNote(request, totals)));
    }
    screen.addLine(QString());
}

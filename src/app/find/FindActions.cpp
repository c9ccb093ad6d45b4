// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// Find and Find next: a byte sequence looked for from the internal file
// pointer on; a match moves the pointer there, so the next dump starts at it.
#include "app/find/FindActions.h"

#include "core/file/OpenFile.h"
#include "app/find/FindDialog.h"
#include "core/find/NextSearchStart.h"
#include "app/ui/Alert.h"
#include "app/work/LogAndStatus.h"
#include "app/work/LongWork.h"
#include "rtl/ByteSearch.h"
#include "rtl/TextConv.h"

namespace {

const QString NotFoundText = QStringLiteral("Not found.");

void SearchFrom(OpenFile& file, LongWork& work, LogAndStatus& screen, const FindDialog::Search& search,
                std::int64_t start, NextSearchStart& next)
{
    // With no file open (after a failed open) the file's own "not open"
    // error comes now, not a "Not found." from a size left behind.
    file.requireOpen();
    const rtl::ByteSearcher searcher(search.bytes, search.request.ignoreCase && !search.request.hexadecimal);

    rtl::FileSearchResult result;
    {
        LongWork::Run run(work, QStringLiteral("Searching... Hit the 'Esc' key to stop."), file.size() - start,
                          LongWork::StatusOnFailure::Clear);
        result = rtl::SearchFile(file.bytes(), start, file.size(), searcher, [&run](std::int64_t searched) {
            run.report(searched);
            return !run.stopRequested();
        });
    }

    using Outcome = rtl::FileSearchResult::Outcome;
    switch (result.outcome) {
    case Outcome::Found:
        file.movePointer(result.position);
        next.searched(file, result.position);
        screen.addLine(QStringLiteral("** Found at ") + file.addressText(result.position));
        screen.addLine(QString());
        break;
    case Outcome::NotFound:
        next.searched(file, std::nullopt);
        Alert(NotFoundText, AlertKind::Warning);
        break;
    case Outcome::Stopped:
        screen.addLine(QStringLiteral("** Search stopped."));
        screen.addLine(QString());
        break;
    }
}

} // namespace

void Find(OpenFile& file, LongWork& work, LogAndStatus& screen, FindDialog& dialog, NextSearchStart& next)
{
    if (dialog.showModal() != ModalResult::Ok) return;
    SearchFrom(file, work, screen, *dialog.lastSearch(), file.pointer(), next);
}

void FindNext(OpenFile& file, LongWork& work, LogAndStatus& screen, FindDialog& dialog, NextSearchStart& next)
{
    if (!dialog.lastSearch()) {
        Find(file, work, screen, dialog, next);
        return;
    }
    SearchFrom(file, work, screen, *dialog.lastSearch(), next.from(file), next);
}

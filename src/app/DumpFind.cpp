// Find and Find next: a byte sequence looked for from the internal file
// pointer on; a match moves the pointer there, so the next dump starts at it.
#include "app/Dump.h"

#include "app/FindDlg.h"
#include "app/Toolset.h"
#include "rtl/ByteSearch.h"
#include "rtl/TextConv.h"

#include <QScopeGuard>

namespace {

const QString NotFoundText = QStringLiteral("Not found.");

} // namespace

void TDumpForm::IDM_FINDClick()
{
    if (FindDialog->ShowModal() != ModalDialog::mrOk) return;
    SearchFrom(FilePointer);
}

void TDumpForm::IDM_FINDNEXTClick()
{
    if (!LastSearch) {
        IDM_FINDClick();
        return;
    }
    SearchFrom(std::int64_t(FilePointer) + 1);
}

void TDumpForm::SearchFrom(std::int64_t start)
{
    // With no file open (after a failed open) the file's own "not open"
    // error comes now, not a "Not found." from a size left behind.
    if (!DataFile.isOpen()) DataFile.position();
    const rtl::SearchText text = rtl::ReadSearchText(LastSearch->text, LastSearch->hexadecimal);
    const rtl::ByteSearcher searcher(text.bytes, LastSearch->ignoreCase && !LastSearch->hexadecimal);

    rtl::FileSearchResult result;
    {
        const RunningWork running(*this);
        StopDump = false;
        pumpClock_.invalidate();
        ShowStatus(QStringLiteral("Searching... Hit the 'Esc' key to stop."));
        BeginProgress(FileSize - start);
        const auto finish = qScopeGuard([this] {
            EndProgress();
            ShowStatus(QString());
        });
        result = rtl::SearchFile(DataFile, start, FileSize, searcher, [this](std::int64_t searched) {
            StepProgress(searched);
            PumpMessages();
            return !StopDump;
        });
    }

    using Outcome = rtl::FileSearchResult::Outcome;
    switch (result.outcome) {
    case Outcome::Found:
        MoveFilePointer(result.position);
        AddLine(QStringLiteral("** Found at ") + rtl::IntToHex8(result.position));
        AddLine(QString());
        break;
    case Outcome::NotFound:
        Alert(NotFoundText, AlertKind::Warning);
        break;
    case Outcome::Stopped:
        AddLine(QStringLiteral("** Search stopped."));
        AddLine(QString());
        break;
    }
}

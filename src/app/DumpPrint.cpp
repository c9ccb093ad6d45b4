// The print command: a range of the dump on the line printer.
#include "app/Dump.h"

#include "platform/PagePrinter.h"
#include "platform/Platform.h"
#include "app/PrintDlg.h"
#include "app/Toolset.h"

#include <memory>
#include <utility>

void TDumpForm::IDM_PRINTClick()
{
    if (PrintDialog->ShowModal() != ModalDialog::mrOk) return;
    // With no file open (after a failed open) the file's own "not open" error
    // comes now, before a job starts and a header page is printed for nothing.
    if (!DataFile.isOpen()) DataFile.position();
    Platform& platform = CurrentPlatform();
    platform.beginWaitCursor();

    std::unique_ptr<KestPrinter> printer;
    QString outputFile;
    // Whatever fails once the job has begun, the job is ended, the cursor
    // restored and ActivePrinter cleared before the error is shown.
    const auto finish = [&] {
        const bool begun = printer != nullptr;
        ActivePrinter = nullptr;
        printer.reset();
        platform.endWaitCursor();
        return begun;
    };
    try {
        auto job = platform.startPrintJob(FileName);
        outputFile = job->outputFile();
        printer = std::make_unique<KestPrinter>(std::move(job));
        ActivePrinter = printer.get();
        ActivePrinter->SetFontSize(10);

        ActivePrinter->PrintLine(FileName);
        ActivePrinter->PrintLine(QStringLiteral(" "));
        ActivePrinter->PrintLine(SizeText(FileSize));
        ActivePrinter->PrintLine(QStringLiteral(" "));

        if (PrintTo < PrintFrom) std::swap(PrintFrom, PrintTo);
        MoveFilePointer(PrintFrom);
        DumpData(PrintTo - PrintFrom + 1);
    } catch (...) {
        finish();
        // A line read but not printed leaves the file ahead of FilePointer.
        ResyncFilePosition();
        throw;
    }
    if (finish() && !outputFile.isEmpty()) ShowStatus(QStringLiteral("Printed to ") + outputFile);
}

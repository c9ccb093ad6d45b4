// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// The print command: a range of the dump on the line printer.
#include "app/print/PrintCommand.h"

#include "core/dump/DumpLine.h"
#include "core/dump/LineSink.h"
#include "core/file/OpenFile.h"
#include "app/dump/DumpActions.h"
#include "app/print/LinePrinter.h"
#include "app/print/PrintRangeDialog.h"
#include "app/work/LogAndStatus.h"
#include "platform/PagePrinter.h"
#include "platform/Platform.h"

#include <array>
#include <memory>
#include <utility>

namespace {

// A dump's lines to the printer, every one of them.
class PrinterLines : public LineSink {
public:
    explicit PrinterLines(LinePrinter& printer) : printer_(printer) {}
    char16_t* room() override { return line_.data(); }
    void keep(int length) override { printer_.printLine(QString(reinterpret_cast<const QChar*>(line_.data()), length)); }

private:
    LinePrinter& printer_;
    std::array<char16_t, MaxDumpLineLength> line_{};
};

} // namespace

void PrintRange(OpenFile& file, LongWork& work, LogAndStatus& screen, PrintRangeDialog& dialog, DumpFormat format)
{
    if (dialog.showModal() != ModalResult::Ok) return;
    // With no file open (after a failed open) the file's own "not open" error
    // comes now, before a job starts and a header page is printed for nothing.
    file.requireOpen();
    Platform& platform = CurrentPlatform();
    platform.beginWaitCursor();

    std::unique_ptr<LinePrinter> printer;
    QString outputFile;
    // Whatever fails once the job has begun, the job is ended and the
    // cursor restored before the error is shown.
    const auto finish = [&] {
        const bool begun = printer != nullptr;
        printer.reset();
        platform.endWaitCursor();
        return begun;
    };
    try {
        auto job = platform.startPrintJob(file.name());
        outputFile = job->outputFile();
        printer = std::make_unique<LinePrinter>(std::move(job));
        printer->setFontSize(10);

        printer->printLine(file.name());
        printer->printLine(QStringLiteral(" "));
        printer->printLine(SizeText(file.size()));
        printer->printLine(QStringLiteral(" "));

        std::int64_t from = dialog.from();
        std::int64_t to = dialog.to();
        if (to < from) std::swap(from, to);
        file.movePointer(from);
        PrinterLines lines(*printer);
        DumpAsLongWork(file, work, format, to - from + 1, lines);
    } catch (...) {
        finish();
        // A line read but not printed leaves the file ahead of the pointer.
        file.restorePosition();
        throw;
    }
    if (finish() && !outputFile.isEmpty()) screen.showStatus(QStringLiteral("Printed to ") + outputFile);
}

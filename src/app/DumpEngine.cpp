// The dump engine: lines of 16 bytes from the internal file pointer onward.
#include "app/Dump.h"

#include "app/Messages.h"
#include "app/Toolset.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

void TDumpForm::BuildDisplayTable()
{
    DisplayTable = MakeDisplayTable();
}

void TDumpForm::OutputLine(const QString& line)
{
    if (ActivePrinter)
        ActivePrinter->PrintLine(line);
    else
        AddLine(line);
}

void TDumpForm::PumpMessages()
{
    // Pending messages run after the first line of a dump and then at a human
    // rate: Esc still stops the dump within a few milliseconds, and a long dump
    // is not slowed down by an event round trip for every line.
    constexpr qint64 PumpIntervalNs = 10'000'000;
    if (pumpClock_.isValid() && pumpClock_.nsecsElapsed() < PumpIntervalNs) return;
    QCoreApplication::processEvents();
    pumpClock_.start();
}

void TDumpForm::DumpData(std::int32_t count)
{
    RunDump(Describe(Format), count);
}

void TDumpForm::DumpWords(std::int32_t count)
{
    RunDump(Describe(DumpFormat::Bits16), count);
}

void TDumpForm::RunDump(const DumpFormatInfo& format, std::int32_t count)
{
    struct Running {
        TDumpForm& form;
        explicit Running(TDumpForm& f) : form(f) { ++form.dumpDepth_; }
        ~Running()
        {
            if (--form.dumpDepth_ == 0 && form.closeAfterDump_) {
                form.closeAfterDump_ = false;
                QTimer::singleShot(0, &form, [f = &form] { f->IDM_QUIT->trigger(); });
            }
        }
    } running(*this);

    StopDump = false;
    pumpClock_.invalidate();
    ShowStatus(QStringLiteral("Hit the 'Esc' key to stop dump."));
    DataFile.discardReadAhead(); // show the file as it is now, not as last read
    // Every line holds whole units. 64 bits: a raised count may pass the
    // 32-bit range.
    const int unit = format.bytesPerUnit;
    std::int64_t remaining = (std::int64_t(count) + unit - 1) / unit * unit;
    const int raisedBy = int(remaining - count);
    do {
        int chunk = remaining < 16 ? int(remaining) : 16;
        remaining -= chunk;
        if (remaining == 0 && raisedBy > 0) {
            // The raised count may ask for bytes past the end, which the file
            // does not hold: the line ends with the lone last bytes instead.
            const std::int64_t past = std::int64_t(FilePointer) + chunk - FileSize;
            if (past > 0) chunk -= int(std::min<std::int64_t>(past, raisedBy));
        }
        DataFile.blockRead(DumpBuffer.data(), chunk);
        OutputLine(BuildLine(format.writer, FilePointer, DumpBuffer.data(), chunk, DisplayTable));
        FilePointer += chunk;
        PumpMessages();
        if (StopDump) remaining = 0;
    } while (remaining > 0);
    ShowStatus(QString());
}

void TDumpForm::IDM_DUMP256Click()
{
    if (FilePointer > FileSize) {
        Alert(BeyondEofText, AlertKind::Warning);
        return;
    }
    const std::int32_t left = FileSize - FilePointer;
    DumpData(left < 256 ? left : 256);
    AddLine(QStringLiteral(" "));
    if (FilePointer >= FileSize) {
        CurrentPlatform().beep(BeepKind::Default);
        AddLine(QStringLiteral(" "));
        AddLine(QStringLiteral("** END-OF-FILE **"));
        AddLine(QStringLiteral(" "));
    }
}

void TDumpForm::IDM_DUMPFILEClick()
{
    const std::int32_t count = FileSize - FilePointer;
    if (count < 0) {
        // No negative count ever reaches the dump: warn as Next 256 bytes does.
        Alert(BeyondEofText, AlertKind::Warning);
        return;
    }
    AddLine(QStringLiteral(" "));
    DumpData(count);
    AddLine(QStringLiteral(" "));
    AddLine(StopDump ? QStringLiteral("** Dump stopped.") : QStringLiteral("** END-OF-FILE **"));
    AddLine(QString());
}

void TDumpForm::FormatItemClick(DumpFormat clicked)
{
    const auto next = (std::size_t(clicked) + 1) % DumpFormats.size();
    Format = Format == clicked ? DumpFormats[next].format : clicked;
    ShowFormat();
}

void TDumpForm::ShowFormat()
{
    for (std::size_t i = 0; i < formatItems_.size(); ++i) formatItems_[i]->setChecked(DumpFormats[i].format == Format);
}

void TDumpForm::IDM_DUMP8BITSClick()
{
    FormatItemClick(DumpFormat::Bits8);
}

void TDumpForm::IDM_DUMP16BITSClick()
{
    FormatItemClick(DumpFormat::Bits16);
}

void TDumpForm::Memo1KeyDown(int key)
{
    if (key == 27) StopDump = true;
}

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
    if (IDM_DUMP16BITS->isChecked()) {
        DumpWords(count);
        return;
    }
    RunDump<false>(count);
}

void TDumpForm::DumpWords(std::int32_t count)
{
    RunDump<true>(count);
}

template <bool Words>
void TDumpForm::RunDump(std::int32_t count)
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
    // 64 bits: a count raised by one for whole words may pass the 32-bit range.
    std::int64_t remaining = count;
    const bool raised = Words && (count & 1);
    if (raised) ++remaining; // every line holds whole words
    do {
        int chunk = remaining < 16 ? int(remaining) : 16;
        remaining -= chunk;
        if (raised && remaining == 0 && std::int64_t(FilePointer) + chunk == std::int64_t(FileSize) + 1) {
            // The raised count asks for one byte past the end, which the file
            // does not hold: the line ends with the lone last byte instead.
            --chunk;
        }
        DataFile.blockRead(DumpBuffer.data(), chunk);
        OutputLine(Words ? BuildLine16(FilePointer, DumpBuffer.data(), chunk, DisplayTable)
                         : BuildLine8(FilePointer, DumpBuffer.data(), chunk, DisplayTable));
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

void TDumpForm::IDM_DUMP8BITSClick()
{
    IDM_DUMP16BITS->setChecked(IDM_DUMP8BITS->isChecked());
    IDM_DUMP8BITS->setChecked(!IDM_DUMP8BITS->isChecked());
}

void TDumpForm::IDM_DUMP16BITSClick()
{
    IDM_DUMP8BITS->setChecked(IDM_DUMP16BITS->isChecked());
    IDM_DUMP16BITS->setChecked(!IDM_DUMP16BITS->isChecked());
}

void TDumpForm::Memo1KeyDown(int key)
{
    if (key == 27) StopDump = true;
}

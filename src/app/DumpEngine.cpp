// The dump engine: lines of 16 bytes from the internal file pointer onward.
#include "app/Dump.h"

#include "app/Messages.h"
#include "app/Toolset.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

void TDumpForm::BuildDisplayTable()
{
    DisplayTable = MakeDisplayTable();
}

namespace {

// A dump reads the file in blocks of this size and cuts its lines out of them.
constexpr std::size_t DumpBlockSize = 64 * 1024;

// Lines are many and cheap to build, while reading the clock is not: the
// dump asks whether messages are due after its first line, then only every
// this many lines.
constexpr int LinesPerPumpCheck = 16;

// The newest lines of a dump to the screen, as characters in room set aside
// once. The log keeps only its last ScreenLog::Capacity lines, so only the
// lines still among those when the log takes them become strings.
class LineRing {
public:
    char16_t* room() { return text_[next_].data(); }
    // Keeps the line just written into room().
    void keep(int length)
    {
        length_[next_] = length;
        next_ = next_ + 1 == Size ? 0 : next_ + 1;
        if (held_ < Size) ++held_;
    }
    // Adds the lines kept since the last call to `log`, oldest first.
    void moveTo(ScreenLog& log)
    {
        for (int i = held_; i > 0; --i) {
            const int at = (next_ - i + Size) % Size;
            log.add(QString(reinterpret_cast<const QChar*>(text_[at].data()), length_[at]));
        }
        held_ = 0;
    }
    bool empty() const { return held_ == 0; }

private:
    static constexpr int Size = ScreenLog::Capacity;
    std::array<std::array<char16_t, MaxDumpLineLength>, Size> text_;
    std::array<int, Size> length_{};
    int next_ = 0;
    int held_ = 0;
};

// A dump's bytes, read from the file in big blocks and taken a line at a time.
class BlockReader {
public:
    BlockReader(rtl::UntypedFile& file, std::int64_t count)
        : file_(file), block_(std::size_t(std::min<std::int64_t>(count, DumpBlockSize))), left_(count)
    {
    }
    // The next `count` bytes, read on from the file when the block holds fewer.
    const std::uint8_t* take(int count)
    {
        const auto wanted = std::size_t(count);
        if (held_ - at_ < wanted) {
            std::memmove(block_.data(), block_.data() + at_, held_ - at_);
            held_ -= at_;
            at_ = 0;
            const auto fill = std::size_t(std::min<std::int64_t>(left_, std::int64_t(block_.size())));
            while (held_ < wanted) held_ += std::size_t(file_.readSome(block_.data() + held_, std::int32_t(fill - held_)));
        }
        const std::uint8_t* bytes = block_.data() + at_;
        at_ += wanted;
        left_ -= count;
        return bytes;
    }
    // Whether the file's position runs ahead of the bytes taken.
    bool readAhead() const { return held_ > at_; }

private:
    rtl::UntypedFile& file_;
    std::vector<std::uint8_t> block_;
    std::int64_t left_; // bytes not yet taken
    std::size_t at_ = 0;   // the block's bytes from at_ to held_ are read and not yet taken
    std::size_t held_ = 0;
};

} // namespace

bool TDumpForm::PumpDue() const
{
    // Pending messages run after the first line of a dump and then at a human
    // rate: Esc still stops the dump within a few milliseconds, and a long dump
    // is not slowed down by an event round trip for every line.
    constexpr qint64 PumpIntervalNs = 10'000'000;
    return !pumpClock_.isValid() || pumpClock_.nsecsElapsed() >= PumpIntervalNs;
}

void TDumpForm::PumpMessages()
{
    if (!PumpDue()) return;
    QCoreApplication::processEvents();
    pumpClock_.start();
}

void TDumpForm::DumpData(std::int32_t count)
{
    RunDump(Describe(Format), count);
}

void TDumpForm::RunDump(const DumpFormatInfo& format, std::int32_t count)
{
    const RunningWork running(*this);

    StopDump = false;
    pumpClock_.invalidate();
    ShowStatus(QStringLiteral("Hit the 'Esc' key to stop dump."));
    DataFile.discardReadAhead(); // show the file as it is now, not as last read

    // Every line holds whole units. 64 bits: a raised count may pass the
    // 32-bit range. The raised count may ask for bytes past the end, which
    // the file does not hold: the last line ends with the lone last bytes.
    const int unit = format.bytesPerUnit;
    const std::int64_t raised = (std::int64_t(count) + unit - 1) / unit * unit;
    const std::int64_t past = std::int64_t(FilePointer) + raised - FileSize;
    const std::int64_t total = raised - std::clamp<std::int64_t>(past, 0, raised - count);
    std::int64_t left = total;
    BeginProgress(total);
    const auto endProgress = qScopeGuard([this] { EndProgress(); });

    // Lines go to the printer one by one, all of them; on the screen only
    // the last ones can show, and the log takes them at each pump and at the end.
    const auto ring = ActivePrinter ? nullptr : std::make_unique<LineRing>();
    const auto showLines = [&] {
        if (!ring || ring->empty()) return;
        ring->moveTo(log_);
        ScheduleLogRefresh();
    };

    BlockReader reader(DataFile, total);
    int linesToPumpCheck = 1;
    try {
        do {
            const int chunk = left < 16 ? int(left) : 16;
            const std::uint8_t* bytes = reader.take(chunk);
            if (ring)
                ring->keep(format.writer(ring->room(), FilePointer, bytes, chunk, DisplayTable));
            else
                ActivePrinter->PrintLine(BuildLine(format.writer, FilePointer, bytes, chunk, DisplayTable));
            left -= chunk;
            FilePointer += chunk;
            if (--linesToPumpCheck == 0) {
                linesToPumpCheck = LinesPerPumpCheck;
                if (PumpDue()) {
                    showLines();
                    StepProgress(total - left);
                    PumpMessages();
                }
            }
        } while (left > 0 && !StopDump);
    } catch (...) {
        // The lines already output stay; the next dump reads from the pointer.
        showLines();
        ResyncFilePosition();
        throw;
    }
    showLines();
    if (reader.readAhead()) MoveFilePointer(FilePointer); // stopped: give back what was read ahead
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

void TDumpForm::Memo1KeyDown(int key)
{
    if (key == 27) StopDump = true;
}

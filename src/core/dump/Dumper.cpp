// The dump engine: lines of 16 bytes of a range of the file.
#include "core/dump/Dumper.h"

#include "core/dump/LineSink.h"
#include "core/file/OpenFile.h"
#include "core/work/Progress.h"
#include "rtl/UntypedFile.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace {

// A dump reads the file in blocks of this size and cuts its lines out of
// them: big enough that reading costs little beside building the lines.
constexpr std::int64_t ReadBlockSize = 64 * 1024;

// Lines are many and cheap to build, while asking whether a report is due
// reads the clock: the dump asks after its first line, then every this many.
constexpr int LinesPerReportCheck = 16;

// The dump's lines, with the file's pointer following them.
class PointerFollowing final : public DumpLines {
public:
    PointerFollowing(DumpLines& lines, OpenFile& file) : lines_(lines), file_(file) {}
    void line(std::int64_t address, const std::uint8_t* bytes, int count) override
    {
        lines_.line(address, bytes, count);
        file_.advancePointer(count);
    }
    void show() override { lines_.show(); }

private:
    DumpLines& lines_;
    OpenFile& file_;
};

} // namespace

void DumpLines::zeroLines(std::int64_t address, std::int64_t lines)
{
    static constexpr std::uint8_t zeros[16] = {};
    for (std::int64_t i = 0; i < lines; ++i) line(address + 16 * i, zeros, 16);
}

DumpText::DumpText(LineSink& sink, DumpFormat format, int digits)
    : sink_(sink), writer_(Describe(format).writer), digits_(digits)
{
}

void DumpText::line(std::int64_t address, const std::uint8_t* bytes, int count)
{
    sink_.keep(writer_(sink_.room(), address, digits_, bytes, count, TheDisplayTable()));
}

void DumpText::show()
{
    sink_.show();
}

std::int64_t DumpRange(rtl::FileReader& file, std::int64_t from, std::int64_t count, DumpLines& lines,
                       Progress& progress, Holes holes)
{
    const std::int64_t end = from + count;
    std::vector<std::uint8_t> block(std::size_t(std::clamp<std::int64_t>(count, 0, ReadBlockSize)));
    std::int64_t at = from;
    int linesToReportCheck = 1;
    try {
        while (at < end) {
            std::int64_t blockEnd = std::min(end, at + ReadBlockSize);
            if (holes == Holes::Skip) {
                const std::int64_t data = file.dataFrom(at);
                const std::int64_t holeEnd = data < 0 ? end : std::min(data, end);
                const std::int64_t holeLines = (holeEnd - at) / 16;
                if (holeLines > 0) {
                    // A hole of a terabyte costs two lseeks.
                    lines.zeroLines(at, holeLines);
                    at += 16 * holeLines;
                    continue;
                }
                // Read up to the next hole only, in whole lines.
                const std::int64_t dataEnd = file.dataEnd(std::max(at, data));
                blockEnd = std::min(blockEnd, at + (dataEnd - at + 15) / 16 * 16);
            }
            // A read that fails partway still gives the whole lines before it.
            std::int64_t held = 0;
            std::exception_ptr failure;
            try {
                while (held < blockEnd - at)
                    held += file.readSomeAt(at + held, block.data() + held, std::int32_t(blockEnd - at - held));
            } catch (...) {
                failure = std::current_exception();
            }
            for (std::int64_t line = at; line < blockEnd; line += 16) {
                const int chunk = int(std::min<std::int64_t>(16, blockEnd - line));
                if (line + chunk > at + held) break;
                lines.line(line, block.data() + (line - at), chunk);
                if (--linesToReportCheck == 0) {
                    linesToReportCheck = LinesPerReportCheck;
                    if (progress.reportDue()) {
                        lines.show();
                        progress.report(line + chunk - from);
                    }
                }
                if (progress.stopRequested()) {
                    lines.show();
                    return line + chunk - from;
                }
            }
            if (failure) std::rethrow_exception(failure);
            at = blockEnd;
        }
    } catch (...) {
        lines.show();
        throw;
    }
    lines.show();
    return count;
}

std::int64_t DumpedByteCount(DumpFormat format, std::int64_t from, std::int64_t count, std::int64_t size)
{
    // Every line holds whole units. The raised count may ask for bytes past
    // the end, which the file does not hold: the last line ends with the lone
    // last bytes.
    const int unit = Describe(format).bytesPerUnit;
    const std::int64_t raised = (count + unit - 1) / unit * unit;
    const std::int64_t past = from + raised - size;
    return raised - std::clamp<std::int64_t>(past, 0, raised - count);
}

void Dump(OpenFile& file, Progress& progress, DumpFormat format, std::int64_t count, LineSink& out)
{
    const std::int64_t from = file.pointer();
    DumpText text(out, format, file.addressDigits());
    const std::int64_t total = DumpedByteCount(format, from, count, file.size());
    if (total == 0) {
        // Nothing to read still shows where the pointer stands: the address alone.
        text.line(from, nullptr, 0);
        text.show();
        return;
    }
    PointerFollowing lines(text, file);
    try {
        DumpRange(file.bytes(), from, total, lines, progress);
    } catch (...) {
        file.restorePosition();
        throw;
    }
    // The blocks were read at their own positions: the file's follows the pointer now.
    file.movePointer(file.pointer());
}

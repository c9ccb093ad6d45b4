// The dump engine: lines of 16 bytes from the internal file pointer onward.
#include "app/dump/Dumper.h"

#include "app/dump/LineSink.h"
#include "app/file/OpenFile.h"
#include "app/work/LongWork.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A dump reads the file in blocks of this size and cuts its lines out of them.
constexpr std::size_t DumpBlockSize = 64 * 1024;

// Lines are many and cheap to build, while reading the clock is not: the
// dump asks whether messages are due after its first line, then only every
// this many lines.
constexpr int LinesPerPumpCheck = 16;

// A dump's bytes, read from the file in big blocks and taken a line at a time.
class BlockReader {
public:
    BlockReader(rtl::FileReader& file, std::int64_t count)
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
    rtl::FileReader& file_;
    std::vector<std::uint8_t> block_;
    std::int64_t left_; // bytes not yet taken
    std::size_t at_ = 0;   // the block's bytes from at_ to held_ are read and not yet taken
    std::size_t held_ = 0;
};

} // namespace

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

void Dump(OpenFile& file, LongWork& work, DumpFormat formatChoice, std::int64_t count, LineSink& out)
{
    const DumpFormatInfo& format = Describe(formatChoice);
    const std::int64_t total = DumpedByteCount(formatChoice, file.pointer(), count, file.size());

    // A failed dump keeps its status: the lines it did output stay too.
    LongWork::Run run(work, QStringLiteral("Hit the 'Esc' key to stop dump."), total,
                      LongWork::StatusOnFailure::Keep);
    file.bytes().discardReadAhead(); // show the file as it is now, not as last read

    const int digits = file.addressDigits();
    std::int64_t left = total;
    BlockReader reader(file.bytes(), total);
    int linesToPumpCheck = 1;
    try {
        do {
            const int chunk = left < 16 ? int(left) : 16;
            const std::uint8_t* bytes = reader.take(chunk);
            out.keep(format.writer(out.room(), file.pointer(), digits, bytes, chunk, TheDisplayTable()));
            left -= chunk;
            file.advancePointer(chunk);
            if (--linesToPumpCheck == 0) {
                linesToPumpCheck = LinesPerPumpCheck;
                if (run.pumpDue()) {
                    out.show();
                    run.pump(total - left);
                }
            }
        } while (left > 0 && !run.stopRequested());
    } catch (...) {
        out.show();
        file.restorePosition();
        throw;
    }
    out.show();
    if (reader.readAhead()) file.movePointer(file.pointer()); // stopped: give back what was read ahead
}

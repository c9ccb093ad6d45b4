// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// The dump engine: lines of 16 bytes of a range of the file.
#include "core/dump/Dumper.h"

#include "core/dump/LineSink.h"
#include "core/file/OpenFile.h"
#include "core/work/Progress.h"

#include <algorithm>

namespace {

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

DumpText::DumpText(LineSink& sink, DumpFormat format, int digits, LineFollower* follower)
    : sink_(sink), writer_(Describe(format).writer), format_(format), digits_(digits), follower_(follower)
{
}

void DumpText::line(std::int64_t address, const std::uint8_t* bytes, int count)
{
    sink_.keep(writer_(sink_.room(), address, digits_, bytes, count, TheDisplayTable()));
    if (follower_) follower_->follow(address, bytes, count, format_, digits_, sink_);
}

void DumpText::show()
{
    sink_.show();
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

void Dump(OpenFile& file, Progress& progress, DumpFormat format, std::int64_t count, LineSink& out,
          LineFollower* follower)
{
    const std::int64_t from = file.pointer();
    DumpText text(out, format, file.addressDigits(), follower);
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

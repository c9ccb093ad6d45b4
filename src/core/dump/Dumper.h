// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/dump/DumpFormat.h"
#include "rtl/UntypedFile.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <vector>

class LineSink;
class OpenFile;
class Progress;

// Where a dump's lines go, as bytes: lines of 16 bytes, the last one maybe
// fewer. What shows them as text writes them in its format (DumpText).
class DumpLines {
public:
    virtual ~DumpLines() = default;
    // `count` (1 to 16) bytes at `address`.
    virtual void line(std::int64_t address, const std::uint8_t* bytes, int count) = 0;
    // `lines` (1 or more) whole lines of zeros from `address` on: a hole of a
    // sparse file, never read. Unless told otherwise, line by line.
    virtual void zeroLines(std::int64_t address, std::int64_t lines);
    // Makes the lines given so far visible: while the dump runs, each time it
    // reports its progress, and at its end, a failed one's too.
    virtual void show() {}
};

// Lines of its own that follow a dump line in the log: the other file's,
// during a comparison.
class LineFollower {
public:
    virtual ~LineFollower() = default;
    // The line of `count` bytes at `address` was just kept in `sink`, in
    // `format` with `digits`-digit addresses: what follows it is kept there too.
    virtual void follow(std::int64_t address, const std::uint8_t* bytes, int count, DumpFormat format, int digits,
                        LineSink& sink) = 0;
};

// A dump's lines as the log writes them, in `format` with `digits`-digit
// addresses, into `sink`; each followed by what `follower` adds, if any.
class DumpText final : public DumpLines {
public:
    DumpText(LineSink& sink, DumpFormat format, int digits, LineFollower* follower = nullptr);
    void line(std::int64_t address, const std::uint8_t* bytes, int count) override;
    void show() override;

private:
    LineSink& sink_;
    LineWriter writer_;
    DumpFormat format_;
    int digits_;
    LineFollower* follower_;
};

// Whether a dump reads the holes of a sparse file or gives them as lines of
// zeros without reading them.
enum class Holes { Read, Skip };

// A dump reads the file in blocks of this size and cuts its lines out of
// them: big enough that reading costs little beside building the lines.
inline constexpr std::int64_t DumpReadBlockSize = 64 * 1024;

// Lines are many and cheap to build, while asking whether a report is due
// reads the clock: the dump asks after its first line, then every this many.
inline constexpr int DumpLinesPerReportCheck = 16;

// The one dump engine: the `count` bytes of `file` from `from` on, read in
// big blocks at their own positions (the file's position is left alone) and
// handed to `lines` 16 at a time. Stops at the end of a line when `progress`
// says so, and returns the bytes handed out. When a read fails, the lines
// before it stay, shown, and the file's error is thrown.
//
// `Lines` is DumpLines or one of its final kinds, `Watch` Progress or one of
// its final kinds: a command that knows both gets the engine compiled for
// them, its line calls inlined.
template <class Lines, class Watch>
std::int64_t DumpRange(rtl::FileReader& file, std::int64_t from, std::int64_t count, Lines& lines, Watch& progress,
                       Holes holes = Holes::Read)
{
    const std::int64_t end = from + count;
    std::vector<std::uint8_t> block(std::size_t(std::clamp<std::int64_t>(count, 0, DumpReadBlockSize)));
    std::int64_t at = from;
    int linesToReportCheck = 1;
    try {
        while (at < end) {
            std::int64_t blockEnd = std::min(end, at + DumpReadBlockSize);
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
                    linesToReportCheck = DumpLinesPerReportCheck;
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


// The dump from the internal file pointer on: `count` bytes of the open file
// (raised to whole units of `format`, DumpedByteCount) as the log's lines, to
// `out`. The pointer moves past the bytes dumped, line by line, so that after
// a failed read the next dump reads from where the lines stopped. Each line
// is followed by what `follower` adds, if any.
void Dump(OpenFile& file, Progress& progress, DumpFormat format, std::int64_t count, LineSink& out,
          LineFollower* follower = nullptr);

// How many bytes a dump of `count` bytes from `from` shows in `format`, in a
// file of `size` bytes: the count raised to whole units, but never past the
// end beyond the bytes asked for, so that the last line may end with a lone
// byte.
std::int64_t DumpedByteCount(DumpFormat format, std::int64_t from, std::int64_t count, std::int64_t size);

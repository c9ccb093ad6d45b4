#pragma once

#include "core/dump/DumpFormat.h"

#include <cstdint>

class LineSink;
class OpenFile;
class Progress;
namespace rtl {
class FileReader;
}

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

// A dump's lines as the log writes them, in `format` with `digits`-digit
// addresses, into `sink`.
class DumpText final : public DumpLines {
public:
    DumpText(LineSink& sink, DumpFormat format, int digits);
    void line(std::int64_t address, const std::uint8_t* bytes, int count) override;
    void show() override;

private:
    LineSink& sink_;
    LineWriter writer_;
    int digits_;
};

// Whether a dump reads the holes of a sparse file or gives them as lines of
// zeros without reading them.
enum class Holes { Read, Skip };

// The one dump engine: the `count` bytes of `file` from `from` on, read in
// big blocks at their own positions (the file's position is left alone) and
// handed to `lines` 16 at a time. Stops at the end of a line when `progress`
// says so, and returns the bytes handed out. When a read fails, the lines
// before it stay, shown, and the file's error is thrown.
std::int64_t DumpRange(rtl::FileReader& file, std::int64_t from, std::int64_t count, DumpLines& lines,
                       Progress& progress, Holes holes = Holes::Read);

// The dump from the internal file pointer on: `count` bytes of the open file
// (raised to whole units of `format`, DumpedByteCount) as the log's lines, to
// `out`. The pointer moves past the bytes dumped, line by line, so that after
// a failed read the next dump reads from where the lines stopped.
void Dump(OpenFile& file, Progress& progress, DumpFormat format, std::int64_t count, LineSink& out);

// How many bytes a dump of `count` bytes from `from` shows in `format`, in a
// file of `size` bytes: the count raised to whole units, but never past the
// end beyond the bytes asked for, so that the last line may end with a lone
// byte.
std::int64_t DumpedByteCount(DumpFormat format, std::int64_t from, std::int64_t count, std::int64_t size);

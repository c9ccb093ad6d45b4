#pragma once

#include "app/dump/DumpFormat.h"

#include <cstdint>

class LineSink;
class LongWork;
class OpenFile;

// Dumps `count` bytes of the open file from its pointer on as lines of 16
// bytes in `format`, to `out`, as long work that Esc stops at the end of a
// line. The pointer moves past the bytes dumped. Lines already output stay
// when a read fails; the next dump then reads from the pointer.
void Dump(OpenFile& file, LongWork& work, DumpFormat format, std::int64_t count, LineSink& out);

// How many bytes a dump of `count` bytes from `from` shows in `format`, in a
// file of `size` bytes: the count raised to whole units, but never past the
// end beyond the bytes asked for, so that the last line may end with a lone
// byte. Shared by the window and the command line, so their lines agree.
std::int64_t DumpedByteCount(DumpFormat format, std::int64_t from, std::int64_t count, std::int64_t size);

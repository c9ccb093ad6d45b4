// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/dump/DumpFormat.h"

#include <cstdint>

class LineFollower;
class LineSink;
class LogAndStatus;
class LongWork;
class OpenFile;

// The dump engine from the pointer on, as long work: its status, Esc, the
// progress bar; a failed dump keeps its status, as the lines it did output.
// Each line is followed by what `follower` adds (the other file's lines
// during a comparison), if any.
void DumpAsLongWork(OpenFile& file, LongWork& work, DumpFormat format, std::int64_t count, LineSink& out,
                    LineFollower* follower = nullptr);

// Dump > Next 256 bytes: the next 256 bytes from the pointer (fewer at the
// end, then "** END-OF-FILE **"); a pointer beyond the end is warned about.
void DumpNext256(OpenFile& file, LongWork& work, LogAndStatus& screen, DumpFormat format,
                 LineFollower* follower = nullptr);

// Dump > To EOF: everything from the pointer to the end, or until Esc.
void DumpToEnd(OpenFile& file, LongWork& work, LogAndStatus& screen, DumpFormat format,
               LineFollower* follower = nullptr);

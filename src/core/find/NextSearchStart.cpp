// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/find/NextSearchStart.h"

#include "core/file/OpenFile.h"

void NextSearchStart::searched(const OpenFile& file, std::optional<std::int64_t> match)
{
    if (match || jumps_ != file.jumps()) match_ = match;
    jumps_ = file.jumps();
}

std::int64_t NextSearchStart::from(const OpenFile& file) const
{
    if (jumps_ && *jumps_ != file.jumps()) return file.pointer();
    if (match_) return *match_ + 1;
    return file.pointer() + 1;
}

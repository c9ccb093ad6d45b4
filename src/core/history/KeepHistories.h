// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/file/OpenFile.h"

// Records every write to the files that `file` opens in their histories,
// first; when a history cannot be written, `ask` is asked, with why, whether
// to write without it: the window asks the user, a command without a window
// answers no.
void KeepHistories(OpenFile& file, OpenFile::UnrecordedWriteQuestion ask);

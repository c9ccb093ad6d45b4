// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

class OpenFile;

// Records every write to the files that `file` opens in their histories,
// first; when a history cannot be written, the user is asked (default: no)
// whether to write without it.
void KeepHistoriesAskingUser(OpenFile& file);

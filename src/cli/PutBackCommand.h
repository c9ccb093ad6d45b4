// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "cli/Command.h"

#include <QString>

#include <cstdio>

// What `tolvex --put-back` is asked for, as the command line gives it.
struct PutBackOptions final : CommandOptions {
    // `tolvex --put-back`, without a window: an undo. The newest writes of the
    // file's history still in effect (put-backs, the writes they took back and
    // writes never made passed over) put back, newest first, as Dump >
    // History... puts them back, each one a line on `out` ("00000010  58 59  ->
    // 41 42": the bytes it wrote, then the ones put back), then how many.
    // Returns the exit code: 0 when every write asked for was put back; 1 when
    // the file cannot be opened or written, the run is read-only, the file has
    // no history or nothing left to put back, or it stopped at a write (why, on
    // `err`); 2 when fewer writes than asked for are left to put back, with
    // nothing written.
    int run(std::FILE* out, std::FILE* err) const override;

    QString file;   // absolute
    int count = 1;  // the writes put back
    bool readOnly = false;   // --read-only: the run writes nothing
    bool keepHistory = true; // not with --no-history
};

// The table's row of `tolvex --put-back`: its options and how it reads them.
Command PutBackCommand();

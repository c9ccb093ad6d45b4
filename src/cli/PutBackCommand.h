// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "cli/Command.h"

#include <QString>

#include <cstdio>

// What `tolvex --put-back` is asked for, as the command line gives it.
struct PutBackOptions final : CommandOptions {
    // `tolvex --put-back`, without a window: the newest writes of the file's
    // history put back, newest first, as Dump > History... puts them back, each
    // one a line on `out` ("00000010  58 59  ->  41 42": the bytes it wrote, then
    // the ones put back), then how many. Returns the exit code: 0 when every
    // write asked for was put back (or was never made); 1 when the file cannot be
    // opened or written, the run is read-only, the file has no history, or it
    // stopped at a write (why, on `err`); 2 when the history holds fewer writes
    // than asked for, with nothing written.
    int run(std::FILE* out, std::FILE* err) const override;

    QString file;   // absolute
    int count = 1;  // the newest writes put back
    bool readOnly = false;   // --read-only: the run writes nothing
    bool keepHistory = true; // not with --no-history
};

// The table's row of `tolvex --put-back`: its options and how it reads them.
Command PutBackCommand();

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "cli/Command.h"

#include <QString>

#include <cstdio>

// What `tolvex --dump` is asked for, as the command line gives it. The
// numbers stay as typed digits (the "0x" taken off): how many digits they may
// have depends on the file's size, known only once the file is open.
struct DumpOptions final : CommandOptions {
    // `tolvex --dump`, without a window: the lines the log would show for the
    // range asked, written to `out` as UTF-8, one per line. Returns the exit
    // code: 0 when done (or when `out` is a pipe closed by its reader), 1 when
    // the file cannot be opened or read or `out` cannot be written (one line on
    // `err`, after the lines already written), 2 when the range asks for
    // nothing the file holds (one line on `err`). SIGPIPE is the caller's to
    // ignore, so that a closed pipe shows here as EPIPE.
    int run(std::FILE* out, std::FILE* err) const override;

    QString file;   // absolute
    QString from;   // first byte dumped; empty: from 0
    QString length; // bytes dumped; empty: to the end (or to `to`)
    QString to;     // last byte dumped, inclusive; empty: to the end (or `length`)
    bool words = false;   // the 16-bit format instead of the 8-bit one
    bool squeeze = false; // runs of identical lines as one "*"
};

// The table's row of `tolvex --dump`: its options and how it reads them.
Command DumpCommand();

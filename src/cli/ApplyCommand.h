// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "cli/Command.h"

#include <QString>

#include <cstdio>

// What `tolvex --apply` is asked for, as the command line gives it.
struct ApplyOptions final : CommandOptions {
    // `tolvex --apply`, without a window: the patch (as --compare writes it)
    // read whole and checked first, then written to the file in place, each
    // write recorded in the file's history before it is made, so that
    // --put-back takes them back. Nothing is written unless every line reads,
    // in address order and without overlap, and the file holds every line's
    // old bytes (with `reverse`, its new ones, and gets the old ones back):
    // a patch applies wholly or not at all. Prints one line per write on
    // `out`, as --patch does, then how many. Returns the exit code: 0 when
    // applied; 1 when the file cannot be opened, read or written, the run is
    // read-only, the history cannot be written, or the file does not hold
    // what the patch replaces (each line that does not match, on `err`); 2
    // when the patch cannot be read or does not read (its first bad line,
    // on `err`).
    int run(std::FILE* out, std::FILE* err) const override;

    QString patch; // absolute; empty: standard input ("-")
    QString file;  // absolute
    bool reverse = false;    // --reverse: from the new bytes back to the old
    bool readOnly = false;   // --read-only: the run writes nothing
    bool keepHistory = true; // not with --no-history
};

// The table's row of `tolvex --apply`: its options and how it reads them.
Command ApplyCommand();

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "cli/Command.h"

#include <QString>

#include <cstdio>

// What `tolvex --find` is asked for, as the command line gives it. The text
// and the start stay as typed: the text is read by Find's own rules, and how
// many digits the start may have depends on the file's size, known only once
// the file is open.
struct FindOptions final : CommandOptions {
    // `tolvex --find`, without a window: the address of the first match (or of
    // every match, with `all`) written to `out`, one a line, as the log writes
    // addresses. Returns the exit code: 0 when found, 1 when not (nothing
    // written), 1 when the file cannot be opened or read or `out` cannot be
    // written (one line on `err`, after the addresses already written), 2 when
    // the text is one Find refuses or the start lies past the end (one line on
    // `err`). SIGPIPE is the caller's to ignore, so that a closed pipe shows here
    // as EPIPE and ends the search quietly.
    int run(std::FILE* out, std::FILE* err) const override;

    QString file;             // absolute
    QString text;             // as typed: characters, or hexadecimal pairs with --hex
    bool hexadecimal = false; // --hex
    bool ignoreCase = false;  // --ignore-case: A-Z and a-z only
    QString from;             // where the search starts, "0x" taken off; empty: from 0
    bool all = false;         // every match, not only the first
};

// The table's row of `tolvex --find`: its options and how it reads them.
Command FindCommand();

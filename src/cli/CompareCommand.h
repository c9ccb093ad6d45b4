// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "cli/Command.h"

#include <QString>

#include <cstdio>

// What `tolvex --compare` is asked for, as the command line gives it. The
// numbers stay as typed digits ("0x" taken off): how many digits they may
// have depends on the files' sizes, known only once they are open.
struct CompareOptions final : CommandOptions {
    // `tolvex --compare`, without a window: FILE and OTHER compared byte for
    // byte over the range asked of FILE, clipped to what both hold, and the
    // patch that makes FILE into OTHER written to `out` (PatchWriter.h).
    // Returns the exit code, as cmp's: 0 when they are the same, 1 when they
    // differ in bytes or in size, 2 on trouble (a file that cannot be opened
    // or read, a range that neither holds, an output that fails), with one
    // line on `err`. A reader of `out` that goes away ends it quietly.
    int run(std::FILE* out, std::FILE* err) const override;

    enum class Output {
        Patch,   // notes and lines of bytes
        Summary, // the notes alone
        Quiet,   // nothing: it stops at the first difference
    };

    QString file;      // absolute: the old file
    QString other;     // absolute: the new one
    QString from;      // FILE's first byte compared; empty: 0
    QString length;    // bytes compared; empty: to the end (or `to`)
    QString to;        // FILE's last byte compared, inclusive; empty: to the end (or `length`)
    QString otherFrom; // OTHER's first byte compared; empty: 0
    Output output = Output::Patch;
};

// The table's row of `tolvex --compare`: its options and how it reads them.
Command CompareCommand();

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "cli/Command.h"

#include <QByteArray>
#include <QString>
#include <optional>

#include <cstdio>

// What `tolvex --patch` is asked for, as the command line gives it: the
// bytes already read from their hexadecimal pairs, the address as typed
// digits ("0x" taken off), since how many it may have depends on the file's
// size, known only once the file is open.
struct PatchOptions final : CommandOptions {
    // `tolvex --patch`, without a window: the bytes written at the address, in
    // place, recorded in the file's history first, and one line on `out` saying
    // what was written ("00000010  41 42  ->  58 59"). Returns the exit code: 0
    // when written; 1 when the file cannot be opened or written, the run is
    // read-only, the history cannot be written, or the bytes there are not the
    // ones --expect names (those found go to `err`); 2 when the address is none
    // of the file's or the bytes do not lie wholly inside it. Nothing is written
    // unless it returns 0.
    int run(std::FILE* out, std::FILE* err) const override;

    QString file;    // absolute
    QString address; // where the bytes go
    QByteArray bytes; // 1 to WriteRecord::MaxBytes: one patch is one write of the history
    std::optional<QByteArray> expect; // --expect: the bytes that must stand there, as many
    bool readOnly = false;   // --read-only: the run writes nothing
    bool keepHistory = true; // not with --no-history
};

// The table's row of `tolvex --patch`: its options and how it reads them.
Command PatchCommand();

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "cli/Command.h"
#include "core/checksum/ChecksumAlgorithm.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <vector>

// What `tolvex --checksum` is asked for, as the command line gives it.
struct ChecksumOptions final : CommandOptions {
    // `tolvex --checksum`, without a window: the checksums of each file (or
    // of a range of it), one line each on `out`. A whole file's line is in
    // the form of sha256sum and its peers ("HEX  FILE"), or with several
    // algorithms in their BSD tag form ("SHA256 (FILE) = HEX"); a range's
    // names it ("SHA256 (FILE) from 00000100, 256 bytes = HEX"), which they
    // do not take for a whole file's. Returns the exit code: 0 when every
    // checksum was computed, 1 when a file cannot be opened or read (the
    // others are still computed; why on `err`), 2 when a range asks for what
    // a file does not hold.
    int run(std::FILE* out, std::FILE* err) const override;

    std::vector<ChecksumAlgorithm> algorithms; // in the order asked
    QStringList files;      // absolute
    QStringList typedFiles; // as typed, for the lines
    QString from;   // first byte read; empty: from 0
    QString length; // bytes read; empty: to the end (or to `to`)
    QString to;     // last byte read, inclusive; empty: to the end (or `length`)
};

// A checksum's line for the file named `name`: "HEX  NAME", the tag form
// when `tagged`, and the range's form when `range` (from, count) is given.
// A name with a backslash or a line break in it is escaped as sha256sum
// escapes it, the line then starting with "\".
QString ChecksumLine(ChecksumAlgorithm algorithm, const QString& hex, const QString& name, bool tagged,
                     const std::pair<std::int64_t, std::int64_t>* range, int addressDigits);

// The table's row of `tolvex --checksum`: its options and how it reads them.
Command ChecksumCommand();

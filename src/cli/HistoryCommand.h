// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "cli/Command.h"

#include <QString>

// What `tolvex --history` is asked for.
struct HistoryOptions final : CommandOptions {
    // The history of `file`'s writes, oldest first, on `out`; when it has
    // none or cannot be read, why on `err` and exit code 1.
    int run(std::FILE* out, std::FILE* err) const override;
    QString file; // absolute
};

// The table's row of `tolvex --history`.
Command HistoryCommand();

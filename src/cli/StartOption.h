// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QCommandLineOption>

// --from, which --dump and --find both take: where they start.
inline const QCommandLineOption& StartOption()
{
    static const QCommandLineOption option{QStringLiteral("from"),
                           QStringLiteral("With --dump or --find: the first byte dumped or searched (hexadecimal, "
                                          "as in Go to; 0x taken too). It must lie inside the file; --find may "
                                          "start at its end."),
                           QStringLiteral("ADDR")};
    return option;
}

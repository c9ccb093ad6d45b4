// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QCommandLineOption>

// The options that say which bytes a command reads; each command that takes
// one lists the same option, so that the help names it once.

inline const QCommandLineOption& StartOption()
{
    static const QCommandLineOption option{QStringLiteral("from"),
                           QStringLiteral("With --dump, --find, --checksum or --compare: the first byte "
                                          "read (hexadecimal, as in Go to; 0x taken too), FILE's for --compare. "
                                          "It must lie inside the file; --find may start at its end."),
                           QStringLiteral("ADDR")};
    return option;
}

inline const QCommandLineOption& LengthOption()
{
    static const QCommandLineOption option{QStringLiteral("length"),
                                           QStringLiteral("With --dump, --checksum or --compare: how many bytes to read "
                                                          "(hexadecimal). A range past the end stops at the end."),
                                           QStringLiteral("N")};
    return option;
}

inline const QCommandLineOption& ToOption()
{
    static const QCommandLineOption option{QStringLiteral("to"),
                                           QStringLiteral("With --dump, --checksum or --compare: the last byte read "
                                                          "(hexadecimal), instead of --length."),
                                           QStringLiteral("ADDR")};
    return option;
}

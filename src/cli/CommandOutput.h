// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QString>
#include <cerrno>
#include <cstdio>

// What the commands that run without a window share about their output.

// The reader of standard output went away (EPIPE): the command ends quietly.
struct OutputClosed {};
// Standard output refused what was written for another reason.
struct OutputFailed {
    int error;
};

// Throws what a failed write to `out` means; call it right after the failure.
[[noreturn]] inline void ThrowOutputError()
{
    if (errno == EPIPE) throw OutputClosed{};
    throw OutputFailed{errno};
}

// One line on standard error, in the program's name.
inline void PrintError(std::FILE* err, const QString& text)
{
    std::fputs(QStringLiteral("tolvex: %1\n").arg(text).toLocal8Bit().constData(), err);
}

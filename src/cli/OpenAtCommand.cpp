// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "cli/OpenAtCommand.h"

#include "cli/CommandLine.h"
#include "cli/OptionValues.h"

#include <QCommandLineParser>

namespace {

const QCommandLineOption AtOption{QStringLiteral("at"),
                                  QStringLiteral("Opens FILE in the window with the file pointer at ADDR "
                                                 "(hexadecimal), as Go to does."),
                                  QStringLiteral("ADDR")};

std::optional<QString> readAt(const CommandInput& input, CommandLine& line)
{
    if (input.file.isEmpty()) return QStringLiteral("--at needs the FILE to open.");
    return ReadHexValue(input.parser, AtOption, line.at);
}

} // namespace

Command OpenAtCommand()
{
    return {AtOption, {}, QString(), 0, QString(), readAt};
}

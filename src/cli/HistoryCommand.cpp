// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// `tolvex --history`: the history of a file's writes, with no window.
#include "cli/HistoryCommand.h"

#include "cli/CommandLine.h"
#include "core/history/HistoryReport.h"

int HistoryOptions::run(std::FILE* out, std::FILE* err) const
{
    const HistoryReport report = HistoryOf(file);
    std::fputs(report.standardOutput.toLocal8Bit().constData(), out);
    std::fputs(report.standardError.toLocal8Bit().constData(), err);
    return report.exitCode;
}

namespace {

std::optional<QString> readHistory(const CommandInput& input, CommandLine& line)
{
    if (input.file.isEmpty()) return QStringLiteral("--history needs the FILE whose history it prints.");
    auto history = std::make_shared<HistoryOptions>();
    history->file = input.file;
    line.command = std::move(history);
    return std::nullopt;
}

} // namespace

Command HistoryCommand()
{
    return {QCommandLineOption{QStringLiteral("history"),
                               QStringLiteral("Prints the history of FILE's writes, oldest first, and exits.")},
            {},
            QStringLiteral("--history FILE"),
            0,
            QString(),
            readHistory};
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// `tolvex --put-back`: the newest writes of a file's history put back, with no window.
#include "cli/PutBackCommand.h"

#include "cli/CommandOutput.h"
#include "rtl/TextConv.h"
#include "cli/OptionValues.h"
#include "cli/CommandLine.h"
#include "cli/CommandFile.h"
#include "core/Texts.h"
#include "core/file/OpenFile.h"
#include "core/history/EntryStates.h"
#include "core/history/HistoryFile.h"
#include "core/history/PutBack.h"
#include "rtl/Errors.h"

#include <QCommandLineParser>

// Undoes recorded writes of one file from the command line, without a window. PutBackCommand
// describes the option, and its reader readPutBack turns the parsed line into a PutBackOptions,
// which run then carries out. Here run opens the file, reads its history, has UndoPlan choose the
// entries and calls PutBack last, so a refusal before that call leaves the bytes as they were. The
// plan and the result both hold indices into the one list of entries read at the start, which must
// therefore stay unchanged until the lines are printed.
int PutBackOptions::run(std::FILE* out, std::FILE* err) const
{
    const PutBackOptions& options = *this;
    OpenFile file;
    if (!OpenForWriting(file, options.file, options.readOnly, options.keepHistory, err)) return 1;
    if (const auto refused = file.refusesWrites()) {
        PrintError(err, refused->text);
        return 1;
    }
    try {
        const std::vector<HistoryEntry> entries = HistoryFile::Of(file.name(), file.bytes()).entries();
        if (entries.empty()) {
            PrintError(err, QStringLiteral("\"%1\" has no history: nothing was put back.").arg(options.file));
            return 1;
        }
        // EntryStates judges the entries against the file, and UndoPlan picks from those states.
        // The plan can come back shorter than the count, which the two tests below rely on.
        const std::vector<std::size_t> plan =
            UndoPlan(entries, EntryStates(file, entries), std::size_t(options.count));
        // Tested before the size, since an empty plan is also shorter than any count: with nothing
        // left, --count 3 ends in 1 here and not in 2 below.
        if (plan.empty()) {
            PrintError(err, QStringLiteral("\"%1\" has nothing to put back: every write of its history was put back "
                                           "or never made.").arg(options.file));
            return 1;
        }
        // All or nothing: with a count of 5 and a plan of 3, run leaves before PutBack rather than
        // undoing the three.
        if (plan.size() < std::size_t(options.count)) {
            PrintError(err, QStringLiteral("The history of \"%1\" holds %2, not %3, that can be put back: nothing was put back.")
                                .arg(options.file, CountText(qint64(plan.size()), QStringLiteral("write"), QStringLiteral("writes")))
                                .arg(options.count));
            return 2;
        }
        // PutBack may stop partway, so what follows reports from the result and not from the plan.
        const PutBackResult result = PutBack(file, entries, plan);
        QString lines;
        for (const std::size_t i : result.entries) {
            const HistoryEntry& entry = entries[i];
            lines += QStringLiteral("%1  %2  ->  %3\n")
                         .arg(file.addressText(entry.address), BytesText(entry.after), BytesText(entry.before));
        }
        lines += result.putBack == 1 ? QStringLiteral("Put back 1 write\n")
                                     : QStringLiteral("Put back %1 writes\n").arg(result.putBack);
        std::fputs(lines.toLatin1().constData(), out);
        std::fflush(out);
        // Comes after the lines are written and flushed, so that the writes already put back are
        // listed even when a later one stopped the run.
        if (result.stop) {
            PrintError(err, *result.stop);
            return 1;
        }
    } catch (const rtl::IoError& error) {
        PrintError(err, error.message());
        return 1;
    }
    return 0;
}

namespace {

const QCommandLineOption CountOption{QStringLiteral("count"),
                                     QStringLiteral("With --put-back: how many of the newest writes to put back "
                                                    "(hexadecimal), newest first."),
                                     QStringLiteral("N")};

// Returns the text of a refusal, or nothing on success. The command is handed to the line only at
// the end, so a refused line gets no half-filled options.
std::optional<QString> readPutBack(const CommandInput& input, CommandLine& line)
{
    const QCommandLineParser& parser = input.parser;
    if (input.file.isEmpty()) return QStringLiteral("--put-back needs the FILE whose writes it puts back.");
    auto putBack = std::make_shared<PutBackOptions>();
    putBack->file = input.file;
    if (parser.isSet(CountOption)) {
        QString digits;
        if (auto refused = ReadHexValue(parser, CountOption, digits)) return refused;
        const auto count = rtl::HexToUInt64(digits);
        // The digits are hexadecimal, so --count 10 means sixteen writes. Zero is refused, and the
        // upper bound is the largest 32-bit int, which keeps the cast below from overflowing.
        if (*count == 0 || *count > 0x7FFFFFFF)
            return QStringLiteral("--count %1 is no number of writes.").arg(parser.value(CountOption));
        putBack->count = int(*count);
    }
    putBack->readOnly = input.readOnly;
    putBack->keepHistory = !input.noHistory;
    line.command = std::move(putBack);
    return std::nullopt;
}

} // namespace

Command PutBackCommand()
{
    return {QCommandLineOption{QStringLiteral("put-back"),
                               QStringLiteral("Puts back the newest write of FILE's history still in effect (an "
                                              "undo), prints what it put back, and exits.")},
            {CountOption},
            QStringLiteral("[--no-history] --put-back [--count N] FILE"),
            0,
            QString(),
            readPutBack};
}

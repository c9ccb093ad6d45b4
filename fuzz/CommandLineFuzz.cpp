// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// The command line: arguments (separated by 00 bytes) through the parser that
// main acts on, checked against what each action must print and return, and,
// for arguments that are no options, against the file it must name.

#include "FuzzSupport.h"
#include "core/file/WriteRecorder.h"
#include "cli/CommandLine.h"
#include "cli/DumpCommand.h"
#include "cli/FindCommand.h"
#include "cli/HistoryCommand.h"
#include "cli/PatchCommand.h"
#include "cli/PutBackCommand.h"
#include "rtl/TextConv.h"

#include <QRegularExpression>

namespace {

const QString Folder = QStringLiteral("/home/user/work");
const QString Usage = QStringLiteral("Usage: tolvex [options] [FILE]");
const QString TryHelp = QStringLiteral("Try 'tolvex --help' for more information.");

// The absolute name written from the rule: joined to the folder when
// relative, doubled "/" made one, every "/./" made "/", a final "/." made "/".
QString expectedAbsolute(const QString& name)
{
    QString path = name.startsWith(u'/') ? name : Folder + u'/' + name;
    static const QRegularExpression slashes(QStringLiteral("/{2,}"));
    path.replace(slashes, QStringLiteral("/"));
    QString before;
    do {
        before = path;
        path.replace(QStringLiteral("/./"), QStringLiteral("/"));
    } while (path != before);
    if (path.endsWith(QStringLiteral("/."))) path.chop(1);
    return path;
}

void checkTexts(const CommandLine& line, const QString& what)
{
    using Action = CommandLine::Action;
    switch (line.action) {
    case Action::Run:
        FUZZ_CHECK(line.exitCode == 0 && line.standardOutput.isEmpty() && line.standardError.isEmpty(), what);
        if (!line.file.isEmpty()) {
            FUZZ_CHECK(line.file.startsWith(u'/'), what + QStringLiteral(" -> ") + line.file);
            // Already absolute and clean: made absolute again, it stays.
            FUZZ_CHECK(AbsoluteFileName(line.file, QStringLiteral("/elsewhere")) == line.file,
                       what + QStringLiteral(" -> ") + line.file);
        }
        // --at: hexadecimal digits, and only with a file to open.
        FUZZ_CHECK(line.at.isEmpty() || (!line.file.isEmpty() && rtl::HexToUInt64(line.at)), what);
        break;
    case Action::RunCommand:
        FUZZ_CHECK(line.exitCode == 0 && line.file.startsWith(u'/') && line.standardOutput.isEmpty()
                       && line.standardError.isEmpty() && line.command,
                   what);
        if (const auto* dump = line.commandAs<DumpOptions>()) {
            // The file to dump, absolute; both ends of a range never given at once.
            FUZZ_CHECK(dump->file.startsWith(u'/') && (dump->length.isEmpty() || dump->to.isEmpty()), what);
        } else if (const auto* patch = line.commandAs<PatchOptions>()) {
            // Bytes that one write of the history holds, and as many expected.
            FUZZ_CHECK(patch->file.startsWith(u'/') && patch->file == line.file && !patch->bytes.isEmpty()
                           && patch->bytes.size() <= WriteRecord::MaxBytes && rtl::HexToUInt64(patch->address)
                           && (!patch->expect || patch->expect->size() == patch->bytes.size()),
                       what);
        } else if (const auto* putBack = line.commandAs<PutBackOptions>()) {
            FUZZ_CHECK(putBack->file.startsWith(u'/') && putBack->count >= 1, what);
        } else {
            FUZZ_CHECK(line.commandAs<FindOptions>() || line.commandAs<HistoryOptions>(), what);
        }
        break;
    case Action::ShowHelp:
    case Action::ShowVersion:
        FUZZ_CHECK(line.exitCode == 0 && line.file.isEmpty() && line.standardError.isEmpty(), what);
        FUZZ_CHECK(!line.standardOutput.isEmpty() && line.standardOutput.endsWith(u'\n'), what);
        if (line.action == Action::ShowHelp) FUZZ_CHECK(line.standardOutput.startsWith(Usage + u'\n'), what);
        break;
    case Action::Refuse: {
        FUZZ_CHECK(line.exitCode == 2 && line.file.isEmpty() && line.standardOutput.isEmpty(), what);
        // One line saying why, then where to read more.
        const QStringList lines = line.standardError.split(u'\n');
        FUZZ_CHECK(lines.size() == 3 && lines[0].startsWith(QStringLiteral("tolvex: ")) && lines[1] == TryHelp
                       && lines[2].isEmpty(),
                   what + QStringLiteral(" -> ") + line.standardError);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    QStringList arguments;
    while (input.left() > 0 && arguments.size() < 8) arguments << input.textField();
    const QString what = QStringLiteral("[") + arguments.join(QStringLiteral("|")) + u']';
    const CommandLine line = ParseCommandLine(QStringList{QStringLiteral("tolvex")} + arguments, Folder);
    checkTexts(line, what);

    // No argument that could be an option: the count alone decides.
    for (const QString& argument : arguments)
        if (argument.startsWith(u'-')) return 0;
    using Action = CommandLine::Action;
    if (arguments.isEmpty()) {
        FUZZ_CHECK(line.action == Action::Run && line.file.isEmpty(), what);
    } else if (arguments.size() > 1 || arguments[0].isEmpty()) {
        FUZZ_CHECK(line.action == Action::Refuse, what);
    } else {
        FUZZ_CHECK(line.action == Action::Run && line.file == expectedAbsolute(arguments[0]),
                   what + QStringLiteral(" -> ") + line.file + QStringLiteral(", expected ") +
                       expectedAbsolute(arguments[0]));
    }
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// `tolvex --find`: Find's search from the command line, with no window.
#include "cli/FindCommand.h"

#include "cli/CommandFile.h"
#include "cli/CommandOutput.h"
#include "cli/RangeOptions.h"
#include "cli/OptionValues.h"
#include "cli/CommandLine.h"

#include "core/file/OpenFile.h"
#include "core/find/SearchRefusal.h"
#include "rtl/ByteSearch.h"
#include "rtl/Errors.h"
#include "rtl/SearchText.h"
#include "rtl/TextConv.h"
#include "rtl/UntypedFile.h"

#include <QCommandLineParser>
#include <cerrno>
#include <cstring>

namespace {

// One address a line, as the log writes "** Found at": a line goes out at
// once, so that a script reading the pipe sees each match as it is found.
void putAddress(std::FILE* out, const QString& address)
{
    const QByteArray line = address.toLatin1() + '\n';
    if (std::fwrite(line.constData(), 1, std::size_t(line.size()), out) == std::size_t(line.size()) &&
        std::fflush(out) == 0)
        return;
    ThrowOutputError();
}

} // namespace

int FindOptions::run(std::FILE* out, std::FILE* err) const
{
    const FindOptions& options = *this;
    // The text first: a text Find refuses is refused whatever the file.
    const rtl::SearchText read = rtl::ReadSearchText(options.text, options.hexadecimal);
    if (const QString why = SearchRefusal(read, options.text); !why.isEmpty()) {
        PrintError(err, why);
        return 2;
    }

    rtl::UntypedFile file;
    if (!OpenForReading(file, options.file, err)) return 1;
    const std::int64_t size = file.size();
    // The pointer may rest at the end, as after To EOF: a search from there finds nothing.
    const auto start = StartAddress(options.from, options.file, size, true, err);
    if (!start) return 2;
    const std::int64_t from = *start;

    // As the window's Find: case matters to hexadecimal bytes never.
    const rtl::ByteSearcher searcher(read.bytes, options.ignoreCase && !options.hexadecimal);
    bool found = false;
    try {
        try {
            // Each next search starts at the byte after a match, as Find next
            // does, so overlapping matches are found too.
            for (std::int64_t start = from;;) {
                const rtl::FileSearchResult result =
                    rtl::SearchFile(file, start, size, searcher, [](std::int64_t) { return true; });
                if (result.outcome != rtl::FileSearchResult::Outcome::Found) break;
                found = true;
                putAddress(out, AddressText(result.position, size));
                if (!options.all) break;
                start = result.position + 1;
            }
        } catch (const rtl::IoError& error) {
            PrintError(err, error.message()); // after the addresses already written
            return 1;
        }
    } catch (const OutputClosed&) {
        return 0;
    } catch (const OutputFailed& failure) {
        PrintError(err, QStringLiteral("the addresses cannot be written: %1.")
                            .arg(QString::fromLocal8Bit(std::strerror(failure.error))));
        return 1;
    }
    return found ? 0 : 1;
}

namespace {

const QCommandLineOption HexOption{QStringLiteral("hex"),
                                   QStringLiteral("With --find: TEXT is hexadecimal pairs, blanks allowed.")};
const QCommandLineOption IgnoreCaseOption{QStringLiteral("ignore-case"),
                                          QStringLiteral("With --find: the letters A-Z and a-z match either case.")};
const QCommandLineOption AllOption{QStringLiteral("all"),
                                   QStringLiteral("With --find: every match, overlapping ones too, one a line.")};

std::optional<QString> readFind(const CommandInput& input, CommandLine& line)
{
    const QCommandLineParser& parser = input.parser;
    auto find = std::make_shared<FindOptions>();
    if (parser.isSet(StartOption()))
        if (auto refused = ReadHexValue(parser, StartOption(), find->from)) return refused;
    if (parser.isSet(HexOption) && parser.isSet(IgnoreCaseOption))
        return QStringLiteral("--ignore-case goes with characters, not with --hex.");
    find->file = input.file;
    find->text = input.leading[0];
    find->hexadecimal = parser.isSet(HexOption);
    find->ignoreCase = parser.isSet(IgnoreCaseOption);
    find->all = parser.isSet(AllOption);
    line.command = std::move(find);
    return std::nullopt;
}

} // namespace

Command FindCommand()
{
    return {QCommandLineOption{QStringLiteral("find"),
                               QStringLiteral("Prints the address where TEXT, the argument before FILE, first "
                                              "matches in FILE, as Find finds it, and exits: 0 when found, 1 when "
                                              "not. A TEXT that begins with \"-\" follows \"--\".")},
            {HexOption, IgnoreCaseOption, StartOption(), AllOption},
            QStringLiteral("--find [--hex | --ignore-case] [--from ADDR] [--all] TEXT FILE"),
            1,
            QStringLiteral("--find needs the TEXT to look for and the FILE to look in."),
            readFind};
}

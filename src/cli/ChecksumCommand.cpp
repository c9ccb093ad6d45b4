// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// `tolvex --checksum`: CRC-32, MD5 and the SHA family of files or ranges, with no window.
#include "cli/ChecksumCommand.h"

#include "cli/CommandFile.h"
#include "cli/CommandLine.h"
#include "cli/CommandOutput.h"
#include "cli/OptionValues.h"
#include "cli/RangeOptions.h"
#include "core/Texts.h"
#include "core/checksum/Checksums.h"
#include "core/file/Address.h"
#include "core/work/Progress.h"
#include "rtl/Errors.h"
#include "rtl/TextConv.h"
#include "rtl/UntypedFile.h"

#include <QCommandLineParser>

#include <algorithm>
#include <cerrno>
#include <cstring>

// Computes digests of files and prints them as text lines. The row that ChecksumCommand returns
// carries readChecksum, which checks the options and leaves a filled ChecksumOptions in the
// CommandLine. Its run then opens, measures and hashes one file at a time, and ChecksumLine
// formats each digest. The range stays as typed digits until run, because it can only be checked
// against the size of an opened file. A file that fails raises the exit code and the loop moves
// on; only failing output ends it early.
QString ChecksumLine(ChecksumAlgorithm algorithm, const QString& hex, const QString& name, bool tagged,
                     const std::pair<std::int64_t, std::int64_t>* range, int addressDigits)
{
    // As sha256sum writes such a name, so that its -c reads it back.
    QString shown = name;
    const bool escaped = shown.contains(u'\\') || shown.contains(u'\n') || shown.contains(u'\r');
    // Backslashes are doubled before line breaks are replaced. In the other order the backslash of
    // a new "\n" would be doubled too, and the name would read back wrongly.
    if (escaped)
        shown.replace(u'\\', QStringLiteral("\\\\")).replace(u'\n', QStringLiteral("\\n")).replace(u'\r', QStringLiteral("\\r"));
    const QString lead = escaped ? QStringLiteral("\\") : QString();
    // The range form wins over `tagged`, so a range names its algorithm even when only one was
    // asked for.
    if (range)
        return lead + QStringLiteral("%1 (%2) from %3, %4 = %5")
                          .arg(ChecksumTag(algorithm), shown,
                               rtl::IntToHex(std::uint64_t(range->first), addressDigits),
                               CountText(range->second, QStringLiteral("byte"), QStringLiteral("bytes")), hex);
    if (tagged) return lead + QStringLiteral("%1 (%2) = %3").arg(ChecksumTag(algorithm), shown, hex);
    // One arg() call with both texts fills the places in a single pass, so a "%1" inside a file
    // name stays as it is.
    return lead + QStringLiteral("%1  %2").arg(hex, shown);
}

int ChecksumOptions::run(std::FILE* out, std::FILE* err) const
{
    const bool ranged = !from.isEmpty() || !length.isEmpty() || !to.isEmpty();
    int exitCode = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        rtl::UntypedFile file;
        if (!OpenForReading(file, files[i], err)) {
            // max keeps a 2 left by an earlier file.
            exitCode = std::max(exitCode, 1);
            continue;
        }
        const std::int64_t size = file.size();
        // Resolved anew for each file: the same --from can lie inside one file and past the end of
        // the next.
        const auto range = ReadRange(from, length, to, files[i], size, err);
        if (!range) {
            exitCode = 2;
            continue;
        }
        std::optional<std::vector<ChecksumResult>> results;
        try {
            NoProgress unwatched;
            results = ComputeChecksums(file, range->from, range->end - range->from, algorithms, unwatched);
        } catch (const rtl::IoError& error) {
            PrintError(err, error.message());
            exitCode = std::max(exitCode, 1);
            continue;
        }
        // A range is named unless it is the whole file.
        const std::pair<std::int64_t, std::int64_t> span{range->from, range->end - range->from};
        // Options that happen to cover everything, such as --from 0 with a length beyond the end,
        // still give the whole-file form.
        const bool whole = !ranged || (range->from == 0 && range->end == size);
        // One file's lines are gathered and written together, after all its digests succeeded.
        QString lines;
        for (const ChecksumResult& result : *results)
            lines += ChecksumLine(result.algorithm, result.hex, typedFiles.value(i, files[i]), algorithms.size() > 1,
                                  whole ? nullptr : &span, AddressDigits(size))
                     + u'\n';
        const QByteArray bytes = lines.toLocal8Bit();
        // The flush brings out errors that buffering would hide until later, while errno still
        // tells why.
        if (std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), out) != std::size_t(bytes.size())
            || std::fflush(out) != 0) {
            if (errno == EPIPE) return exitCode; // the reader went away
            PrintError(err, QStringLiteral("the checksums cannot be written: %1.")
                                .arg(QString::fromLocal8Bit(std::strerror(errno))));
            return 1;
        }
    }
    return exitCode;
}

namespace {

const QCommandLineOption ChecksumOption{QStringLiteral("checksum"),
                                        QStringLiteral("Prints the checksums ALG (crc32, md5, sha1, sha256, sha512; "
                                                       "several with commas) of each FILE, or of the range given, as "
                                                       "sha256sum and its peers print them, and exits."),
                                        QStringLiteral("ALG")};

std::optional<QString> readChecksum(const CommandInput& input, CommandLine& line)
{
    const QCommandLineParser& parser = input.parser;
    auto checksum = std::make_shared<ChecksumOptions>();
    const QStringList values = parser.values(ChecksumOption);
    // values() returns one entry per occurrence, so a repeated option shows up here. There is at
    // least one, since parse calls this only when --checksum is set.
    if (values.size() > 1) return QStringLiteral("--checksum is given more than once.");
    QString refused;
    const auto algorithms = ReadChecksumAlgorithms(values.first(), refused);
    if (!algorithms)
        return QStringLiteral("--checksum \"%1\" names no checksum: give crc32, md5, sha1, sha256 or sha512, "
                              "or several with commas between them.")
            .arg(refused);
    checksum->algorithms = *algorithms;
    if (parser.isSet(StartOption()))
        if (auto why = ReadHexValue(parser, StartOption(), checksum->from)) return why;
    if (auto why = ReadRangeValues(parser, checksum->length, checksum->to)) return why;
    // Checked here because parse looks at missingArguments only for commands with leading
    // arguments, and this one has none.
    if (input.files.isEmpty()) return QStringLiteral("--checksum needs the FILE whose checksum it prints.");
    checksum->files = input.files;
    checksum->typedFiles = input.typedFiles;
    // A set command is what makes parse choose RunCommand.
    line.command = std::move(checksum);
    return std::nullopt;
}

} // namespace

Command ChecksumCommand()
{
    Command command{ChecksumOption,
                    {StartOption(), LengthOption(), ToOption()},
                    QStringLiteral("--checksum ALG[,ALG...] [--from ADDR] [--length N | --to ADDR]\n         FILE..."),
                    0,
                    QString(),
                    readChecksum};
    // Without this, parse refuses a second file name.
    command.manyFiles = true;
    return command;
}

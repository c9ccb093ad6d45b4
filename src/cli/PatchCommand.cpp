// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// `tolvex --patch`: bytes written in place from the command line, with no window.
#include "cli/PatchCommand.h"

#include "cli/CommandOutput.h"
#include "rtl/TextConv.h"
#include "cli/OptionValues.h"
#include "cli/CommandLine.h"
#include "cli/CommandFile.h"
#include "core/Texts.h"
#include "core/file/OpenFile.h"
#include "core/history/HistoryEntry.h"
#include "rtl/Errors.h"

#include <QCommandLineParser>

// Opens the file for writing, turns the typed digits into an address, has the range checked, reads
// the bytes that stand there, compares them with --expect, and only then writes and prints the
// line. Each check comes before writeAt, so a refusal leaves the file's bytes as they were.
// readPatch fills these options from the command line, and PatchCommand ties it to the option in
// the table.
int PatchOptions::run(std::FILE* out, std::FILE* err) const
{
    const PatchOptions& options = *this;
    OpenFile file;
    if (!OpenForWriting(file, options.file, options.readOnly, options.keepHistory, err)) return 1;

    // Past the end it is an address still: the range check below says so.
    const CheckedAddress address = CheckAddress(options.address, file.size(), EndIncluded::Yes);
    if (address.verdict == CheckedAddress::Verdict::NotAnAddress) {
        PrintError(err, QStringLiteral("%1 is not an address of \"%2\" (%3 bytes): nothing was written.")
                            .arg(options.address, options.file)
                            .arg(file.size()));
        return 2;
    }
    // The cast loses nothing: ReadBytesValue has already held the bytes to between 1 and
    // WriteRecord::MaxBytes.
    const auto count = std::int32_t(options.bytes.size());
    // Refused before the bytes there are read for --expect: a range outside
    // the file is a command line refused, a read-only run a write not done.
    const auto exitCodeOf = [](const WriteRefused& refused) {
        return refused.reason == WriteRefused::Reason::OutsideTheFile ? 2 : 1;
    };
    if (const auto refused = file.refusesWrite(address.address, count)) {
        PrintError(err, refused->text);
        return exitCodeOf(*refused);
    }
    try {
        // Read before the write because these bytes serve twice: for the --expect comparison and
        // as the left side of the printed line. After writeAt the file no longer holds them.
        QByteArray found(count, '\0');
        file.bytes().readAt(address.address, found.data(), count);
        // Without --expect the optional is unset and the comparison is skipped. With it, readPatch
        // has made sure both sides have the same length, so a difference here is one of content.
        if (options.expect && found != *options.expect) {
            PrintError(err, QStringLiteral("The bytes at %1 are %2, not the %3 expected: nothing was written.")
                                .arg(file.addressText(address.address), BytesText(found), BytesText(*options.expect)));
            return 1;
        }
        // writeAt can still refuse what refusesWrite let through, so its answer is checked too.
        // When the refusal carries no text, the exit code alone reports it.
        if (const auto refused = file.writeAt(address.address, options.bytes.constData(), count, QStringLiteral("Patch"))) {
            if (!refused->text.isEmpty()) PrintError(err, refused->text);
            return exitCodeOf(*refused);
        }
        const QString line =
            QStringLiteral("%1  %2  ->  %3\n").arg(file.addressText(address.address), BytesText(found), BytesText(options.bytes));
        // Written is written: a reader gone away changes nothing of it.
        std::fputs(line.toLatin1().constData(), out);
        std::fflush(out);
    } catch (const rtl::IoError& error) {
        // An IoError from the reading or the writing ends here with 1, the same code as a write
        // refused for a reason other than its range.
        PrintError(err, error.message());
        return 1;
    }
    return 0;
}

namespace {

const QCommandLineOption ExpectOption{QStringLiteral("expect"),
                                      QStringLiteral("With --patch: writes nothing, and exits 1, unless the bytes at "
                                                     "ADDR are these (hexadecimal pairs, as many as BYTES)."),
                                      QStringLiteral("BYTES")};

std::optional<QString> readPatch(const CommandInput& input, CommandLine& line)
{
    const QCommandLineParser& parser = input.parser;
    auto patch = std::make_shared<PatchOptions>();
    patch->file = input.file;
    // ADDR and BYTES are taken by position, so both must be present before this runs; the 2 in
    // PatchCommand's row is that number.
    const QString& address = input.leading[0];
    patch->address = HexDigits(address);
    // The same test as in ReadHexValue, repeated because ADDR is a plain argument with no option
    // to look up. The empty check catches a bare "0x".
    if (patch->address.isEmpty() || !rtl::HexToUInt64(patch->address))
        return QStringLiteral("--patch address \"%1\" is not a hexadecimal number.").arg(address);
    if (auto refused = ReadBytesValue(QStringLiteral("--patch BYTES"), input.leading[1], patch->bytes)) return refused;
    if (parser.isSet(ExpectOption)) {
        const QStringList values = parser.values(ExpectOption);
        if (values.size() > 1) return QStringLiteral("--expect is given more than once.");
        QByteArray expected;
        if (auto refused = ReadBytesValue(QStringLiteral("--expect"), values.first(), expected)) return refused;
        // The bytes it would replace: as many as it writes.
        if (expected.size() != patch->bytes.size())
            return QStringLiteral("--expect names %1 and BYTES %2: they must be as many.")
                .arg(CountText(expected.size(), QStringLiteral("byte"), QStringLiteral("bytes")))
                .arg(patch->bytes.size());
        patch->expect = expected;
    }
    patch->readOnly = input.readOnly;
    patch->keepHistory = !input.noHistory;
    // Handed over only after the last check, so a refused command line leaves line.command as it
    // was.
    line.command = std::move(patch);
    return std::nullopt;
}

} // namespace

Command PatchCommand()
{
    // The values go in by position. The 2 must change together with the leading arguments
    // readPatch indexes and with the usage text.
    return {QCommandLineOption{QStringLiteral("patch"),
                               QStringLiteral("Writes BYTES (hexadecimal pairs, blanks allowed, up to 1024 bytes) "
                                              "at ADDR in FILE, in place, recorded in its history first, prints "
                                              "what it replaced, and exits. The arguments are ADDR BYTES FILE.")},
            {ExpectOption},
            QStringLiteral("[--no-history] --patch [--expect BYTES] ADDR BYTES FILE"),
            2,
            QStringLiteral("--patch needs the ADDR to write at, the BYTES to write there and the FILE to write them in."),
            readPatch};
}

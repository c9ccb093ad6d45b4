// `tolvex --patch`: bytes written in place from the command line, with no window.
#include "cli/PatchCommand.h"

#include "cli/CommandOutput.h"
#include "cli/CommandFile.h"
#include "core/file/OpenFile.h"
#include "core/history/HistoryEntry.h"
#include "rtl/Errors.h"

int RunPatch(const PatchOptions& options, std::FILE* out, std::FILE* err)
{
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
        QByteArray found(count, '\0');
        file.bytes().readAt(address.address, found.data(), count);
        if (options.expect && found != *options.expect) {
            PrintError(err, QStringLiteral("The bytes at %1 are %2, not the %3 expected: nothing was written.")
                                .arg(file.addressText(address.address), BytesText(found), BytesText(*options.expect)));
            return 1;
        }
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
        PrintError(err, error.message());
        return 1;
    }
    return 0;
}

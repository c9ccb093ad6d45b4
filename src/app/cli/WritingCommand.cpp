// What the commands that write without a window share: how the file opens.
#include "app/cli/WritingCommand.h"

#include "app/cli/CommandOutput.h"
#include "app/file/OpenFile.h"
#include "app/history/KeepHistories.h"
#include "rtl/Errors.h"

bool OpenForWriting(OpenFile& file, const QString& name, bool readOnly, bool keepHistory, std::FILE* err)
{
    file.setKeepHistory(keepHistory);
    // Set before the file opens. The callback runs later, when a write cannot be recorded, so it
    // holds `err` by value and that stream must stay open as long as `file` may write. Returning
    // false refuses the write.
    KeepHistories(file, [err](const QString& why) {
        PrintError(err, why);
        PrintError(err, QStringLiteral("Nothing was written: without a window nobody can say to write without the "
                                       "history; --no-history writes without one."));
        return false;
    });
    try {
        file.open(name, readOnly ? rtl::FileAccess::ReadOnly : rtl::FileAccess::ReadWrite);
    } catch (const rtl::EInOutError& error) {
        PrintError(err, error.message());
        return false;
    }
    return true;
}

QString BytesText(const QByteArray& bytes)
{
    // Upper-casing leaves the separating blanks alone; no bytes give an empty string.
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

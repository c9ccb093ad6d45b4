/*
 * Turns the write history of one file into text for standard output, one line per write in the
 * order entries() gives them, or into an error with exit code 1 when the file cannot be found or
 * its history has no entries.
 */
#include "app/history/HistoryText.h"

#include "app/file/OpenFile.h"
#include "app/history/WriteHistory.h"
#include "rtl/TextConv.h"

#include <QFile>

#include <sys/stat.h>

HistoryReport HistoryOf(const QString& fileName)
{
    HistoryReport report;
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0) {
        report.exitCode = 1;
        report.standardError = QStringLiteral("tolvex: \"%1\" cannot be found, so it has no history.\n").arg(fileName);
        return report;
    }
    // The identity comes from the stat just made, so the history of an earlier file that had this
    // name does not match and yields no entries.
    const std::vector<HistoryEntry> entries = WriteHistory(fileName, rtl::FileIdentityOf(st)).entries();
    if (entries.empty()) {
        report.exitCode = 1;
        report.standardError = QStringLiteral("tolvex: \"%1\" has no history.\n").arg(fileName);
        return report;
    }
    // Addresses at the width the file's dialogs show them.
    const int digits = AddressDigits(S_ISREG(st.st_mode) ? std::int64_t(st.st_size) : 0);
    for (const HistoryEntry& entry : entries) {
        report.standardOutput += QStringLiteral("%1  %2  %3  ->  %4  %5\n")
                                     .arg(EntryTimeText(entry), rtl::IntToHex(std::uint64_t(entry.address), digits),
                                          QString::fromLatin1(entry.before.toHex(' ').toUpper()),
                                          QString::fromLatin1(entry.after.toHex(' ').toUpper()), entry.command);
    }
    return report;
}

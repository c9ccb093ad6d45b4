// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/history/HistoryReport.h"

#include "core/file/OpenFile.h"
#include "core/history/EntryStates.h"
#include "core/history/HistoryFile.h"
#include "rtl/Errors.h"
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
    std::vector<HistoryEntry> entries;
    std::vector<EntryState> states;
    int digits = 8;
    try {
        // Opened for reading, as the window would: its identity, and a device's own size.
        rtl::UntypedFile file;
        file.open(fileName, rtl::FileAccess::ReadOnly);
        digits = AddressDigits(file.size());
        entries = HistoryFile::Of(fileName, file).entries();
        states = EntryStates(file, file.size(), entries);
    } catch (const rtl::IoError& error) {
        report.exitCode = 1;
        report.standardError = QStringLiteral("tolvex: %1\n").arg(error.message());
        return report;
    }
    if (entries.empty()) {
        report.exitCode = 1;
        report.standardError = QStringLiteral("tolvex: \"%1\" has no history.\n").arg(fileName);
        return report;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const HistoryEntry& entry = entries[i];
        report.standardOutput += QStringLiteral("%1  %2  %3  ->  %4  %5  %6")
                                     .arg(EntryTimeText(entry), rtl::IntToHex(std::uint64_t(entry.address), digits),
                                          BytesText(entry.before), BytesText(entry.after), entry.command,
                                          StateText(entries, states, i));
        // The name the file had, where it was written under another one.
        if (entry.fileName != fileName) report.standardOutput += QStringLiteral("  (as \"%1\")").arg(entry.fileName);
        report.standardOutput += u'\n';
    }
    return report;
}

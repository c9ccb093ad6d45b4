// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

// The write history's tests: the fixture and helpers they share.
#include "support/DialogInput.h"
#include "support/EditDialogTest.h"
#include "app/history/HistoryDialog.h"
#include "core/history/HistoryReport.h"
#include "core/history/PutBack.h"
#include "core/history/HistoryFile.h"
#include "core/Texts.h"
#include "support/FaultInjection.h"
#include "support/Files.h"
#include "support/ScopedEnv.h"
#include "support/Controls.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTreeWidget>

#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <tuple>

// A time zone far from UTC, in minutes, so that a time shown in UTC where
// the local time is due cannot pass.
constexpr int ZoneMinutes = 5 * 60 + 45;
inline const char* const ZoneText = "XST-05:45";

// The history of the file that the name leads to now, found as the program
// finds it.
inline HistoryFile historyFileOf(const QString& file)
{
    rtl::UntypedFile opened;
    opened.open(file, rtl::FileAccess::ReadOnly);
    return HistoryFile::Of(file, opened);
}

// What identifies the file the name leads to now.
inline QByteArray stableIdentityOf(const QString& file)
{
    rtl::UntypedFile opened;
    opened.open(file, rtl::FileAccess::ReadOnly);
    return opened.stableIdentity();
}

inline std::vector<HistoryEntry> historyOf(const QString& file)
{
    return historyFileOf(file).entries();
}

inline QString historyPath(const QString& file)
{
    return historyFileOf(file).path();
}

inline int modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 07777);
}

inline HistoryEntry entry(std::int64_t address, const QByteArray& before, const QByteArray& after, const char* command,
                   const QDateTime& time = {})
{
    return {time, address, before, after, QString::fromLatin1(command), QString()};
}

inline std::string hex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper().toStdString();
}

// The entries without their times, which the tests cannot know beforehand,
// and the names they were written under.
inline std::vector<HistoryEntry> untimed(std::vector<HistoryEntry> entries)
{
    for (auto& e : entries) {
        e.time = {};
        e.fileName.clear();
    }
    return entries;
}

// A time as the list and the command line show it, in ZoneText.
inline QString zoneTime(const QDateTime& utc)
{
    return utc.toUTC().addSecs(ZoneMinutes * 60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}


inline void PrintTo(const HistoryEntry& e, std::ostream* os)
{
    *os << FormatHistoryEntry(e).toStdString();
}

class HistoryTest : public EditDialogTest {
protected:
    QByteArray original_;

    // A file of `bytes`, opened, the pointer at `pointer`.
    QString openFile(const QString& name, const QByteArray& bytes, std::int64_t pointer = 0)
    {
        original_ = bytes;
        const QString file = writeFile(name, bytes);
        open(file);
        if (pointer != 0) goTo(QString::number(pointer, 16));
        platform.clearRecords();
        return file;
    }

    // A write as a command makes it, leaving the file's position at the
    // pointer as every command does.
    bool write(std::int64_t address, const QByteArray& bytes, const char* command)
    {
        const bool written = !mainWindow().file().writeAt(address, bytes.constData(), std::int32_t(bytes.size()),
                                                          QString::fromLatin1(command));
        mainWindow().file().restorePosition();
        return written;
    }

    // Dump > History... with `script` acting inside the shown dialog.
    void showHistory(const std::function<void(HistoryDialog&)>& script)
    {
        platform.modalScripts.push_back([script](ModalDialog& d) { script(static_cast<HistoryDialog&>(d)); });
        mainWindow().historyAction()->trigger();
    }

    // The rows of the list, top first, each its columns' texts.
    static std::vector<QStringList> rows(HistoryDialog& d)
    {
        std::vector<QStringList> all;
        const QTreeWidget* list = Named<QTreeWidget>(d, "list");
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            QStringList columns;
            for (int c = 0; c <= HistoryDialog::StateColumn; ++c) columns << list->topLevelItem(r)->text(c);
            all.push_back(columns);
        }
        return all;
    }
    static QStringList states(HistoryDialog& d)
    {
        QStringList all;
        for (const QStringList& row : rows(d)) all << row[HistoryDialog::StateColumn];
        return all;
    }

    // Selects the row and clicks Put back.
    static void putBack(HistoryDialog& d, int row)
    {
        QTreeWidget* list = Named<QTreeWidget>(d, "list");
        ASSERT_LT(row, list->topLevelItemCount());
        list->setCurrentItem(list->topLevelItem(row));
        QTest::mouseClick(Button(d, "putBackButton"), Qt::LeftButton);
    }

    QStringList lastLogLines(int count) const
    {
        const QStringList all = log();
        return all.mid(std::max<qsizetype>(0, all.size() - count));
    }
};


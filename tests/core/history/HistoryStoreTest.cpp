// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// The history's private store: what it did not make is never followed,
// written, read or waited on; writers in several places lose no entry; a
// damaged line is skipped and the rest listed; a torn write is put back.
#include "support/HistoryTest.h"

#include "core/file/WriteRecorder.h"
#include "support/Files.h"
#include "support/Controls.h"

#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include <atomic>
#include <numeric>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A user who is not the one running the tests, for the owner checks.
constexpr uid_t Stranger = 12345;

} // namespace

class HistoryStoreTest : public HistoryTest {
protected:
    // The first write to a fresh file, through the program, while something
    // planted stands where its history would go: refused, the question asked
    // (answered No), nothing written to the file.
    void expectRefusedWrite(const QString& file, const QString& reason)
    {
        platform.clearRecords();
        EXPECT_FALSE(write(4, "AB", "Edit"));
        ASSERT_EQ(platform.questions.size(), 1u);
        EXPECT_TRUE(platform.questions[0].contains(reason)) << platform.questions[0].toStdString();
        EXPECT_EQ(platform.questionDefaults, std::vector{Platform::DefaultAnswer::No});
        EXPECT_EQ(ReadFile(file), original_);
        EXPECT_TRUE(platform.exceptions.empty());
    }

    QString historyFolder() const { return stateFolder() + QStringLiteral("/tolvex/history"); }
};

// At the history's own path: a symbolic link, a FIFO, another user's file,
// a file with a second name and a file others can read. None is followed,
// opened for long, read or written; the write asks, and Dump > History...
// and --history say why rather than list.
TEST_F(HistoryStoreTest, WhatTheStoreDidNotMakeAtAHistorysPathIsRefused)
{
    ASSERT_TRUE(QDir().mkpath(historyFolder()));
    ::chmod(QFile::encodeName(historyFolder()).constData(), 0700);
    const QString target = writeFile(QStringLiteral("target"), "the target's own bytes\n");
    ::chmod(QFile::encodeName(target).constData(), 0600);

    struct Case {
        const char* what;
        std::function<void(const QString& history)> plant;
        QString reason;
    };
    const Case cases[] = {
        {"a symbolic link to another file",
         [&](const QString& history) { ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(history).constData()), 0); },
         QStringLiteral("c'est un lien symbolique, qui n'est pas suivi")},
        {"a FIFO", [](const QString& history) { ASSERT_EQ(::mkfifo(QFile::encodeName(history).constData(), 0600), 0); },
         QStringLiteral("ce n'est pas un fichier ordinaire")},
        {"another user's file",
         [](const QString& history) {
             ASSERT_TRUE(WriteFile(history, ""));
             ASSERT_EQ(::chmod(QFile::encodeName(history).constData(), 0600), 0);
             ASSERT_EQ(::chown(QFile::encodeName(history).constData(), Stranger, Stranger), 0);
         },
         QStringLiteral("il appartient à un autre utilisateur")},
        {"a second name of another file",
         [&](const QString& history) { ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(history).constData()), 0); },
         QStringLiteral("il porte d'autres noms (liens physiques)")},
        {"a file others can read",
         [](const QString& history) {
             ASSERT_TRUE(WriteFile(history, ""));
             ASSERT_EQ(::chmod(QFile::encodeName(history).constData(), 0640), 0);
         },
         QStringLiteral("d'autres utilisateurs peuvent y accéder (mode 0640)")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = openFile(QStringLiteral("data-%1.bin").arg(n++), counting(64));
        const QString history = historyPath(file);
        c.plant(history);
        struct stat planted {};
        ASSERT_EQ(::lstat(QFile::encodeName(history).constData(), &planted), 0);

        expectRefusedWrite(file, QStringLiteral("L'historique « %1 » ne peut pas être écrit : %2.").arg(history, c.reason));
        platform.clearRecords();
        showHistory([](HistoryDialog& d) { EXPECT_EQ(Named<QTreeWidget>(d, "list")->topLevelItemCount(), 0); });
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].text, QStringLiteral("L'historique « %1 » ne peut pas être lu : %2.").arg(history, c.reason));
        const HistoryReport report = HistoryOf(file);
        EXPECT_EQ(report.exitCode, 1);
        EXPECT_TRUE(report.standardError.contains(c.reason)) << report.standardError.toStdString();

        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(history).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, planted.st_ino);
        EXPECT_EQ(after.st_mode, planted.st_mode);
        EXPECT_EQ(after.st_size, planted.st_size);
        EXPECT_EQ(ReadFile(target), "the target's own bytes\n");
        ::unlink(QFile::encodeName(history).constData());
    }
}

// The folders: a history folder that is a symbolic link, or one another user
// owns, is not used; one of the user's own that others could look into is
// closed to them and used.
TEST_F(HistoryStoreTest, TheStoresFoldersMustBeTheUsersOwn)
{
    const QString tolvex = stateFolder() + QStringLiteral("/tolvex");
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    struct Case {
        const char* what;
        std::function<void()> plant;
        QString reason; // empty: used
    };
    const Case cases[] = {
        {"the history folder a symbolic link",
         [&] {
             ASSERT_TRUE(QDir().mkpath(tolvex) && QDir().mkpath(elsewhere));
             ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(historyFolder()).constData()), 0);
         },
         QStringLiteral("L'historique ne peut pas être écrit : le dossier « %1 » est un lien symbolique, qui n'est pas "
                        "suivi.")
             .arg(historyFolder())},
        {"the tolvex folder another user's",
         [&] {
             ASSERT_TRUE(QDir().mkpath(historyFolder()));
             ASSERT_EQ(::chown(QFile::encodeName(tolvex).constData(), Stranger, Stranger), 0);
         },
         QStringLiteral("L'historique ne peut pas être écrit : le dossier « %1 » appartient à un autre utilisateur.")
             .arg(tolvex)},
        {"folders others can look into", [&] {
             ASSERT_TRUE(QDir().mkpath(historyFolder()));
             ASSERT_EQ(::chmod(QFile::encodeName(tolvex).constData(), 0755), 0);
             ASSERT_EQ(::chmod(QFile::encodeName(historyFolder()).constData(), 0777), 0);
         },
         QString()},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(stateFolder()).removeRecursively();
        QDir(elsewhere).removeRecursively();
        c.plant();
        const QString file = openFile(QStringLiteral("data-%1.bin").arg(n++), counting(64));
        if (c.reason.isEmpty()) {
            EXPECT_TRUE(write(4, "AB", "Edit"));
            EXPECT_TRUE(platform.questions.empty());
            EXPECT_EQ(modeOf(tolvex), 0700);
            EXPECT_EQ(modeOf(historyFolder()), 0700);
            EXPECT_EQ(untimed(historyOf(file)), std::vector{entry(4, "\x04\x05", "AB", "Edit")});
        } else {
            expectRefusedWrite(file, c.reason);
            EXPECT_EQ(platform.questions[0],
                      c.reason + QStringLiteral("\nWrite to the file all the same, without keeping the bytes it replaces?"));
            EXPECT_TRUE(QDir(elsewhere).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
        }
    }
    ::chown(QFile::encodeName(tolvex).constData(), ::geteuid(), ::getegid());
}

// Two writers of one history at once, each with its own descriptor and
// lock, one of them compacting a full history meanwhile: every entry either
// writes is there once, in each writer's order.
TEST_F(HistoryStoreTest, TwoWritersWithACompactionLoseNoEntry)
{
    const QString file = openFile(QStringLiteral("data.bin"), counting(64));
    ASSERT_TRUE(write(0, "A", "Edit"));
    const QString history = historyPath(file);
    // Nearly full, so that the writers' appends compact it.
    QByteArray text = ReadFile(history);
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
    for (int i = 1; i < HistoryFile::MaxEntries - 40; ++i)
        text += FormatHistoryEntry(entry(i % 64, "a", "b", "Edit", start.addMSecs(i))) + '\n';
    ASSERT_TRUE(WriteFile(history, text));

    constexpr int Each = 100;
    std::atomic<int> failures = 0;
    const auto writer = [&](int which) {
        HistoryFile mine = historyFileOf(file);
        for (int i = 0; i < Each; ++i) {
            HistoryEntry e = entry(which * 1000 + i, "x", "y", which == 0 ? "Left" : "Right", QDateTime::currentDateTimeUtc());
            try {
                mine.append(e);
            } catch (const rtl::IoError&) {
                ++failures;
            }
        }
    };
    std::thread left(writer, 0), right(writer, 1);
    left.join();
    right.join();
    EXPECT_EQ(failures, 0);

    const std::vector<HistoryEntry> kept = historyOf(file);
    EXPECT_LT(kept.size(), std::size_t(HistoryFile::MaxEntries)) << "never compacted";
    std::vector<std::int64_t> lefts, rights;
    for (const HistoryEntry& e : kept) {
        if (e.command == u"Left") lefts.push_back(e.address);
        if (e.command == u"Right") rights.push_back(e.address - 1000);
    }
    std::vector<std::int64_t> all(Each);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(lefts, all);
    EXPECT_EQ(rights, all);
    EXPECT_EQ(QDir(historyFolder()).entryList(QDir::Files), QStringList{QFileInfo(history).fileName()});
}

// Lines a history holds that no write of the program made: a damaged
// checksum, an address whose bytes would lie past any file. Each is skipped;
// the genuine entries around them are listed and put back.
TEST_F(HistoryStoreTest, DamagedLinesAreSkippedAndTheOthersListedAndPutBack)
{
    const QString file = openFile(QStringLiteral("data.bin"), counting(64));
    ASSERT_TRUE(write(4, "A", "Edit"));
    const QString history = historyPath(file);
    QByteArray text = ReadFile(history);
    const QByteArray genuine = text.mid(text.lastIndexOf('\n', text.size() - 2) + 1);
    QByteArray damaged = genuine.chopped(1);
    damaged[damaged.size() - 1] = damaged.back() == '0' ? '1' : '0';
    const HistoryEntry far = entry(INT64_MAX, "a", "b", "Edit", QDateTime::currentDateTimeUtc());
    text += damaged + '\n' + FormatHistoryEntry(far) + '\n';
    ASSERT_TRUE(WriteFile(history, text));
    ASSERT_TRUE(write(5, "B", "Edit"));

    showHistory([&](HistoryDialog& d) {
        EXPECT_EQ(states(d), (QStringList{QStringLiteral("written"), QStringLiteral("written")}));
        platform.questionAnswers.push_back(true); // the newer write goes with it
        putBack(d, 1);
    });
    EXPECT_TRUE(platform.exceptions.empty());
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(lastLogLines(2), (QStringList{"** Put back 2 writes", ""}));
    EXPECT_EQ(ReadFile(file), original_);
    EXPECT_EQ(ReadHistoryText(ReadFile(history)).skippedLines, 2);
}

// A write longer than an entry holds is recorded in several, never written
// without a listed entry, and put back whole.
TEST_F(HistoryStoreTest, AWriteLongerThanAnEntryIsRecordedInSeveral)
{
    const int size = 2 * WriteRecord::MaxBytes + 100;
    const QString file = openFile(QStringLiteral("data.bin"), counting(size + 16));
    const QByteArray bytes(size, 'W');
    ASSERT_TRUE(write(8, bytes, "Edit"));
    const std::vector<HistoryEntry> entries = historyOf(file);
    ASSERT_EQ(entries.size(), 3u);
    QByteArray before, after;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].address, 8 + std::int64_t(before.size()));
        EXPECT_LE(entries[i].after.size(), WriteRecord::MaxBytes);
        before += entries[i].before;
        after += entries[i].after;
    }
    EXPECT_EQ(before, original_.mid(8, size));
    EXPECT_EQ(after, bytes);
    showHistory([&](HistoryDialog& d) {
        platform.questionAnswers.push_back(true); // the write's other entries go with it
        putBack(d, 2);
    });
    EXPECT_EQ(ReadFile(file), original_);
}

// A write torn by no room (a hole of a sparse file being filled): the file
// holds some bytes of the write and some it replaced. The list says "partly
// written", and Put back writes the bytes before back.
TEST_F(HistoryStoreTest, ATornWriteIsListedAsPartlyWrittenAndPutBack)
{
    const QString file = openFile(QStringLiteral("data.bin"), counting(64));
    {
        InjectedFaults faults;
        faults.failWriteAfter(2, ENOSPC);
        EXPECT_THROW(write(8, "WXYZ", "Edit"), rtl::IoError);
    }
    QByteArray torn = original_;
    torn.replace(8, 2, "WX");
    ASSERT_EQ(ReadFile(file), torn);

    showHistory([&](HistoryDialog& d) {
        EXPECT_EQ(states(d), QStringList{QStringLiteral("partly written")});
        putBack(d, 0);
    });
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(lastLogLines(2), (QStringList{"** Put back 1 write", ""}));
    EXPECT_EQ(ReadFile(file), original_);
    showHistory([&](HistoryDialog& d) {
        EXPECT_EQ(states(d), (QStringList{QStringLiteral("written"), QStringLiteral("partly written")}));
    });
}

// Put back that stops because the user would not write without a history
// says so, with what it put back before.
TEST_F(HistoryStoreTest, PutBackStoppedByNoSaysWhy)
{
    const ScopedEnv zone("TZ", ZoneText);
    const QString file = openFile(QStringLiteral("data.bin"), counting(64));
    ASSERT_TRUE(write(4, "A", "Edit"));
    ASSERT_TRUE(write(6, "B", "Edit"));
    const std::vector<HistoryEntry> entries = historyOf(file);
    platform.clearRecords();
    showHistory([&](HistoryDialog& d) {
        InjectedHistoryFaults faults;
        faults.failWrites(ENOSPC);
        platform.questionAnswers = {true, false}; // the newer write goes with it; then No
        putBack(d, 1);
    });
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text,
              QStringLiteral("The write of %1 at 00000006 was not put back: its history could not be written, and "
                             "nothing is written without it. 0 newer writes were put back.")
                  .arg(zoneTime(entries[1].time)));
    EXPECT_EQ(ReadFile(file).mid(4, 3), "A\x05" "B");
}

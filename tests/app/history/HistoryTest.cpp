// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// The write history: every write goes first to a history, synced, so that it
// can be listed and put back after a restart or a crash.
#include "support/CliRun.h"
#include "support/HistoryTest.h"
#include "support/Files.h"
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

// Run only as the child of ACrashBetweenTheHistoryAndTheFileLeavesTheEntryNotWritten.
class HistoryCrashChild : public HistoryTest {};

// --- The history's text ----------------------------------------------------

TEST_F(HistoryTest, TheReaderReadsBackWhatIsWrittenAndSkipsWhatIsNot)
{
    const QDateTime t = QDateTime(QDate(2026, 12, 16), QTime(14, 30, 5, 123), Qt::UTC);
    // The line as documented, spelled out, and read back to the same entry.
    const HistoryEntry documented = entry(0x3F0, "AB", "XX", "Edit", t);
    const QByteArray documentedLine = "2026-12-16T14:30:05.123Z 00000000000003F0 4142 5858 Edit 1F5A18D9";
    EXPECT_EQ(FormatHistoryEntry(documented), documentedLine);
    // As earlier versions wrote it, without its checksum: read all the same.
    const QByteArray uncheckedLine = "2026-12-16T14:30:05.123Z 00000000000003F0 4142 5858 Edit";

    QByteArray forty, fortyAfter;
    for (int i = 0; i < 40; ++i) {
        forty += char(i * 7);
        fortyAfter += char(255 - i);
    }
    const HistoryEntry atZero = entry(0, QByteArray(1, '\0'), QByteArray(1, char(0xFF)), "Edit", t);
    const HistoryEntry above4GiB = entry(0x100000001LL, forty, fortyAfter, "Patch-strings-Undo", t.addMSecs(-123));
    // The last byte a file can hold.
    const HistoryEntry atMax = entry(INT64_MAX - 1, "a", "b", "Put-back", t.addYears(-30));
    const auto line = [](const HistoryEntry& e) { return FormatHistoryEntry(e) + '\n'; };
    const QByteArray valid = line(atZero);
    // A well-formed entry of 1 MiB: no write is that long.
    const HistoryEntry huge = entry(4, QByteArray(1 << 19, 'x'), QByteArray(1 << 19, 'y'), "Edit", t);

    struct Case {
        const char* what;
        QByteArray text;
        std::vector<HistoryEntry> entries;
        int skipped = 0;
        bool cut = false;
    };
    const Case cases[] = {
        {"the documented line", documentedLine + '\n', {documented}},
        {"a line without its checksum", uncheckedLine + '\n', {documented}},
        // Written by a build whose CRC-32 was its own code, before zlib's.
        {"a line of an earlier build", "2027-01-01T01:32:30.978Z 0000000000000002 4344 5859 Patch 3972EAFD\n",
         {entry(2, "CD", "XY", "Patch", QDateTime(QDate(2027, 1, 1), QTime(1, 32, 30, 978), Qt::UTC))}},
        {"a damaged checksum", documentedLine.chopped(1) + "A\n" + valid, {atZero}, 1},
        {"a damaged byte under a good checksum", QByteArray(documentedLine).replace("4142", "4143") + '\n', {}, 1},
        {"the address plus the length past a file offset",
         "2026-12-16T14:30:05.123Z 7FFFFFFFFFFFFFFF 41 58 Edit\n"
             + FormatHistoryEntry(entry(INT64_MAX - 1, "ab", "cd", "Edit", t)) + '\n' + valid,
         {atZero},
         2},
        {"address 0, one byte", valid, {atZero}},
        {"above 4 GiB, 40 bytes", line(above4GiB), {above4GiB}},
        {"the largest address", line(atMax), {atMax}},
        {"three in their order", line(atMax) + valid + line(above4GiB), {atMax, atZero, above4GiB}},
        {"empty", "", {}},
        {"the last line cut in its middle", valid + line(above4GiB).left(40), {atZero}, 0, true},
        {"a whole last line without its line feed", valid + FormatHistoryEntry(atMax), {atZero}, 0, true},
        {"comments and headers", "# Tolvex history\n# file /a%20b\n# identity 1 2\n" + valid, {atZero}},
        {"garbage",
         "garbage\n" + valid.toLower() + "2026-12-16T14:30:05.123Z 00000000000003F 4142 5858 Edit\n"
             + "2026-12-16T14:30:05.123Z 8000000000000000 41 58 Edit\n"
             + "2026-12-16T14:30:05.123Z 00000000000003F0 41 5858 Edit\n"
             + "2026-12-16T14:30:05.123Z 00000000000003F0 414 585 Edit\n"
             + "2026-12-16T14:30:05.123Z 00000000000003F0 4G 58 Edit\n"
             + "2026-12-16T14:30:05.123Z 00000000000003F0  58 Edit\n"
             + "2026-12-16T14:30:05.123Z 00000000000003F0 41 58 Edit2\n"
             + "2026-12-16T14:30:05.123Z 00000000000003F0 41 58 Edit more\n"
             + "2026-12-16T14:30:05Z 00000000000003F0 41 58 Edit\n"
             + "2026-12-16T14:30:05.123+01:00 00000000000003F0 41 58 Edit\n" + valid,
         {atZero},
         12},
        {"a line of 1 MiB", line(huge) + QByteArray(1 << 20, 'z') + '\n' + valid, {atZero}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HistoryContents read = ReadHistoryText(c.text);
        for (HistoryEntry& e : read.entries) e.fileName.clear(); // the names are the header's
        EXPECT_EQ(read.entries, c.entries);
        EXPECT_EQ(read.skippedLines, c.skipped);
        EXPECT_EQ(read.cutLastLine, c.cut);
        for (const HistoryEntry& e : c.entries) {
            EXPECT_EQ(ParseHistoryEntry(FormatHistoryEntry(e)), e);
            EXPECT_TRUE(c.text.contains(FormatHistoryEntry(e) + '\n') || c.text == uncheckedLine + '\n');
        }
    }
    const HistoryContents headers = ReadHistoryText("# file /a%20b\n# identity 12 34\n# stable-identity file:x\n");
    EXPECT_EQ(headers.fileName, QStringLiteral("/a b"));
    EXPECT_EQ(headers.legacyIdentity, (rtl::FileIdentity{12, 34}));
    EXPECT_EQ(headers.stableIdentity, "file:x");
    EXPECT_FALSE(ReadHistoryText("# identity 12 x\n").legacyIdentity.has_value());
}

// A history that cannot be read (a folder where the file should be: root
// cannot read that either) lists nothing, and a write asks before going on.
TEST_F(HistoryTest, AHistoryThatCannotBeReadListsNothing)
{
    const QString file = openFile(QStringLiteral("data.bin"), counting(64));
    ASSERT_TRUE(QDir().mkpath(historyPath(file)));
    showHistory([&](HistoryDialog& d) {
        EXPECT_TRUE(rows(d).empty());
        EXPECT_FALSE(Button(d, "putBackButton")->isEnabled());
    });
    EXPECT_TRUE(platform.exceptions.empty());
    const HistoryReport report = HistoryOf(file);
    EXPECT_EQ(report.exitCode, 1);
    EXPECT_TRUE(report.standardOutput.isEmpty());

    EXPECT_FALSE(write(4, "AB", "Edit")); // the question, answered No
    EXPECT_EQ(platform.questions.size(), 1u);
    EXPECT_EQ(readFile(QStringLiteral("data.bin")), original_);
}

// A crash can leave the history's last line cut short: the next write leaves
// the old lines as they were and puts its entry on a line of its own.
TEST_F(HistoryTest, AWriteAfterACutLineKeepsTheOldLinesAndStartsItsOwn)
{
    const QString file = openFile(QStringLiteral("data.bin"), counting(64));
    ASSERT_TRUE(write(4, "A", "Edit"));
    const QString history = historyPath(file);
    const HistoryEntry lost = entry(9, "x", "y", "Edit", QDateTime::currentDateTimeUtc());
    const QByteArray cut = ReadFile(history) + FormatHistoryEntry(lost).left(33);
    ASSERT_TRUE(WriteFile(history, cut));

    ASSERT_TRUE(write(5, "B", "Edit"));
    const QByteArray text = ReadFile(history);
    ASSERT_TRUE(text.startsWith(cut));
    const std::vector<HistoryEntry> entries = historyOf(file);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(text.mid(cut.size()), '\n' + FormatHistoryEntry(entries[1]) + '\n');
    EXPECT_EQ(untimed(entries), (std::vector{entry(4, "\x04", "A", "Edit"), entry(5, "\x05", "B", "Edit")}));
    const HistoryContents contents = ReadHistoryText(text);
    EXPECT_EQ(contents.skippedLines, 1);
    EXPECT_FALSE(contents.cutLastLine);
}

// Past its bound the history keeps its newest entries, in their order, with
// its header, and stays the user's alone.
TEST_F(HistoryTest, AFullHistoryDropsItsOldestEntriesFirst)
{
    const QString file = openFile(QStringLiteral("data.bin"), counting(64));
    ASSERT_TRUE(write(0, "A", "Edit"));
    const QString history = historyPath(file);
    QByteArray text = ReadFile(history);
    const QDateTime start = historyOf(file).front().time;
    for (int i = 1; i < HistoryFile::MaxEntries; ++i)
        text += FormatHistoryEntry(entry(i % 64, "a", QByteArray(1, char(i)), "Edit", start.addMSecs(i))) + '\n';
    ASSERT_TRUE(WriteFile(history, text));
    const std::vector<HistoryEntry> full = historyOf(file);
    ASSERT_EQ(full.size(), std::size_t(HistoryFile::MaxEntries));

    ASSERT_TRUE(write(1, "B", "Edit"));
    const std::vector<HistoryEntry> kept = historyOf(file);
    ASSERT_GT(kept.size(), 1u);
    EXPECT_LE(kept.size(), full.size());
    std::vector<HistoryEntry> expected(full.end() - std::ptrdiff_t(kept.size() - 1), full.end());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), kept.begin())) << "not the newest, in their order";
    EXPECT_EQ(untimed({kept.back()}), (std::vector{entry(1, "\x01", "B", "Edit")}));
    const HistoryContents contents = ReadHistoryText(ReadFile(history));
    EXPECT_EQ(contents.fileName, file);
    EXPECT_EQ(contents.stableIdentity, stableIdentityOf(file));
    EXPECT_EQ(modeOf(history), 0600);
    EXPECT_EQ(QDir(QFileInfo(history).path()).entryList(QDir::Files), QStringList{QFileInfo(history).fileName()});
    EXPECT_EQ(readFile(QStringLiteral("data.bin")).left(2), "AB");
}

// A first write cut short by a full disk leaves a history without its
// header. A later write that goes through without a question must be listed:
// a history that is written and never read keeps nothing.
TEST_F(HistoryTest, AHistoryCutInItsHeaderStillListsTheLaterWrites)
{
    const QString file = openFile(QStringLiteral("data.bin"), counting(64));
    {
        InjectedHistoryFaults faults;
        faults.failWriteAfter(40, ENOSPC);
        EXPECT_FALSE(write(4, "A", "Edit")); // the question, answered No
        ASSERT_EQ(platform.questions.size(), 1u);
    }
    ASSERT_EQ(ReadFile(historyPath(file)).size(), 40);

    // Room again: written, without a question, and listed.
    EXPECT_TRUE(write(5, "B", "Edit"));
    EXPECT_EQ(platform.questions.size(), 1u);
    EXPECT_EQ(untimed(historyOf(file)), std::vector{entry(5, "\x05", "B", "Edit")});
}

// --- Write-ahead -----------------------------------------------------------

// Patch and Undo, in each dialog that writes: two entries, with what each
// replaced, in a history readable by the user alone.
TEST_F(HistoryTest, PatchAndUndoAreEachKeptWithTheBytesTheyReplaced)
{
    QByteArray window = counting(100).mid(10, 40);
    QByteArray patchedWindow = window;
    patchedWindow[3] = 'Z';
    QByteArray item = layout(32, ItemAt, item0to7());
    struct Case {
        const char* dialog;
        QByteArray bytes;
        std::int64_t pointer;
        std::function<void()> patchAndUndo;
        std::vector<HistoryEntry> expected;
    };
    const Case cases[] = {
        {"Edit file", item, ItemAt,
         [&] {
             edit([&](EditDialog& d) {
                 select(EditType::Hexadecimal);
                 type(QStringLiteral("41 42"));
                 click(Button(d, "patchButton"));
                 click(Button(d, "undoButton"));
             });
         },
         {entry(ItemAt, item0to7(), QByteArray::fromHex("4142020304050607"), "Edit"),
          entry(ItemAt, QByteArray::fromHex("4142020304050607"), item0to7(), "Edit-Undo")}},
        {"Patch strings", counting(100), 10,
         [&] {
             ShowPatchStrings(platform, mainWindow(), [&](PatchStringsDialog& d) {
                 Overtype(d, 3, QStringLiteral("Z"));
                 QTest::mouseClick(Button(d, "patchButton"), Qt::LeftButton);
                 QTest::mouseClick(Button(d, "undoButton"), Qt::LeftButton);
             });
         },
         {entry(10, window, patchedWindow, "Patch-strings"),
          entry(10, patchedWindow, window, "Patch-strings-Undo")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        const QString name = QString::fromLatin1(c.dialog).remove(u' ') + QStringLiteral(".bin");
        const QString file = openFile(name, c.bytes, c.pointer);
        const QDateTime start = QDateTime::currentDateTimeUtc().addMSecs(-1);
        c.patchAndUndo();
        const QDateTime end = QDateTime::currentDateTimeUtc().addMSecs(1);
        EXPECT_TRUE(platform.exceptions.empty());
        EXPECT_TRUE(platform.questions.empty());
        EXPECT_EQ(hex(ReadFile(file)), hex(c.bytes));

        const std::vector<HistoryEntry> entries = historyOf(file);
        EXPECT_EQ(untimed(entries), c.expected);
        for (const HistoryEntry& e : entries) {
            EXPECT_GE(e.time, start);
            EXPECT_LE(e.time, end);
        }
        const HistoryContents contents = ReadHistoryText(ReadFile(historyPath(file)));
        EXPECT_EQ(contents.fileName, file);
        EXPECT_EQ(contents.stableIdentity, stableIdentityOf(file));
        EXPECT_EQ(contents.skippedLines, 0);
        EXPECT_FALSE(contents.cutLastLine);

        const QString history = historyPath(file);
        EXPECT_TRUE(history.startsWith(stateFolder() + QStringLiteral("/tolvex/history/")));
        EXPECT_EQ(modeOf(history), 0600);
        EXPECT_EQ(modeOf(QFileInfo(history).path()), 0700);
        EXPECT_EQ(modeOf(stateFolder() + QStringLiteral("/tolvex")), 0700);
    }
}

// The entry goes to the history before the file is written: when the file's
// write fails, the entry is there, the file as it was, and the list says so.
TEST_F(HistoryTest, AFailedFileWriteLeavesItsEntryListedAsNotWritten)
{
    const QString file = openFile(QStringLiteral("item.bin"), layout(32, ItemAt, item0to7()), ItemAt);
    InjectedHistoryFaults history; // counts only
    {
        InjectedFaults faults;
        faults.failWriteAfter(0, EIO);
        edit([&](EditDialog& d) {
            select(EditType::Byte);
            type(QStringLiteral("255"));
            click(Button(d, "patchButton"));
            EXPECT_FALSE(Button(d, "undoButton")->isEnabled());
        });
        EXPECT_EQ(faults.writes, 1);
    }
    EXPECT_EQ(platform.exceptions.size(), 1u);
    EXPECT_EQ(history.syncs, 1);
    EXPECT_EQ(ReadFile(file), original_);
    EXPECT_EQ(untimed(historyOf(file)), (std::vector{entry(ItemAt, QByteArray(1, '\0'), "\xFF", "Edit")}));
    showHistory([&](HistoryDialog& d) { EXPECT_EQ(states(d), QStringList{"not written"}); });
}

// --- No history can be written ---------------------------------------------

// With no room for the history, or no folder for it, each write asks first,
// No by default; No writes nothing, Yes writes and is not asked again for
// the same opened file.
TEST_F(HistoryTest, WithoutAHistoryTheUserIsAskedOnceAndNoWritesNothing)
{
    writeFile(QStringLiteral("plain"), "not a folder");
    struct Case {
        const char* what;
        bool fullDisk;
        QString reason;
    };
    const Case cases[] = {
        {"a full disk", true, QStringLiteral(" : disque plein.")},
        {"a folder under a plain file", false,
         QStringLiteral(" : ") + QString::fromLocal8Bit(std::strerror(ENOTDIR)) + u'.'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<InjectedHistoryFaults> faults;
        if (c.fullDisk) faults.emplace().failWrites(ENOSPC);
        const QString states = c.fullDisk ? stateFolder() : path(QStringLiteral("plain")) + QStringLiteral("/state");
        const ScopedEnv state("XDG_STATE_HOME", states.toLocal8Bit());
        const QByteArray patched = layout(32, ItemAt, QByteArray::fromHex("4142020304050607"));
        const QString file =
            openFile(QStringLiteral("item-%1.bin").arg(int(c.fullDisk)), layout(32, ItemAt, item0to7()), ItemAt);
        platform.questionAnswers = {false, true};
        edit([&](EditDialog& d) {
            select(EditType::Hexadecimal);
            type(QStringLiteral("41 42"));
            click(Button(d, "patchButton"));
            ASSERT_EQ(platform.questions.size(), 1u);
            EXPECT_EQ(platform.questionDefaults, std::vector{Platform::DefaultAnswer::No});
            EXPECT_TRUE(platform.questions[0].startsWith(QStringLiteral("L'historique ")));
            const QString asked = c.reason + QStringLiteral("\nWrite to the file all the same, without keeping the "
                                                            "bytes it replaces?");
            EXPECT_TRUE(platform.questions[0].contains(asked))
                << platform.questions[0].toStdString();
            EXPECT_EQ(ReadFile(file), original_);
            EXPECT_FALSE(Button(d, "undoButton")->isEnabled());

            click(Button(d, "patchButton")); // No held for that write only: asked again, and Yes
            EXPECT_EQ(platform.questions.size(), 2u);
            EXPECT_EQ(hex(ReadFile(file)), hex(patched));
            EXPECT_TRUE(Button(d, "undoButton")->isEnabled());
            click(Button(d, "undoButton")); // not asked again
            EXPECT_EQ(hex(ReadFile(file)), hex(original_));
        });
        ShowPatchStrings(platform, mainWindow(), [&](PatchStringsDialog& d) {
            Overtype(d, 0, QStringLiteral("Q"));
            QTest::mouseClick(Button(d, "patchButton"), Qt::LeftButton);
        });
        EXPECT_EQ(ReadFile(file).at(ItemAt), 'Q');
        EXPECT_EQ(platform.questions.size(), 2u);
        EXPECT_TRUE(platform.exceptions.empty());
        EXPECT_TRUE(historyOf(file).empty());

        open(file); // opened anew: asked anew
        EXPECT_FALSE(write(0, "R", "Edit"));
        EXPECT_EQ(platform.questions.size(), 3u);
        EXPECT_EQ(ReadFile(file).at(0), original_.at(0));
        platform.clearRecords();
    }
}

// --- Identity --------------------------------------------------------------

// A file replaced by another under its name (saved by rename) does not get
// the old file's history, and never has it written over.
TEST_F(HistoryTest, AFileReplacedUnderItsNameIsNotOfferedTheOldHistory)
{
    const QString file = openFile(QStringLiteral("data.bin"), counting(64));
    ASSERT_TRUE(write(4, "AB", "Edit"));
    const QString oldHistory = historyPath(file);
    const QByteArray oldText = ReadFile(oldHistory);
    ASSERT_EQ(historyOf(file).size(), 1u);

    const QString replacement = writeFile(QStringLiteral("data.new"), counting(64));
    ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(file).constData()), 0);
    open(file);
    platform.clearRecords();
    showHistory([&](HistoryDialog& d) { EXPECT_TRUE(rows(d).empty()); });
    const HistoryReport report = HistoryOf(file);
    EXPECT_EQ(report.exitCode, 1);
    EXPECT_TRUE(report.standardOutput.isEmpty());

    // Even a history found at the new file's place is not taken when it
    // names another file: not listed, and not written over.
    const QString newHistory = historyPath(file);
    ASSERT_NE(newHistory, oldHistory);
    ASSERT_TRUE(QFile::copy(oldHistory, newHistory));
    showHistory([&](HistoryDialog& d) { EXPECT_TRUE(rows(d).empty()); });
    EXPECT_TRUE(HistoryOf(file).standardOutput.isEmpty());
    EXPECT_FALSE(write(8, "C", "Edit")); // the question, answered No
    EXPECT_EQ(platform.questions.size(), 1u);
    EXPECT_EQ(ReadFile(newHistory), oldText);
    EXPECT_EQ(ReadFile(oldHistory), oldText);
    EXPECT_EQ(ReadFile(file), counting(64));
}

// --- Dump > History... -----------------------------------------------------

TEST_F(HistoryTest, WithNoFileOpenHistoryIsRefusedWithTheFilesError)
{
    for (bool afterAFailedOpen : {false, true}) {
        SCOPED_TRACE(afterAFailedOpen ? "after a failed open" : "never opened");
        if (afterAFailedOpen) {
            openFile(QStringLiteral("data.bin"), counting(16));
            open(path(QStringLiteral("missing.bin")));
        }
        platform.clearRecords();
        mainWindow().historyAction()->trigger();
        EXPECT_EQ(platform.exceptions, std::vector<QString>{"Fichier non ouvert."});
        EXPECT_TRUE(platform.modalShown.empty());
    }
}

TEST_F(HistoryTest, TheListShowsEachWriteNewestFirst)
{
    const ScopedEnv zone("TZ", ZoneText);
    const QString file = openFile(QStringLiteral("data.bin"), counting(64), 0x10);
    ASSERT_TRUE(write(4, "AAAA", "Edit"));
    ASSERT_TRUE(write(40, QByteArray(20, 'C'), "Patch-strings"));
    ASSERT_TRUE(write(10, "BB", "Edit-Undo"));
    const std::vector<HistoryEntry> entries = historyOf(file);
    ASSERT_EQ(entries.size(), 3u);
    showHistory([&](HistoryDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("History"));
        const std::vector<QStringList> expected = {
            {zoneTime(entries[2].time), "0000000A", "0A 0B", "42 42", "Edit-Undo", "written"},
            {zoneTime(entries[1].time), "00000028", "28 29 2A 2B 2C 2D 2E 2F 30 31 32 33 34 35 36 37 ...",
             "43 43 43 43 43 43 43 43 43 43 43 43 43 43 43 43 ...", "Patch-strings", "written"},
            {zoneTime(entries[0].time), "00000004", "04 05 06 07", "41 41 41 41", "Edit", "written"},
        };
        EXPECT_EQ(rows(d), expected);
        EXPECT_EQ(Named<QTreeWidget>(d, "list")->currentItem(), Named<QTreeWidget>(d, "list")->topLevelItem(0));
        EXPECT_TRUE(Button(d, "putBackButton")->isEnabled());
    });
    EXPECT_EQ(mainWindow().file().pointer(), 0x10);

    // Above 4 GiB the addresses have the file's own width.
    ASSERT_TRUE(MakeSparse(path(QStringLiteral("big.bin")), 0x100000010LL));
    open(path(QStringLiteral("big.bin")));
    ASSERT_TRUE(write(0x100000004LL, "Z", "Edit"));
    showHistory([&](HistoryDialog& d) {
        ASSERT_EQ(rows(d).size(), 1u);
        EXPECT_EQ(rows(d)[0][HistoryDialog::AddressColumn], QStringLiteral("100000004"));
        EXPECT_EQ(rows(d)[0][HistoryDialog::BeforeColumn], QStringLiteral("00"));
    });
    EXPECT_TRUE(platform.exceptions.empty());
}

// Put back of the oldest of three writes asks first, counting the two newer
// ones that go with it; then the file's first bytes again, the pointer where
// it was, and the three writes listed as put back. Choosing the first
// put-back writes all three again: the file as it was before that put-back.
TEST_F(HistoryTest, PutBackOfTheOldestRestoresTheFileAndCanItselfBePutBack)
{
    const ScopedEnv zone("TZ", ZoneText);
    const QString file = openFile(QStringLiteral("data.bin"), counting(64), 0x10);
    ASSERT_TRUE(write(4, "AAAA", "Edit"));
    ASSERT_TRUE(write(6, "BBBBBB", "Patch-strings")); // over part of the first
    ASSERT_TRUE(write(40, QByteArray(20, 'C'), "Edit"));
    const QByteArray afterThree = ReadFile(file);
    const std::vector<HistoryEntry> three = historyOf(file);
    ASSERT_EQ(three.size(), 3u);

    showHistory([&](HistoryDialog& d) {
        platform.questionAnswers.push_back(true);
        putBack(d, 2);
        ASSERT_EQ(platform.questions.size(), 1u);
        EXPECT_EQ(platform.questions[0],
                  QStringLiteral("Putting back the write of %1 at 00000004 puts back 2 newer writes with it, newest "
                                 "first.\nPut back 3 writes?")
                      .arg(zoneTime(three[0].time)));
        EXPECT_EQ(platform.questionDefaults[0], Platform::DefaultAnswer::No);
        EXPECT_EQ(hex(ReadFile(file)), hex(original_));
        EXPECT_EQ(lastLogLines(2), (QStringList{"** Put back 3 writes", ""}));
        EXPECT_EQ(mainWindow().file().pointer(), 0x10);
        EXPECT_EQ(mainWindow().file().bytes().position(), 0x10);
        const std::vector<HistoryEntry> six = historyOf(file);
        ASSERT_EQ(six.size(), 6u);
        // Each write names the put-back that took it back.
        EXPECT_EQ(states(d), (QStringList{"written", "written", "written", "put back " + zoneTime(six[3].time),
                                          "put back " + zoneTime(six[4].time), "put back " + zoneTime(six[5].time)}));
        EXPECT_EQ(rows(d)[0][HistoryDialog::CommandColumn], QStringLiteral("Put-back"));

        platform.questionAnswers.push_back(true);
        putBack(d, 2); // the first Put-back, and the two after it
        EXPECT_EQ(platform.questions.size(), 2u);
        EXPECT_EQ(hex(ReadFile(file)), hex(afterThree));
        EXPECT_EQ(lastLogLines(2), (QStringList{"** Put back 3 writes", ""}));
    });
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(platform.exceptions.empty());
    EXPECT_EQ(mainWindow().file().pointer(), 0x10);
    EXPECT_EQ(mainWindow().file().bytes().position(), 0x10);

    const std::vector<HistoryEntry> all = untimed(historyOf(file));
    ASSERT_EQ(all.size(), 9u);
    const std::vector<HistoryEntry> putBacks(all.begin() + 3, all.begin() + 6);
    EXPECT_EQ(putBacks, (std::vector{entry(40, QByteArray(20, 'C'), counting(64).mid(40, 20), "Put-back"),
                                     entry(6, "BBBBBB", "AA" + counting(64).mid(8, 4), "Put-back"),
                                     entry(4, "AAAA", counting(64).mid(4, 4), "Put-back")}));
    // The put-backs taken back in turn, newest first.
    for (std::size_t i = 6; i < 9; ++i)
        EXPECT_EQ(all[i], entry(all[11 - i].address, all[11 - i].after, all[11 - i].before, "Put-back")) << i;
}

// The question's No writes nothing; a write already put back is left out
// of a later put-back, so that choosing an older row takes back only what
// is still in the file, and the question counts only that.
TEST_F(HistoryTest, PutBackAsksBeforeNewerWritesAndLeavesOutThoseAlreadyPutBack)
{
    const ScopedEnv zone("TZ", ZoneText);
    const QString file = openFile(QStringLiteral("data.bin"), counting(64));
    ASSERT_TRUE(write(4, "A", "Edit"));
    ASSERT_TRUE(write(8, "B", "Edit"));
    ASSERT_TRUE(write(12, "C", "Edit"));
    const QByteArray written = ReadFile(file);
    const std::vector<HistoryEntry> three = historyOf(file);

    showHistory([&](HistoryDialog& d) {
        platform.questionAnswers.push_back(false);
        putBack(d, 2);
        EXPECT_EQ(platform.questions.size(), 1u);
        EXPECT_EQ(ReadFile(file), written);
        putBack(d, 1); // B, the middle one: C goes with it
        EXPECT_EQ(platform.questions.size(), 2u);
        EXPECT_EQ(ReadFile(file), written) << "No (the queue is empty) wrote";
        putBack(d, 0); // C alone: no question
        EXPECT_EQ(platform.questions.size(), 2u);
        EXPECT_EQ(ReadFile(file).at(12), counting(64).at(12));

        // Rows now: the put-back of C, C, B, A. A takes B with it, not C again.
        platform.questionAnswers.push_back(true);
        putBack(d, 3);
        ASSERT_EQ(platform.questions.size(), 3u);
        EXPECT_EQ(platform.questions[2],
                  QStringLiteral("Putting back the write of %1 at 00000004 puts back 1 newer write with it, newest "
                                 "first.\nPut back 2 writes?")
                      .arg(zoneTime(three[0].time)));
        EXPECT_EQ(lastLogLines(2), (QStringList{"** Put back 2 writes", ""}));
    });
    EXPECT_EQ(hex(ReadFile(file)), hex(counting(64)));
    const std::vector<HistoryEntry> all = untimed(historyOf(file));
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[4], entry(8, "B", counting(64).mid(8, 1), "Put-back"));
    EXPECT_EQ(all[5], entry(4, "A", counting(64).mid(4, 1), "Put-back"));
    EXPECT_TRUE(platform.messages.empty());
}

// Bytes another program wrote since stop the put-back at that write, with a
// warning naming it; nothing is written for it or for the older ones.
TEST_F(HistoryTest, PutBackStopsAtAWriteAnotherProgramChanged)
{
    const ScopedEnv zone("TZ", ZoneText);
    const QString file = openFile(QStringLiteral("data.bin"), counting(64), 0x10);
    ASSERT_TRUE(write(4, "AAAA", "Edit"));
    ASSERT_TRUE(write(6, "BBBBBB", "Patch-strings"));
    ASSERT_TRUE(write(40, QByteArray(20, 'C'), "Edit"));
    ASSERT_TRUE(OverwriteFile(file, 10, "x"));
    const QByteArray changed = ReadFile(file);
    const std::vector<HistoryEntry> three = historyOf(file);
    ASSERT_EQ(three.size(), 3u);

    showHistory([&](HistoryDialog& d) {
        EXPECT_EQ(states(d), (QStringList{"written", "changed since", "changed since"}));
        platform.questionAnswers.push_back(true);
        putBack(d, 2);
    });
    QByteArray expected = changed;
    expected.replace(40, 20, counting(64).mid(40, 20));
    EXPECT_EQ(hex(ReadFile(file)), hex(expected));
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].kind, AlertKind::Warning);
    EXPECT_EQ(platform.messages[0].text,
              QStringLiteral("The write of %1 at 00000006 was not put back: the file no longer holds the bytes it "
                             "wrote there, another program changed them. 1 newer write was put back.")
                  .arg(zoneTime(three[1].time)));
    EXPECT_EQ(lastLogLines(2), (QStringList{"** Put back 1 write", ""}));
    const std::vector<HistoryEntry> all = untimed(historyOf(file));
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[3], entry(40, QByteArray(20, 'C'), counting(64).mid(40, 20), "Put-back"));
    EXPECT_EQ(mainWindow().file().pointer(), 0x10);
}

// Enter in the list closes the dialog: a put-back is never made by a key
// pressed to confirm something else.
TEST_F(HistoryTest, EnterClosesTheListWithoutPuttingBack)
{
    const QString file = openFile(QStringLiteral("data.bin"), counting(64));
    ASSERT_TRUE(write(4, "A", "Edit"));
    const QByteArray written = ReadFile(file);
    bool open = true;
    showHistory([&](HistoryDialog& d) {
        Named<QTreeWidget>(d, "list")->setFocus();
        QTest::keyClick(Named<QTreeWidget>(d, "list"), Qt::Key_Return);
        open = d.isVisible();
        if (open) QTest::mouseClick(Button(d, "closeButton"), Qt::LeftButton);
    });
    EXPECT_FALSE(open);
    EXPECT_EQ(hex(ReadFile(file)), hex(written));
    EXPECT_EQ(historyOf(file).size(), 1u);
}

// A put-back whose write fails shows the error and leaves the file where
// the pointer is, so that the next command reads from there.
TEST_F(HistoryTest, AFailedPutBackLeavesTheFileAtThePointer)
{
    const QString file = openFile(QStringLiteral("data.bin"), counting(64), 0x10);
    ASSERT_TRUE(write(4, "AAAA", "Edit"));
    ASSERT_TRUE(write(40, "CC", "Edit"));
    const QByteArray written = ReadFile(file);
    showHistory([&](HistoryDialog& d) {
        InjectedFaults faults;
        faults.failWriteAfter(0, EIO);
        platform.questionAnswers.push_back(true);
        putBack(d, 1);
    });
    ASSERT_EQ(platform.exceptions.size(), 1u);
    EXPECT_TRUE(platform.exceptions[0].startsWith(QStringLiteral("Échec de l'écriture dans "))) << platform.exceptions[0].toStdString();
    EXPECT_EQ(hex(ReadFile(file)), hex(written));
    EXPECT_EQ(mainWindow().file().pointer(), 0x10);
    EXPECT_EQ(mainWindow().file().bytes().position(), 0x10);
}

// The history of a big file that was cut down (same file, same name) still
// names its writes past the new end with all their digits.
TEST_F(HistoryTest, AWritePastTheEndOfACutFileShowsItsWholeAddress)
{
    const QString file = path(QStringLiteral("cut.bin"));
    ASSERT_TRUE(MakeSparse(file, (std::int64_t(1) << 32) + 64));
    open(file);
    ASSERT_TRUE(write(0x100000010, "A", "Edit"));
    {
        QFile f(file);
        ASSERT_TRUE(f.resize(64));
    }
    open(file);
    platform.clearRecords();
    showHistory([&](HistoryDialog& d) {
        ASSERT_EQ(rows(d).size(), 1u);
        EXPECT_EQ(rows(d)[0][HistoryDialog::AddressColumn], QStringLiteral("100000010"));
        EXPECT_EQ(rows(d)[0][HistoryDialog::StateColumn], QStringLiteral("changed since"));
    });
    EXPECT_TRUE(platform.exceptions.empty());
}

// In a read-only run the history of an earlier run shows, and Put back is
// refused before anything is written.
TEST_F(HistoryTest, InAReadOnlyRunTheListShowsAndPutBackIsRefused)
{
    const QString file = openFile(QStringLiteral("data.bin"), counting(64));
    ASSERT_TRUE(write(4, "AB", "Edit"));
    const QByteArray written = ReadFile(file);
    const QByteArray historyText = ReadFile(historyPath(file));

    mainWindow().setReadOnlyRun();
    open(file);
    ASSERT_TRUE(mainWindow().file().isReadOnly());
    platform.clearRecords();
    showHistory([&](HistoryDialog& d) {
        EXPECT_EQ(states(d), QStringList{"written"});
        putBack(d, 0);
        EXPECT_EQ(states(d), QStringList{"written"});
    });
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, ReadOnlyText);
    EXPECT_EQ(platform.messages[0].kind, AlertKind::Warning);
    EXPECT_TRUE(platform.exceptions.empty());
    EXPECT_EQ(ReadFile(file), written);
    EXPECT_EQ(ReadFile(historyPath(file)), historyText);
    EXPECT_FALSE(log().contains(QStringLiteral("** Put back 0 writes")));
}

// --- A crash between the history and the file ------------------------------

namespace {
const char* const CrashFileVariable = "TOLVEX_HISTORY_CRASH_FILE";
const char* const CrashStateVariable = "TOLVEX_HISTORY_CRASH_STATE";
} // namespace

// The child: patches a byte and is killed as the file is about to be written.
TEST_F(HistoryCrashChild, PatchesAByteAndIsKilledAsTheFileIsWritten)
{
    const QString file = qEnvironmentVariable(CrashFileVariable);
    const QString state = qEnvironmentVariable(CrashStateVariable);
    if (file.isEmpty() || state.isEmpty())
        GTEST_SKIP() << "run by HistoryTest.ACrashBetweenTheHistoryAndTheFileLeavesTheEntryNotWritten";
    qputenv("XDG_STATE_HOME", state.toLocal8Bit());
    open(file);
    goTo(QString::number(ItemAt, 16));
    KillOnDataWrite kill;
    edit([&](EditDialog& d) {
        select(EditType::Byte);
        type(QStringLiteral("255"));
        click(Button(d, "patchButton"));
    });
    ADD_FAILURE() << "still running after the file's write";
}

TEST_F(HistoryTest, ACrashBetweenTheHistoryAndTheFileLeavesTheEntryNotWritten)
{
    const QString file = writeFile(QStringLiteral("item.bin"), layout(32, ItemAt, item0to7()));
    const QByteArray before = ReadFile(file);
    const QString state = path(QStringLiteral("crash-state"));
    const QString childTemp = path(QStringLiteral("child-tmp")); // the child's own temporary folders, removed with ours
    ASSERT_TRUE(QDir().mkpath(childTemp));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(CrashFileVariable), file);
    env.insert(QString::fromLatin1(CrashStateVariable), state);
    env.insert(QStringLiteral("XDG_STATE_HOME"), state);
    env.insert(QStringLiteral("TMPDIR"), childTemp);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=HistoryCrashChild.*")});
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();
    EXPECT_EQ(child.exitCode(), SIGKILL);
    EXPECT_EQ(ReadFile(file), before);

    // A new run over the same histories.
    const ScopedEnv histories("XDG_STATE_HOME", state.toLocal8Bit());
    EXPECT_EQ(untimed(historyOf(file)), (std::vector{entry(ItemAt, QByteArray(1, '\0'), "\xFF", "Edit")}));
    open(file);
    platform.clearRecords();
    showHistory([&](HistoryDialog& d) {
        ASSERT_EQ(states(d), QStringList{"not written"});
        putBack(d, 0);
    });
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(historyOf(file).size(), 1u);
    EXPECT_EQ(lastLogLines(2), (QStringList{"** Put back 0 writes", ""}));
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(platform.exceptions.empty());
}

// --- The command line ------------------------------------------------------

// `tolvex --history FILE` prints the history a session wrote, oldest first,
// at the local time; a file without one ends with 1 and one line.
TEST_F(HistoryTest, TheProgramPrintsAFilesHistoryOldestFirst)
{
    const QString file = openFile(QStringLiteral("data.bin"), counting(64));
    ASSERT_TRUE(write(4, "AB", "Edit"));
    ASSERT_TRUE(write(0x30, QByteArray(3, 'C'), "Patch-strings"));
    const std::vector<HistoryEntry> entries = historyOf(file);
    ASSERT_EQ(entries.size(), 2u);
    writeFile(QStringLiteral("other.bin"), "no history");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_STATE_HOME"), stateFolder());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder());
    env.insert(QStringLiteral("TZ"), QString::fromLatin1(ZoneText));
    env = WithoutDisplay(env);
    const auto run = [&](const QString& name) {
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(dir.path()); // the name as typed there
        program.start(QStringLiteral(TOLVEX_BINARY), {QStringLiteral("--history"), name});
        EXPECT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        return std::tuple{program.exitCode(), QString::fromLocal8Bit(program.readAllStandardOutput()),
                          QString::fromLocal8Bit(program.readAllStandardError())};
    };

    const auto [code, out, err] = run(QStringLiteral("data.bin"));
    EXPECT_EQ(code, 0) << err.toStdString();
    EXPECT_EQ(out, zoneTime(entries[0].time) + QStringLiteral("  00000004  04 05  ->  41 42  Edit  written\n")
                       + zoneTime(entries[1].time)
                       + QStringLiteral("  00000030  30 31 32  ->  43 43 43  Patch-strings  written\n"));
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();

    const auto [noCode, noOut, noErr] = run(QStringLiteral("other.bin"));
    EXPECT_EQ(noCode, 1);
    EXPECT_TRUE(noOut.isEmpty()) << noOut.toStdString();
    EXPECT_EQ(noErr.count(u'\n'), 1) << noErr.toStdString();
    EXPECT_TRUE(noErr.endsWith(u'\n'));
    EXPECT_TRUE(noErr.contains(path(QStringLiteral("other.bin")))) << noErr.toStdString();
}

// --no-history: the writes go to the file alone, and the caption says so.
TEST_F(HistoryTest, ANoHistoryRunKeepsNoHistoryAndSaysSo)
{
    mainWindow().setNoHistoryRun();
    EXPECT_TRUE(mainWindow().windowTitle().endsWith(QStringLiteral(" (no history)")));
    const QString file = openFile(QStringLiteral("item.bin"), layout(32, ItemAt, item0to7()), ItemAt);
    EXPECT_EQ(mainWindow().windowTitle(), file.toUpper() + QStringLiteral(" (no history)"));
    edit([&](EditDialog& d) {
        select(EditType::Byte);
        type(QStringLiteral("255"));
        click(Button(d, "patchButton"));
    });
    EXPECT_EQ(ReadFile(file).at(ItemAt), char(0xFF));
    EXPECT_TRUE(platform.questions.empty());
    EXPECT_TRUE(platform.exceptions.empty());
    EXPECT_TRUE(historyOf(file).empty());
    EXPECT_FALSE(QFileInfo::exists(HistoryFolder()));
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "support/Fixture.h"

#include "app/recent/RecentFiles.h"
#include "support/Files.h"
#include "support/Controls.h"

#include <QDir>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>
#include <QWindow>

namespace {

// Drives the program's windows through the recent-file entries of the File menu and checks what
// the user would then see. A test usually writes files, opens them, perhaps restarts, and triggers
// an entry found by its number. The windows and the scripted platform are shared by all the steps
// of a test, so records are cleared between the preparation and the step under test. Closing the
// windows writes the list to the INI file and creating them reads it back. Menu items are
// therefore looked up again after a restart.
class RecentFilesMenuTest : public TolvexTest {
protected:
    QString iniPath() const { return path(QStringLiteral("config/Tolvex.INI")); }

    QByteArray ini() const { return ReadFile(iniPath(), "<missing>"); }

    // The recent-file items at the end of the File menu, separator first.
    QList<RecentFileAction*> recentItems()
    {
        // Keeps the menu's order. The separator passes the cast too, so two recorded files give
        // three items, the separator at index 0.
        QList<RecentFileAction*> items;
        for (QAction* a : menu("fileMenu")->actions())
            if (auto* item = dynamic_cast<RecentFileAction*>(a)) items << item;
        return items;
    }

    // Searches by the number shown in the caption, 1 being the topmost, not by position. A missing
    // number is a test failure but does not stop the test, and callers use the result at once, so
    // ask only for a number the list holds.
    QAction* entry(int number)
    {
        for (RecentFileAction* item : recentItems())
            if (item->number == number) return item;
        ADD_FAILURE() << "no entry " << number;
        return nullptr;
    }

    // Ends this run the way the program ends, and starts the next one.
    void restart()
    {
        // The old windows must be gone first, because closing them saves the list. A plain
        // assignment would create the new ones before destroying the old, and they would read the
        // INI file too early.
        windows.reset();
        windows = CreateAppWindows();
    }

    // Qt reads a single ampersand in a menu text as the mark of a shortcut key, so a literal one
    // is doubled: "R&D" is shown from "R&&D". The name comes by value because replace() changes it
    // in place.
    static QString escaped(QString name) { return name.replace('&', QStringLiteral("&&")); }
};

} // namespace

TEST_F(RecentFilesMenuTest, TheNextRunShowsTheFilesOfThisOneMostRecentFirst)
{
    // The name carries characters with a meaning elsewhere: "&" in a menu text, "=" and ";" in an
    // INI file. It has to come back whole after the restart.
    const QString a = writeFile("R&D =1;a.bin", counting(16));
    const QString b = writeFile("b.bin", counting(32));
    EXPECT_TRUE(recentItems().isEmpty()); // nothing yet: not even a separator

    open(a);
    open(b);
    EXPECT_EQ(mainWindow().recentFiles()->entries(), QStringList({b, a}));
    restart();

    EXPECT_EQ(ini(), "[MRUs]\nF0=" + b.toUtf8() + "\nF1=" + a.toUtf8() + "\n");
    const auto items = recentItems();
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(items[0]->isSeparator());
    // The last three actions are the separator and the two entries, so the fourth from the end is
    // the last of the menu's own items.
    EXPECT_EQ(menu("fileMenu")->actions().at(menu("fileMenu")->actions().size() - 4), mainWindow().quitAction());
    // Only the two ends are compared, since the middle of a caption depends on the temporary
    // folder and may be shortened.
    EXPECT_TRUE(items[1]->text().startsWith("&1 ") && items[1]->text().endsWith("/b.bin")) << items[1]->text().toStdString();
    EXPECT_TRUE(items[2]->text().startsWith("&2 ") && items[2]->text().endsWith(escaped("/R&D =1;a.bin")))
        << items[2]->text().toStdString();
    EXPECT_EQ(mainWindow().recentFiles()->entries(), QStringList({b, a}));
    // Loading the list opens none of its files.
    EXPECT_TRUE(mainWindow().file().name().isEmpty());
}

TEST_F(RecentFilesMenuTest, ReopeningAnEntryOpensItAndKeepsTheOrder)
{
    // The sizes differ, so the size checks below tell which file is open: 1234 is 4D2 in
    // hexadecimal.
    const QString a = writeFile("a.bin", counting(1234));
    const QString b = writeFile("b.bin", counting(16));
    open(a);
    open(b);
    platform.clearRecords();

    entry(2)->trigger();
    EXPECT_EQ(mainWindow().file().name(), a);
    EXPECT_EQ(mainWindow().file().size(), 1234);
    EXPECT_EQ(mainWindow().file().pointer(), 0);
    EXPECT_EQ(mainWindow().windowTitle(), a.toUpper());
    EXPECT_EQ(log(), QStringList({"File size: 1234 (000004D2)", ""})); // b's log was cleared
    EXPECT_EQ(mainWindow().statusText(), "  File size: 1234 (000004D2)");
    // Triggering an entry leaves the order alone, whereas open(a) would have moved a to the top.
    EXPECT_EQ(mainWindow().recentFiles()->entries(), QStringList({b, a}));
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(platform.exceptions.empty());

    // The reopened file is really open at address 0.
    mainWindow().dumpNext256Action()->trigger();
    // The size line and the empty line take indexes 0 and 1, so the dump begins at index 2.
    EXPECT_TRUE(log().at(2).startsWith("00000000")) << log().at(2).toStdString();
}

TEST_F(RecentFilesMenuTest, ReopeningADeletedFileSaysFileNotFoundAndKeepsTheEntry)
{
    const QString a = writeFile("a.bin", counting(16));
    const QString b = writeFile("b.bin", counting(300));
    open(a);
    open(b);
    ASSERT_TRUE(QFile::remove(a));
    platform.clearRecords();

    entry(2)->trigger();
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "File not found!");
    EXPECT_EQ(platform.messages[0].kind, AlertKind::Error);
    EXPECT_EQ(platform.beeps, std::vector<BeepKind>({BeepKind::Exclamation}));
    EXPECT_TRUE(platform.exceptions.empty());
    // The failed reopen does not fall back to b, which was open before: no file is open now,
    // though the title already names a.
    EXPECT_TRUE(mainWindow().file().name().isEmpty());
    EXPECT_FALSE(mainWindow().file().bytes().isOpen());
    EXPECT_EQ(mainWindow().file().size(), 300); // keeps its former value
    EXPECT_EQ(mainWindow().windowTitle(), a.toUpper());
    EXPECT_TRUE(log().isEmpty());
    EXPECT_EQ(mainWindow().recentFiles()->entries(), QStringList({b, a}));
    EXPECT_EQ(recentItems().size(), 3);

    // Without this the exclamation beep of the failed reopen would still be in the records.
    platform.clearRecords();
    mainWindow().rewindAction()->trigger(); // no file open: a beep only
    EXPECT_EQ(platform.beeps, std::vector<BeepKind>({BeepKind::Default}));
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(RecentFilesMenuTest, AnyFailureToReopenIsFileNotFound)
{
    // With no write permission the open fails. This needs a user bound by permission bits, which
    // root is not.
    const QString ro = writeFile("ro.bin", "x");
    QFile::setPermissions(ro, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString folder = path("folder");
    QDir().mkpath(folder);
    for (const QString& name : {ro, folder}) {
        open(name); // recorded, then the open fails
        platform.clearRecords();
        // The open has just put the name on top, so it is entry 1 in both rounds. The records were
        // cleared in between because the open reports its failure as an exception, the reopen as a
        // message.
        entry(1)->trigger();
        EXPECT_EQ(platform.messageTexts(), QStringList({"File not found!"})) << name.toStdString();
        EXPECT_TRUE(platform.exceptions.empty());
        EXPECT_FALSE(mainWindow().file().bytes().isOpen());
        EXPECT_TRUE(mainWindow().file().name().isEmpty());
    }
    EXPECT_EQ(mainWindow().recentFiles()->entries(), QStringList({folder, ro}));
}

TEST_F(RecentFilesMenuTest, OpenRecordsTheNameBeforeTheOpenFails)
{
    const QString a = writeFile("a.bin", counting(16));
    const QString missing = path("missing.bin");
    open(a);
    open(missing);
    EXPECT_EQ(platform.exceptions.size(), 1u);
    EXPECT_EQ(mainWindow().recentFiles()->entries(), QStringList({missing, a}));
    open(a); // already listed: moves to the top
    EXPECT_EQ(mainWindow().recentFiles()->entries(), QStringList({a, missing}));

    platform.fileAnswers.push_back(std::nullopt); // a cancelled dialog records nothing
    mainWindow().openAction()->trigger();
    EXPECT_EQ(mainWindow().recentFiles()->entries(), QStringList({a, missing}));
}

// On Linux BOOT.BIN and boot.bin are two files: each keeps its entry, in
// this run and the next, and each entry reopens its own file.
TEST_F(RecentFilesMenuTest, NamesDifferingOnlyInCaseAreTwoEntriesEachReopeningItsOwnFile)
{
    // Different lengths and fill bytes let the size line and the text column of the dump show
    // which of the two files was opened.
    const QString upper = writeFile("BOOT.BIN", QByteArray(16, 'U'));
    const QString lower = writeFile("boot.bin", QByteArray(32, 'l'));
    open(upper);
    open(lower);
    open(upper);
    EXPECT_EQ(mainWindow().recentFiles()->entries(), QStringList({upper, lower}));
    restart();
    EXPECT_EQ(ini(), "[MRUs]\nF0=" + upper.toUtf8() + "\nF1=" + lower.toUtf8() + "\n");
    ASSERT_EQ(mainWindow().recentFiles()->entries(), QStringList({upper, lower}));

    struct Case { int entry; QString file; const char* sizeText; char written; };
    // Entry 2 comes first, then entry 1. The numbers stay valid because a reopen does not reorder
    // the list.
    const Case cases[] = {{2, lower, "File size: 32 (00000020)", 'l'}, {1, upper, "File size: 16 (00000010)", 'U'}};
    for (const Case& c : cases) {
        entry(c.entry)->trigger();
        EXPECT_EQ(mainWindow().file().name(), c.file);
        EXPECT_EQ(mainWindow().windowTitle(), c.file.toUpper());
        EXPECT_EQ(mainWindow().statusText(), "  " + QString::fromUtf8(c.sizeText));
        mainWindow().dumpNext256Action()->trigger();
        // Each reopen starts a fresh log, so one line for address 0 is expected in the second
        // round as well.
        const QStringList first = log().filter(QRegularExpression("^00000000:"));
        ASSERT_EQ(first.size(), 1);
        EXPECT_TRUE(first[0].endsWith(QString(16, QChar::fromLatin1(c.written)))) << first[0].toStdString();
    }
    EXPECT_EQ(mainWindow().recentFiles()->entries(), QStringList({upper, lower}));
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(platform.exceptions.empty());
}

TEST_F(RecentFilesMenuTest, AReopenDuringADumpIsRefusedWithABeep)
{
    const QString a = writeFile("a.bin", counting(16));
    const QString big = writeFile("big.bin", counting(4096));
    open(a);
    open(big);
    platform.clearRecords();
    // Looked up before the dump starts, since the timer's function only triggers it.
    QAction* reopenA = entry(2);
    // A zero timer fires when events are next processed, which here happens while the dump below
    // is running.
    QTimer::singleShot(0, &mainWindow(), [reopenA] { reopenA->trigger(); });
    mainWindow().dumpToEndAction()->trigger();
    EXPECT_EQ(platform.beeps, std::vector<BeepKind>({BeepKind::Default}));
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(mainWindow().file().name(), big);
    // The dump ran on to the end of all 4096 bytes in spite of the refused click.
    EXPECT_EQ(mainWindow().file().pointer(), 4096);
}

TEST_F(RecentFilesMenuTest, AnUnwritableConfigFolderAtTheEndShowsTheErrorNamingTheFile)
{
    open(writeFile("a.bin", counting(16)));
    const QString plain = writeFile("plain", "keep");
    // A plain file now stands where the config folder should be, so the INI file cannot be created
    // below it. It is set after the windows exist, so that the save at their end meets it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(plain));
    windows.reset();
    ASSERT_EQ(platform.exceptions.size(), 1u);
    EXPECT_TRUE(platform.exceptions[0].contains(plain + "/Tolvex.INI")) << platform.exceptions[0].toStdString();
    EXPECT_EQ(readFile("plain"), "keep");
    windows = CreateAppWindows(); // the next run starts with an empty list
    EXPECT_TRUE(recentItems().isEmpty());
}

TEST_F(RecentFilesMenuTest, OtherSectionsOfTolvexIniSurviveTheRun)
{
    // The first run must end before the INI file is prepared, or its own save at closing would
    // change the prepared text.
    windows.reset();
    const QByteArray other = "; kept\r\n[Window]\r\nLeft=1\r\n\r\n[MRUs]\r\nF0=/gone.bin\r\n";
    QDir().mkpath(path("config"));
    writeFile("config/Tolvex.INI", other);
    windows = CreateAppWindows();
    EXPECT_EQ(mainWindow().recentFiles()->entries(), QStringList({"/gone.bin"}));
    const QString a = writeFile("a.bin", counting(16));
    open(a);
    restart();
    // The other lines come back byte for byte, and the rewritten section keeps the file's CRLF
    // line ends. The entry loaded as F0 moves down to F1, although no such file was ever created.
    EXPECT_EQ(ini(), "; kept\r\n[Window]\r\nLeft=1\r\n\r\n[MRUs]\r\nF0=" + a.toUtf8() + "\r\nF1=/gone.bin\r\n");
}

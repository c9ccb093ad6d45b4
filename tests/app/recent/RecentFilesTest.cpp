// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/recent/RecentFiles.h"

#include "rtl/Errors.h"
#include "support/ScriptedPlatform.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A File menu with two items of its own and a list that saves nowhere unless told.
class RecentFilesTest : public ::testing::Test {
public: // the table's actions reach in through a reference
    // The platform goes in before the list exists. Saving is switched off at once because a new
    // list has it on and would write to its default INI file when destroyed. The menu gets its own
    // items before the list is attached, since an empty menu is treated differently.
    RecentFilesTest()
    {
        InstallPlatform(&platform);
        menu.addAction(QStringLiteral("&Open..."));
        menu.addAction(QStringLiteral("&Quit"));
        list = std::make_unique<RecentFiles>(nullptr);
        list->setAutoSave(false);
        list->setFileMenu(&menu);
    }
    // The list goes while the platform is still installed, because its destructor may save and
    // report a failure there. Left to the members' own destruction, it would go only after the
    // platform had been uninstalled.
    ~RecentFilesTest() override
    {
        list.reset();
        InstallPlatform(nullptr);
    }

    // Adds the names so that the first given ends up first.
    void fill(const QStringList& names)
    {
        // addFile puts a name on top, so the names are added from last to first: for A, B, C the
        // index runs 2, 1, 0. An empty list adds nothing.
        for (auto i = names.size(); i-- > 0;) list->addFile(names[i]);
    }

    static QStringList captions(const QWidget& box)
    {
        QStringList texts;
        for (QAction* a : box.actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    }

    static QList<RecentFileAction*> entryItems(const QWidget& box)
    {
        QList<RecentFileAction*> items;
        // The number test leaves out the items that stand for no file, such as the one that holds
        // the submenu, whose number is 0.
        for (QAction* a : box.actions())
            if (auto* item = dynamic_cast<RecentFileAction*>(a); item && item->number > 0) items << item;
        return items;
    }

    QString iniPath(const QString& name = QStringLiteral("list.ini")) const { return dir.filePath(name); }

    QByteArray readIni() const { return ReadFile(iniPath(), "<missing>"); }

    // A failed ASSERT leaves only this helper. The test is marked as failed but runs on.
    void writeIni(const QByteArray& text) const { ASSERT_TRUE(WriteFile(iniPath(), text)); }

    // Sets where to load and save without switching autoSave on, so the tests call loadFromIni and
    // saveToIni themselves.
    void useIni()
    {
        list->setAutoSaveName(iniPath());
        list->setAutoSaveKey(QStringLiteral("MRUs"));
    }

    ScriptedPlatform platform;
    QTemporaryDir dir;
    QMenu menu;
    std::unique_ptr<RecentFiles> list;
};

const QStringList OwnItems = {"&Open...", "&Quit"};

} // namespace

TEST_F(RecentFilesTest, ConstructionSetsTheDefaults)
{
    // A separate list, because the fixture's own already has saving off and a menu attached.
    RecentFiles fresh(nullptr);
    EXPECT_EQ(fresh.maximum(), 5);
    EXPECT_TRUE(fresh.removeOnClick());
    EXPECT_FALSE(fresh.useSubmenu());
    EXPECT_EQ(fresh.submenuName(), "Reopen");
    EXPECT_FALSE(fresh.onItemClick());
    EXPECT_EQ(fresh.fileMenu(), nullptr);
    EXPECT_TRUE(fresh.autoSave());
    EXPECT_EQ(fresh.autoSaveName(), "MyINI.INI");
    EXPECT_EQ(fresh.autoSaveKey(), "MRU Items");
    EXPECT_TRUE(fresh.entries().isEmpty());
    fresh.setAutoSave(false); // no save into the real config folder
}

TEST_F(RecentFilesTest, EdgeCasesOfTheListAndItsMenu)
{
    struct Case {
        const char* what;
        // Takes the fixture as an argument and reaches the list through it, since the loop below
        // gives every case a new list.
        std::function<void(RecentFilesTest&)> act;
        QStringList entries;
        QStringList items; // captions after the menu's own items; "-" is the separator
    };
    // As many names as the default maximum allows, so one more pushes out N5.
    const QStringList five = {"N1", "N2", "N3", "N4", "N5"};
    // The caption cases follow one rule: a name of up to 30 characters is shown whole, a longer
    // one as its first 11 characters, "...", and the last separator with the file name. The 40
    // characters of the image.bin path on D: thus become "D:\PROJECTS", "...", "\image.bin". The
    // number in front does not count towards the 30.
    const Case cases[] = {
        {"the move to the top", [](RecentFilesTest& t) { t.fill({"A", "B", "C", "D"}); t.list->addFile("C"); },
         {"C", "A", "B", "D"}, {"-", "&1 C", "&2 A", "&3 B", "&4 D"}},
        {"a new name drops the oldest", [&](RecentFilesTest& t) { t.fill(five); t.list->addFile("N0"); },
         {"N0", "N1", "N2", "N3", "N4"}, {"-", "&1 N0", "&2 N1", "&3 N2", "&4 N3", "&5 N4"}},
        {"names differing only in case are two entries",
         [](RecentFilesTest& t) { t.fill({"/fw/B.BIN", "/fw/BOOT.BIN"}); t.list->addFile("/fw/boot.bin"); },
         {"/fw/boot.bin", "/fw/B.BIN", "/fw/BOOT.BIN"}, {"-", "&1 /fw/boot.bin", "&2 /fw/B.BIN", "&3 /fw/BOOT.BIN"}},
        {"lowering maximum", [&](RecentFilesTest& t) { t.fill(five); t.list->setMaximum(3); },
         {"N1", "N2", "N3"}, {"-", "&1 N1", "&2 N2", "&3 N3"}},
        {"raising maximum keeps more",
         [&](RecentFilesTest& t) { t.fill(five); t.list->setMaximum(6); t.list->addFile("N0"); t.list->addFile("M"); },
         {"M", "N0", "N1", "N2", "N3", "N4"}, {"-", "&1 M", "&2 N0", "&3 N1", "&4 N2", "&5 N3", "&6 N4"}},
        {"maximum 0", [](RecentFilesTest& t) { t.list->setMaximum(0); t.list->addFile("A"); t.list->addFile("B"); },
         {}, {}},
        {"maximum 0 on a full list", [&](RecentFilesTest& t) { t.fill(five); t.list->setMaximum(0); }, {}, {}},
        {"the empty list", [](RecentFilesTest&) {}, {}, {}},
        {"the two caption examples",
         [](RecentFilesTest& t) { t.fill({"C:\\DATA\\A.BIN", "D:\\PROJECTS\\FIRMWARE\\BUILD\\OUT\\image.bin"}); },
         {"C:\\DATA\\A.BIN", "D:\\PROJECTS\\FIRMWARE\\BUILD\\OUT\\image.bin"},
         {"-", "&1 C:\\DATA\\A.BIN", "&2 D:\\PROJECTS...\\image.bin"}},
        {"30 characters whole, 31 shortened",
         [](RecentFilesTest& t) { t.fill({"C:\\DIRECTORY\\SUBDIR\\NAME12.BIN", "C:\\DIRECTORY\\SUBDIR\\NAME123.BIN"}); },
         {"C:\\DIRECTORY\\SUBDIR\\NAME12.BIN", "C:\\DIRECTORY\\SUBDIR\\NAME123.BIN"},
         {"-", "&1 C:\\DIRECTORY\\SUBDIR\\NAME12.BIN", "&2 C:\\DIRECTOR...\\NAME123.BIN"}},
        {"a path written with slashes, a colon, an ampersand",
         [](RecentFilesTest& t) {
             // Without a separator the file name starts after the colon, and the caption then
             // comes out longer than the name itself. The third path has only 12 characters, so it
             // is not shortened and just has its ampersand doubled.
             t.fill({"/home/user/projects/firmware/out/image.bin", "C:NAMEWITHOUTBACKSLASH_LONGER.BIN", "/tmp/R&D.bin"});
         },
         {"/home/user/projects/firmware/out/image.bin", "C:NAMEWITHOUTBACKSLASH_LONGER.BIN", "/tmp/R&D.bin"},
         {"-", "&1 /home/user/.../image.bin", "&2 C:NAMEWITHO...\\NAMEWITHOUTBACKSLASH_LONGER.BIN", "&3 /tmp/R&&D.bin"}},
    };
    for (const Case& c : cases) {
        menu.clear();
        // These must be in the menu before setFileMenu: with an empty menu the entries would go to
        // its parent instead, and this menu has none.
        menu.addAction(QStringLiteral("&Open..."));
        menu.addAction(QStringLiteral("&Quit"));
        list = std::make_unique<RecentFiles>(nullptr);
        list->setAutoSave(false);
        list->setFileMenu(&menu);
        c.act(*this);
        EXPECT_EQ(list->entries(), c.entries) << c.what;
        // Compares the whole menu, so a separator left behind by an emptied list would show up.
        EXPECT_EQ(captions(menu), OwnItems + c.items) << c.what;
        const auto items = entryItems(menu);
        for (int i = 0; i < items.size(); ++i) EXPECT_EQ(items[i]->number, i + 1) << c.what;
    }
}

TEST_F(RecentFilesTest, AClickReportsTheItemAndItsNameAndRemovesItOnlyWithRemoveOnClick)
{
    for (const bool remove : {true, false}) {
        list->setRemoveOnClick(remove);
        fill({"A", "B", "C"});
        QObject* sender = nullptr;
        QStringList clicked;
        list->setOnItemClick([&](QObject* s, const QString& name) {
            sender = s;
            clicked << name;
        });
        // Index 1 is B, the middle entry, so its removal also shows that the entry after it is
        // renumbered.
        RecentFileAction* second = entryItems(menu).at(1);
        second->trigger();
        // Only the addresses are compared. The item is not used again, as the click may have
        // rebuilt the menu.
        EXPECT_EQ(sender, second);
        EXPECT_EQ(clicked, QStringList({"B"}));
        if (remove) {
            EXPECT_EQ(list->entries(), QStringList({"A", "C"}));
            EXPECT_EQ(captions(menu), OwnItems + QStringList({"-", "&1 A", "&2 C"}));
        } else {
            EXPECT_EQ(list->entries(), QStringList({"A", "B", "C"}));
            EXPECT_EQ(captions(menu), OwnItems + QStringList({"-", "&1 A", "&2 B", "&3 C"}));
        }
        // A maximum of 0 empties the list, and 5 restores the default, so the second round starts
        // from nothing.
        list->setMaximum(0);
        list->setMaximum(5);
    }
}

TEST_F(RecentFilesTest, AHandlerThatChangesTheListLosesNothingButTheClickedName)
{
    fill({"A", "B", "C"});
    // During the click the list becomes N, A, B, C. Removing whatever stands at B's old index 1
    // would lose A, so the removal has to go by name.
    list->setOnItemClick([&](QObject*, const QString&) { list->addFile("N"); });
    entryItems(menu).at(1)->trigger(); // B, which the handler moves to third place
    EXPECT_EQ(list->entries(), QStringList({"N", "A", "C"}));
    EXPECT_EQ(captions(menu), OwnItems + QStringList({"-", "&1 N", "&2 A", "&3 C"}));
}

TEST_F(RecentFilesTest, AnExceptionInTheHandlerReachesTheExceptionDisplay)
{
    fill({"A"});
    // The exception must not leave trigger(): it ends in the platform's exception display, which
    // records its text.
    list->setOnItemClick([](QObject*, const QString&) { throw rtl::Exception("boom"); });
    entryItems(menu).at(0)->trigger();
    EXPECT_EQ(platform.exceptions, std::vector<QString>({"boom"}));
}

TEST_F(RecentFilesTest, TheSubmenuHoldsTheEntries)
{
    fill({"A", "B"});
    list->setUseSubmenu(true);
    EXPECT_EQ(captions(menu), OwnItems + QStringList({"-", "Reopen"}));
    // The submenu hangs on the last item of the File menu. Its entries need no separator of their
    // own, as that stays in the File menu.
    QMenu* submenu = menu.actions().last()->menu<QMenu*>();
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(captions(*submenu), QStringList({"&1 A", "&2 B"}));
    EXPECT_EQ(dynamic_cast<RecentFileAction*>(menu.actions().last())->number, 0);

    // A change of name or of useSubmenu shows in the menu at once, without another addFile.
    list->setSubmenuName("Recent");
    EXPECT_EQ(captions(menu), OwnItems + QStringList({"-", "Recent"}));
    list->setUseSubmenu(false);
    EXPECT_EQ(captions(menu), OwnItems + QStringList({"-", "&1 A", "&2 B"}));
}

TEST_F(RecentFilesTest, AnEmptyFileMenuGetsTheItemsJustBeforeItInItsParent)
{
    // The menus of this test are destroyed before the fixture's list, which therefore has to cope
    // with losing them.
    QMenu parent;
    parent.addAction("First");
    QMenu recent("Recent");
    parent.addMenu(&recent);
    parent.addAction("Last");
    // Filled while still attached to the fixture's menu, so that the switch has items to take away
    // there.
    fill({"A", "B"});
    list->setFileMenu(&recent);
    EXPECT_EQ(captions(menu), OwnItems); // the old menu loses its items
    EXPECT_EQ(captions(parent), QStringList({"First", "-", "&1 A", "&2 B", "Recent", "Last"}));
    // The items are rebuilt in the same place before "Recent", with no second separator and no
    // leftovers.
    list->addFile("C");
    EXPECT_EQ(captions(parent), QStringList({"First", "-", "&1 C", "&2 A", "&3 B", "Recent", "Last"}));

    // A menu that nothing holds and that has no items: nowhere to show them.
    QMenu alone;
    list->setFileMenu(&alone);
    EXPECT_EQ(captions(parent), QStringList({"First", "Recent", "Last"}));
    EXPECT_TRUE(alone.actions().isEmpty());
}

TEST_F(RecentFilesTest, ADestroyedFileMenuIsForgotten)
{
    auto gone = std::make_unique<QMenu>();
    gone->addAction("x");
    list->setFileMenu(gone.get());
    // The menu dies while the list still points to it. The list must drop the pointer by itself,
    // or the addFile below would reach into a destroyed menu.
    gone.reset();
    EXPECT_EQ(list->fileMenu(), nullptr);
    list->addFile("A"); // no menu to touch
    EXPECT_EQ(list->entries(), QStringList({"A"}));
}

TEST(MRUStripKeys, CutsUpToTheFirstEquals)
{
    // The lines are changed in place and none is removed: "k=a=b" keeps everything after its first
    // equals sign, a line without one stays as it is, and "F1=" becomes an empty line.
    QStringList lines = {"F0=C:\\X.BIN", "noequals", "k=a=b", "=x", "F1="};
    StripKeys(lines);
    EXPECT_EQ(lines, QStringList({"C:\\X.BIN", "noequals", "a=b", "x", ""}));
}

TEST_F(RecentFilesTest, TheMrusExampleLoadsAndSavesBack)
{
    // Backslashes are plain characters here, neither escaped on saving nor interpreted on loading.
    writeIni("[MRUs]\nF0=C:\\X.BIN\nF1=C:\\Y.BIN\n");
    useIni();
    EXPECT_TRUE(list->loadFromIni());
    EXPECT_EQ(list->entries(), QStringList({"C:\\X.BIN", "C:\\Y.BIN"}));
    EXPECT_EQ(captions(menu), OwnItems + QStringList({"-", "&1 C:\\X.BIN", "&2 C:\\Y.BIN"}));
    EXPECT_TRUE(list->saveToIni());
    EXPECT_EQ(readIni(), "[MRUs]\nF0=C:\\X.BIN\nF1=C:\\Y.BIN\n");
}

TEST_F(RecentFilesTest, LoadingTakesAnyKeysInFileOrderAndNoMaximum)
{
    // The section is found although its case differs from the key. Names come in file order
    // whatever their keys, "f5" is dropped as a repeat of "F5", and the empty "F9" is skipped.
    // That leaves seven names, two more than the maximum of 5.
    writeIni("[Other]\nF0=o\n[mrus]\nzz=/7\nF5=/1\nF1=/2\nf5=/dup\nF9=\nA=/3\nB=/4\nC=/5\nD=/6\n");
    useIni();
    list->loaded(); // autoSave off: nothing is loaded
    EXPECT_TRUE(list->entries().isEmpty());
    list->setAutoSave(true);
    list->loaded();
    EXPECT_EQ(list->entries(), QStringList({"/7", "/1", "/2", "/3", "/4", "/5", "/6"}));
    EXPECT_EQ(entryItems(menu).size(), 7);
    list->addFile("/new"); // the next addFile trims
    // Eight names are cut to five, so /4, /5 and /6 fall off the end.
    EXPECT_EQ(list->entries(), QStringList({"/new", "/7", "/1", "/2", "/3"}));
}

TEST_F(RecentFilesTest, ASaveWritesFreshKeysAndEmptyLeavesTheSectionErased)
{
    useIni();
    fill({"/a", "/b", "/c"});
    list->saveToIni();
    EXPECT_EQ(readIni(), "[MRUs]\nF0=/a\nF1=/b\nF2=/c\n");
    list->setMaximum(1);
    list->saveToIni();
    // The old F1 and F2 are gone, so a save replaces the section instead of only overwriting the
    // keys it needs.
    EXPECT_EQ(readIni(), "[MRUs]\nF0=/a\n");
    list->setMaximum(0);
    list->saveToIni();
    // With no entries even the section's header goes, while the file itself remains.
    EXPECT_EQ(readIni(), "");
}

TEST_F(RecentFilesTest, ANameWithALineBreakIsNotSavedAndTheOthersAre)
{
    useIni();
    // Written as it stands, the second name would begin a section of its own in the INI file.
    fill({"/a", "/evil\n[Other]\nx=1", "/c"});
    EXPECT_TRUE(list->saveToIni());
    // The skipped name still uses up its number, hence F0 and F2. Loading does not mind the gap.
    EXPECT_EQ(readIni(), "[MRUs]\nF0=/a\nF2=/c\n");
    list->loadFromIni();
    EXPECT_EQ(list->entries(), QStringList({"/a", "/c"}));
}

TEST_F(RecentFilesTest, AnEmptyNameOrKeyTurnsLoadingAndSavingOff)
{
    fill({"/a"});
    // First the file name is missing, then the key: either one alone is enough to turn both
    // directions off.
    list->setAutoSaveName(QString());
    list->setAutoSaveKey("MRUs");
    EXPECT_FALSE(list->saveToIni());
    EXPECT_FALSE(list->loadFromIni());
    list->setAutoSaveName(iniPath());
    list->setAutoSaveKey(QString());
    EXPECT_FALSE(list->saveToIni());
    EXPECT_FALSE(list->loadFromIni());
    // The refused loads leave the list as it was instead of emptying it.
    EXPECT_EQ(list->entries(), QStringList({"/a"}));
    EXPECT_FALSE(QFile::exists(iniPath()));
}

TEST_F(RecentFilesTest, DestructionSavesWhenAutoSaveIsSetAndShowsAFailure)
{
    useIni();
    fill({"/a"});
    // Switched on only after useIni, so the save at destruction goes to the temporary folder.
    list->setAutoSave(true);
    list.reset();
    EXPECT_EQ(readIni(), "[MRUs]\nF0=/a\n");

    // A plain file used as a folder makes the path below it impossible to create.
    ASSERT_TRUE(WriteFile(dir.filePath("plain"), {}));
    // This list keeps autoSave at its default, on, so destroying it tries to save. The error is
    // shown through the platform and does not leave the destructor.
    auto failing = std::make_unique<RecentFiles>(nullptr);
    failing->setAutoSaveName(dir.filePath("plain/x.ini"));
    failing->addFile("/a");
    failing.reset();
    ASSERT_EQ(platform.exceptions.size(), 1u);
    EXPECT_TRUE(platform.exceptions[0].contains(dir.filePath("plain/x.ini")));
}

TEST_F(RecentFilesTest, MoreThan255EntriesShowTheFirst255)
{
    QByteArray text = "[MRUs]\n";
    // Uses the keys a save would write, F0 to F299, so the file can be compared whole at the end.
    for (int i = 0; i < 300; ++i) text += "F" + QByteArray::number(i) + "=/f" + QByteArray::number(i) + "\n";
    writeIni(text);
    useIni();
    list->loadFromIni();
    EXPECT_EQ(list->entries().size(), 300);
    const auto items = entryItems(menu);
    ASSERT_EQ(items.size(), 255);
    QString clicked;
    list->setOnItemClick([&](QObject*, const QString& name) { clicked = name; });
    // With removal on, the click would take /f254 out of the list and the saved text would no
    // longer match.
    list->setRemoveOnClick(false);
    items.last()->trigger();
    // Counting starts at /f0, so the 255th and last item shown is /f254.
    EXPECT_EQ(clicked, "/f254");
    list->saveToIni();
    EXPECT_EQ(readIni(), text); // all 300 kept
}

// The INI file's name is a file name like any other: cut, it would name another file.
TEST_F(RecentFilesTest, AnIniNameLongerThan255CharactersIsTakenWhole)
{
    // The name is made exactly 300 characters long in total. It is split over a folder because
    // Linux file systems commonly limit a single component to 255 bytes.
    const QString folder = dir.filePath(QString(100, 'd'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString name = folder + "/" + QString(300 - folder.size() - 1, 'i');
    list->setAutoSaveName(name);
    list->setAutoSaveKey(QStringLiteral("MRUs"));
    EXPECT_EQ(list->autoSaveName(), name);
    fill({"A"});
    ASSERT_TRUE(list->saveToIni());
    QFile ini(name);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), "[MRUs]\nF0=A\n");
    // This is the file a name cut to 255 characters would have created.
    EXPECT_FALSE(QFileInfo::exists(name.left(255)));
}

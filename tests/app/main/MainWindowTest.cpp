// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "support/Fixture.h"

#include "app/ui/AboutDialog.h"
#include "app/edit/PatchStringsDialog.h"
#include "app/ui/Alert.h"
#include "support/Controls.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

namespace {

// Drives the main window through its actions, shortcuts and menus, then checks the log, the marks,
// the status text and the dialogs that result. The tests share the fixture's window and its
// platform object, which records what would have been shown or sounded (titles, messages, beeps,
// exceptions) and hands out answers queued in advance. Answers and scripts must therefore be
// queued before the command that uses them is triggered. Tests that send keys first call
// showWithFocusInLog(), because press() aims at whichever widget has the focus.
class MainWindowTest : public TolvexTest {
protected:
    // Shows the window with the focus in the log, as a person finds it.
    void showWithFocusInLog()
    {
        // The window is shown and made active before the focus is checked, since a widget becomes
        // QApplication::focusWidget() only in an active window. The ASSERT macros return from this
        // helper alone, which is why it must return void; the calling test carries on after a
        // failure here.
        mainWindow().show();
        QApplication::setActiveWindow(&mainWindow());
        mainWindow().logView()->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow()));
        ASSERT_EQ(QApplication::focusWidget(), mainWindow().logView());
    }
    // QTest offers the key to the shortcuts first and gives the widget a key press only if none
    // takes it, so one call exercises both the menu shortcuts and the log's own keys. A widget
    // must have the focus.
    void press(QKeyCombination key) { QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers()); }
};

} // namespace

TEST_F(MainWindowTest, StartsWithNoFileAndTheFileCommandsDisabled)
{
    EXPECT_EQ(mainWindow().windowTitle(), "TOLVEX version 1.0");
    // A menu's enabled state lives in its menuAction(). Dump and Options are disabled whole, while
    // the File menu stays usable for Open and Quit, so Rewind and Print are disabled one by one.
    EXPECT_FALSE(menu("dumpMenu")->menuAction()->isEnabled());
    EXPECT_FALSE(menu("optionsMenu")->menuAction()->isEnabled());
    EXPECT_FALSE(mainWindow().rewindAction()->isEnabled());
    EXPECT_FALSE(mainWindow().printAction()->isEnabled());
    EXPECT_TRUE(mainWindow().openAction()->isEnabled());
    EXPECT_TRUE(mainWindow().quitAction()->isEnabled());
    EXPECT_TRUE(mainWindow().aboutAction()->isEnabled());
    EXPECT_TRUE(mainWindow().format8BitsAction()->isChecked());
    EXPECT_FALSE(mainWindow().format16BitsAction()->isChecked());
    // The log starts with one empty line and not as an empty list; the 100-line test below counts
    // that line.
    EXPECT_EQ(log(), QStringList{QString()});
    EXPECT_TRUE(mainWindow().file().name().isEmpty());
}

TEST_F(MainWindowTest, MenusHoldTheirCaptionsAndShortcuts)
{
    struct Item { QAction* action; const char* caption; QKeySequence shortcut; };
    MainWindow& f = mainWindow();
    // An empty shortcut in a row is an expectation too: the comparison fails if that command gains
    // a key. The ampersands are part of text(), so a changed mnemonic letter fails as well.
    const Item items[] = {
        {f.openAction(), "&Open...", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {f.rewindAction(), "&Rewind", {}},
        {f.printAction(), "&Print...", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {f.quitAction(), "&Quit", QKeySequence(Qt::ALT | Qt::Key_F4)},
        {f.dumpToEndAction(), "&To EOF", {}},
        {f.dumpNext256Action(), "&Next 256 bytes", QKeySequence(Qt::Key_F12)},
        {f.editAction(), "&Edit...", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {f.patchStringsAction(), "Patch &strings...", {}},
        {f.goToAction(), "&Go to...", QKeySequence(Qt::CTRL | Qt::Key_G)},
        {f.findAction(), "&Find...", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {f.findNextAction(), "Find &next", QKeySequence(Qt::Key_F3)},
        {f.mapAction(), "&Map...", QKeySequence(Qt::CTRL | Qt::Key_M)},
        {f.checksumAction(), "&Checksums...", {}},
        {f.compareAction(), "Com&pare with...", QKeySequence(Qt::CTRL | Qt::Key_K)},
        {f.nextDifferenceAction(), "Next &difference", QKeySequence(Qt::Key_F6)},
        {f.previousDifferenceAction(), "Pre&vious difference", QKeySequence(Qt::SHIFT | Qt::Key_F6)},
        {f.format8BitsAction(), "Dump format: 8 bits", {}},
        {f.format16BitsAction(), "Dump format: 16 bits", {}},
        {f.clearScreenAction(), "&Clear screen", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {f.aboutAction(), "&About...", {}},
    };
    for (const auto& item : items) {
        EXPECT_EQ(item.action->text(), item.caption);
        EXPECT_EQ(item.action->shortcut(), item.shortcut) << item.caption;
    }
    EXPECT_EQ(f.clearScreenAction()->statusTip(), "Clear screen to avoid flicker");
    EXPECT_EQ(menu("fileMenu")->title(), "&File");
    EXPECT_EQ(menu("dumpMenu")->title(), "&Dump");
    EXPECT_EQ(menu("optionsMenu")->title(), "&Options");
    EXPECT_EQ(menu("helpMenu")->title(), "?");
    // Separators stand where the menu tree has them.
    QStringList file;
    for (QAction* a : menu("fileMenu")->actions()) file << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // Only the first six entries are compared, so whatever follows Quit in the File menu is left
    // open. The Dump menu below is compared whole, and a command added there needs its place in
    // the list. The extra parentheses keep the macro from splitting its arguments at the commas
    // inside the braces.
    EXPECT_EQ(file.mid(0, 6), (QStringList{"&Open...", "&Rewind", "-", "&Print...", "-", "&Quit"}));
    QStringList dump;
    for (QAction* a : menu("dumpMenu")->actions()) dump << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(dump, (QStringList{"&To EOF", "&Next 256 bytes", "-", "&Edit...", "Patch &strings...", "-", "&Go to...",
                                 "&Find...", "Find &next", "&History...", "&Map...",
                                 "&Checksums...", "-", "Com&pare with...", "Next &difference",
                                 "Pre&vious difference"}));
}

TEST_F(MainWindowTest, ShortcutsOfDisabledMenusAreInert)
{
    showWithFocusInLog();
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    mainWindow().logView()->selectAll();
    // The plain keys are wrapped in QKeyCombination because a loop over a braced list needs all
    // its elements to have one type, and the combinations with Ctrl already have that one.
    for (QKeyCombination key : {QKeyCombination(Qt::Key_F12), Qt::CTRL | Qt::Key_E, Qt::CTRL | Qt::Key_G,
                                Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_P, Qt::CTRL | Qt::Key_F,
                                QKeyCombination(Qt::Key_F3), Qt::CTRL | Qt::Key_M})
        press(key);
    EXPECT_EQ(log(), QStringList{QString()});
    // Each way a command could betray itself is checked: an input asked for, a dialog, an
    // exception, a file request, or a map or comparison window, whose pointers stay null.
    EXPECT_TRUE(platform.inputs.empty());
    EXPECT_TRUE(platform.modalShown.empty());
    EXPECT_TRUE(platform.exceptions.empty());
    EXPECT_EQ(QApplication::clipboard()->text(), "kept"); // Ctrl+C never copies
    EXPECT_EQ(mainWindow().mapWindow(), nullptr);
    EXPECT_EQ(mainWindow().compareWindow(), nullptr);
    EXPECT_TRUE(platform.fileRequests.empty());
}

TEST_F(MainWindowTest, CtrlCInTheLogClearsItOnceAFileIsOpenAndNeverCopies)
{
    open(writeFile("a.bin", "Hello"));
    showWithFocusInLog();
    // The clipboard gets a known text and the whole log is selected, so a copy made by Ctrl+C
    // would replace "kept".
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    mainWindow().logView()->selectAll();
    press(Qt::CTRL | Qt::Key_C);
    // Clearing leaves no lines at all, unlike the starting log with its one empty line.
    EXPECT_EQ(mainWindow().log().count(), 0);
    EXPECT_EQ(mainWindow().logView()->toPlainText(), "");
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
    press(Qt::Key_F12); // and the Dump shortcuts now fire
    // The address part takes 11 characters, the five bytes 5 x 3 = 15 and the padding 35, so the
    // text column begins after 61 characters however few bytes the row holds.
    EXPECT_EQ(log().first(), "00000000:  48 65 6C 6C 6F " + QString(35, ' ') + "Hello");
}

// Every menu command with a shortcut fires from the log, the new ones too:
// the log asks the actions which keys to let through.
TEST_F(MainWindowTest, EveryMenuShortcutFiresFromTheLog)
{
    open(writeFile("a.bin", "Hello"));
    // Ctrl+O opens the file again, and Ctrl+K, before them in the menu,
    // opens the comparison that Next and Previous difference need.
    platform.fileAnswers.push_back(path("a.bin"));
    // The answers are used in the order the loop reaches the commands: a.bin for Ctrl+O, then
    // b.bin for Ctrl+K. The two files differ in their second byte, which gives the difference
    // commands something to find.
    platform.fileAnswers.push_back(writeFile("b.bin", "Hallo"));
    showWithFocusInLog();
    int checked = 0;
    for (const char* name : {"fileMenu", "dumpMenu", "optionsMenu", "helpMenu"}) {
        for (QAction* action : menu(name)->actions()) {
            // Quit is left out because it would close the file and the window in the middle of the
            // loop; AltF4RunsQuit covers its key.
            if (action->shortcut().isEmpty() || action == mainWindow().quitAction()) continue;
            SCOPED_TRACE(action->text().toStdString());
            // A fresh spy for each action counts this key press alone. Exactly one means the log
            // neither swallowed the key nor let it fire twice.
            QSignalSpy fired(action, &QAction::triggered);
            // A dialog the last key showed may have kept the activation.
            QApplication::setActiveWindow(&mainWindow());
            mainWindow().logView()->setFocus();
            press(action->shortcut()[0]);
            EXPECT_EQ(fired.count(), 1);
            ++checked;
        }
    }
    // Guards against a loop that passes because it found no shortcuts. It is a lower bound, so new
    // commands do not break it.
    EXPECT_GE(checked, 6);
}

TEST_F(MainWindowTest, AddLineKeepsTheLast100LinesAndTheViewFollows)
{
    // The initial empty line and 99 numbers make exactly 100 lines, so nothing is dropped yet. The
    // next line pushes out the oldest, the empty one, and "1" becomes the first.
    for (int i = 1; i <= 99; ++i) mainWindow().addLine(QString::number(i)); // plus the initial empty line
    EXPECT_EQ(mainWindow().log().count(), 100);
    EXPECT_EQ(log().first(), "");
    mainWindow().addLine(QStringLiteral("100"));
    EXPECT_EQ(mainWindow().log().count(), 100);
    EXPECT_EQ(log().first(), "1");
    // The log itself is checked straight after addLine(), but the view's text only after
    // flushLog().
    mainWindow().flushLog();
    EXPECT_EQ(mainWindow().logView()->toPlainText(), log().join('\n'));
    // No file is open in this test, so the action is enabled by hand before clearScreen() is
    // called directly.
    mainWindow().clearScreenAction()->setEnabled(true);
    mainWindow().clearScreen();
    EXPECT_EQ(mainWindow().log().count(), 0);
    mainWindow().addLine(QStringLiteral("first"));
    mainWindow().flushLog();
    // The first line after a clear must not bring a line break in front of it.
    EXPECT_EQ(mainWindow().logView()->toPlainText(), "first");
}

TEST_F(MainWindowTest, ShowStatusPutsTwoSpacesInFrontAndCutsTo255)
{
    mainWindow().showStatus(QStringLiteral("abc"));
    EXPECT_EQ(mainWindow().statusText(), "  abc");
    // The two leading spaces count towards the limit: 2 + 255 would be 257 characters, so 253 of
    // the x's remain.
    const QString longText(255, 'x');
    mainWindow().showStatus(longText);
    EXPECT_EQ(mainWindow().statusText(), "  " + longText.left(253));
}

TEST_F(MainWindowTest, AlertBeepsAndShowsTheBoxOfItsKind)
{
    // The beep and the box are recorded in call order. A warning goes with the Default beep and an
    // error with Exclamation, so the two enums do not match by name.
    Alert(QStringLiteral("careful"), AlertKind::Warning);
    Alert(QStringLiteral("wrong"), AlertKind::Error);
    ASSERT_EQ(platform.beeps.size(), 2u);
    EXPECT_EQ(platform.beeps[0], BeepKind::Default);
    EXPECT_EQ(platform.beeps[1], BeepKind::Exclamation);
    ASSERT_EQ(platform.messages.size(), 2u);
    EXPECT_EQ(platform.messages[0].text, "careful");
    EXPECT_EQ(platform.messages[0].kind, AlertKind::Warning);
    EXPECT_EQ(platform.messages[1].kind, AlertKind::Error);
}

TEST_F(MainWindowTest, AboutShowsTheVersionAndTheWarning)
{
    AboutDialog* about = windows->aboutDialog.get();
    QString version;
    // The script is queued before the trigger because it runs while the dialog is up, inside
    // trigger(). It reads the label at that moment and then clicks OK to end the dialog. The
    // captured locals are still alive then, and a filled version afterwards proves that the script
    // ran.
    platform.modalScripts.push_back([&](ModalDialog&) {
        version = Label(*about, "versionLabel")->text();
        QTest::mouseClick(Button(*about, "okButton"), Qt::LeftButton);
    });
    mainWindow().aboutAction()->trigger();
    EXPECT_EQ(platform.modalShown, std::vector<QString>{"About Tolvex..."});
    EXPECT_EQ(version, "TOLVEX version 1.0");
    EXPECT_EQ(about->modalResult(), ModalResult::Ok);
    EXPECT_FALSE(about->isVisible());
    EXPECT_EQ(Label(*about, "titleLabel")->text(), "Hexadecimal File Editor");
    const QStringList lines = Named<QPlainTextEdit>(*about, "warningText")->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 19);
    EXPECT_EQ(lines[0], "** WARNING **");
    EXPECT_EQ(lines[3], "strictly on an \"as is\" basis, without any warranty of any kind, implied or ");
    EXPECT_EQ(lines[17], "laws and should NEVER be attempted.");
    EXPECT_TRUE(Named<QPlainTextEdit>(*about, "warningText")->isReadOnly());
}

TEST_F(MainWindowTest, EditAndPatchStringsShowTheirDialogs)
{
    open(writeFile("a.bin", QByteArray(64, 'x')));
    mainWindow().editAction()->trigger();
    mainWindow().patchStringsAction()->trigger();
    // No script is queued for either dialog; only the titles recorded, in the order of the
    // triggers, are checked.
    EXPECT_EQ(platform.modalShown, (std::vector<QString>{"Edit file", "Patch strings"}));
}

TEST_F(MainWindowTest, FormatOptionsSwapTheMarkOnEveryClick)
{
    open(writeFile("a.bin", "Hello!"));
    MainWindow& f = mainWindow();
    f.format8BitsAction()->trigger(); // clicking the marked item selects 16 bits
    EXPECT_FALSE(f.format8BitsAction()->isChecked());
    EXPECT_TRUE(f.format16BitsAction()->isChecked());
    f.dumpNext256Action()->trigger();
    // In 16-bit format each pair is shown with its second byte first: "He" is 48 65 in the file
    // and appears as 6548, and "o!" as 216F. Three words of 5 characters take the same 15 as five
    // single bytes, so the text column stays where it is in 8-bit format.
    EXPECT_EQ(log()[3], "00000000:  6548 6C6C 216F " + QString(35, ' ') + "Hello!");
    f.format16BitsAction()->trigger();
    EXPECT_TRUE(f.format8BitsAction()->isChecked());
    EXPECT_FALSE(f.format16BitsAction()->isChecked());
    f.format16BitsAction()->trigger(); // the unmarked item takes the mark
    EXPECT_TRUE(f.format16BitsAction()->isChecked());
    EXPECT_FALSE(f.format8BitsAction()->isChecked());
}

TEST_F(MainWindowTest, FormatItemsAreTheFormatTableAndTheirMarksShowTheFormat)
{
    MainWindow& f = mainWindow();
    QStringList options;
    for (QAction* a : menu("optionsMenu")->actions()) options << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QStringList formats;
    for (const DumpFormatInfo& info : DumpFormats) formats << info.caption.toString();
    // The formats come first in the menu, in table order. The loop further down relies on this
    // when it uses a table index as a menu index.
    EXPECT_EQ(options, formats + QStringList({"-", "&Clear screen"}));

    // Each item, clicked while each format is selected: the marked item
    // gives way to the next format, an unmarked one takes the mark.
    struct Click { DumpFormat before; QAction* item; DumpFormat after; };
    const Click clicks[] = {
        {DumpFormat::Bits8, f.format8BitsAction(), DumpFormat::Bits16},
        {DumpFormat::Bits8, f.format16BitsAction(), DumpFormat::Bits16},
        {DumpFormat::Bits16, f.format16BitsAction(), DumpFormat::Bits8},
        {DumpFormat::Bits16, f.format8BitsAction(), DumpFormat::Bits8},
    };
    open(writeFile("a.bin", "Hello!"));
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.item->text().toStdString() + " from " + Describe(click.before).caption.toString().toStdString());
        // One click on the 8-bit item is enough to reach the other format from either side:
        // marked, it gives way to 16 bits; unmarked, it takes the mark. In the second row, for
        // example, the format is 16 bits after the first, and this click brings back 8.
        if (f.format() != click.before) f.format8BitsAction()->trigger();
        ASSERT_EQ(f.format(), click.before);
        click.item->trigger();
        EXPECT_EQ(f.format(), click.after);
        for (std::size_t i = 0; i < DumpFormats.size(); ++i) {
            const QAction* item = menu("optionsMenu")->actions()[qsizetype(i)];
            // Every format item is checked, not just the one clicked, so two marks at once or none
            // would fail.
            EXPECT_EQ(item->isChecked(), DumpFormats[i].format == click.after) << item->text().toStdString();
        }
    }
}

TEST_F(MainWindowTest, QuitClosesTheOpenFileThenTheWindow)
{
    open(writeFile("a.bin", "abc"));
    mainWindow().show();
    mainWindow().quitAction()->trigger();
    // The window object outlives its closing, so the file and the visibility can still be asked
    // for.
    EXPECT_FALSE(mainWindow().file().bytes().isOpen());
    EXPECT_FALSE(mainWindow().isVisible());
    EXPECT_TRUE(platform.exceptions.empty());
}

TEST_F(MainWindowTest, QuitWithNoFileOpenJustCloses)
{
    // Without show() the window would be invisible from the start and the check after Quit would
    // prove nothing.
    mainWindow().show();
    mainWindow().quitAction()->trigger();
    EXPECT_FALSE(mainWindow().isVisible());
    EXPECT_TRUE(platform.exceptions.empty());
}

TEST_F(MainWindowTest, AltF4RunsQuit)
{
    open(writeFile("a.bin", "abc"));
    showWithFocusInLog();
    // QTest delivers the key within the program, so this tests the action's shortcut and not the
    // desktop's own handling of Alt+F4.
    press(Qt::ALT | Qt::Key_F4);
    EXPECT_FALSE(mainWindow().file().bytes().isOpen());
    EXPECT_FALSE(mainWindow().isVisible());
}

// A control with no caption of its own says what it is for, to a screen
// reader and under the mouse, and no two of a window say the same.
TEST_F(MainWindowTest, EveryControlWithoutACaptionHasAnAccessibleNameAndATip)
{
    const QList<QWidget*> tops = {windows->mainWindow.get(), windows->aboutDialog.get(), windows->printRangeDialog.get(),
                                  windows->editDialog.get(), windows->patchStringsDialog.get()};
    int captionless = 0;
    for (QWidget* top : tops) {
        // The names are gathered for each window separately, so two windows may use the same one.
        QStringList names;
        for (QWidget* child : top->findChildren<QWidget*>()) {
            if (child->objectName().startsWith(QStringLiteral("qt_"))) continue; // Qt's own parts
            // Widgets that are not buttons, combo boxes or line edits keep this value and are
            // passed over. A combo box counts as captionless in every case, a button only when its
            // text is empty.
            bool named = true;
            if (auto* button = qobject_cast<QAbstractButton*>(child))
                named = !button->text().isEmpty();
            else if (qobject_cast<QComboBox*>(child))
                named = false;
            else if (qobject_cast<QLineEdit*>(child))
                named = qobject_cast<QComboBox*>(child->parentWidget()) != nullptr; // the combo's own field
            if (named) continue;
            ++captionless;
            const std::string what = top->windowTitle().toStdString() + ": " + child->metaObject()->className();
            EXPECT_FALSE(child->accessibleName().isEmpty()) << what;
            EXPECT_FALSE(child->toolTip().isEmpty()) << what;
            EXPECT_FALSE(names.contains(child->accessibleName())) << what << " " << child->accessibleName().toStdString();
            names << child->accessibleName();
        }
    }
    EXPECT_GE(captionless, 7); // the two arrows and the fields of the three dialogs

    // What a screen reader announces for the two arrows of Patch strings.
    const struct { QWidget* button; const char* name; } arrows[] = {
        {Button(*windows->patchStringsDialog, "leftButton"), "Move by 20 positions to the left"},
        {Button(*windows->patchStringsDialog, "rightButton"), "Move by 20 positions to the right"},
    };
    for (const auto& arrow : arrows) {
        // Qt owns the returned interface, so it is not deleted here. Asking through it checks the
        // name a screen reader receives and not just the property set on the widget.
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(arrow.button);
        ASSERT_NE(spoken, nullptr);
        EXPECT_EQ(spoken->text(QAccessible::Name), QString::fromUtf8(arrow.name));
        EXPECT_EQ(arrow.button->toolTip(), QString::fromUtf8(arrow.name));
    }
    // The log, the status bar and the about box's picture have names too.
    for (QWidget* shown : {static_cast<QWidget*>(mainWindow().logView()), static_cast<QWidget*>(mainWindow().statusBar()),
                           static_cast<QWidget*>(Label(*windows->aboutDialog, "iconLabel"))})
        EXPECT_FALSE(shown->accessibleName().isEmpty()) << shown->metaObject()->className();
}

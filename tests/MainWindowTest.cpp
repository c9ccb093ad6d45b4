/*
 * Drives the main window through its menu actions, handlers and key presses, and compares the log,
 * status text, marks and captions with what is expected. Beeps, message boxes, modal dialogs and
 * errors are read back from the lists in platform instead of from the screen. A test that must act
 * inside a modal dialog queues a script there before it triggers the command. The key tests first
 * need an active window with the focus in the log, because a key press goes to whichever widget
 * holds the focus.
 */
#include "Fixture.h"

#include "app/ui/AboutDialog.h"
#include "app/edit/PatchStringsDialog.h"
#include "app/ui/Toolset.h"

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

// showWithFocusInLog comes before press: without an active window there may be no focus widget to
// send the key to.
class MainWindowTest : public TolvexTest {
protected:
    // Shows the window with the focus in the log, as a person finds it.
    void showWithFocusInLog()
    {
        form().show();
        QApplication::setActiveWindow(&form());
        form().Memo1->setFocus();
        // Activation arrives through the event loop, so the wait runs it until the window is
        // active or the time is up. A failed ASSERT here leaves only this helper, not the calling
        // test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
        ASSERT_EQ(QApplication::focusWidget(), form().Memo1);
    }
    void press(QKeyCombination key) { QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers()); }
};

} // namespace

TEST_F(MainWindowTest, StartsWithNoFileAndTheFileCommandsDisabled)
{
    EXPECT_EQ(form().windowTitle(), "TOLVEX version 1.0");
    // A menu is enabled or disabled through its menuAction, the action that stands for it in the
    // menu bar.
    EXPECT_FALSE(form().IDM_DO_IT->menuAction()->isEnabled());
    EXPECT_FALSE(form().IDM_OPTIONS->menuAction()->isEnabled());
    EXPECT_FALSE(form().IDM_REWIND->isEnabled());
    EXPECT_FALSE(form().IDM_PRINT->isEnabled());
    EXPECT_TRUE(form().IDM_OPEN->isEnabled());
    EXPECT_TRUE(form().IDM_QUIT->isEnabled());
    EXPECT_TRUE(form().IDM_ABOUT->isEnabled());
    EXPECT_TRUE(form().IDM_DUMP8BITS->isChecked());
    EXPECT_FALSE(form().IDM_DUMP16BITS->isChecked());
    // The log starts with one empty line, not with none. Line counts and indexes in later tests
    // include it.
    EXPECT_EQ(log(), QStringList{QString()});
    EXPECT_TRUE(form().FileName.isEmpty());
    EXPECT_EQ(form().ActivePrinter, nullptr);
}

TEST_F(MainWindowTest, MenusHoldTheirCaptionsAndShortcuts)
{
    // An empty shortcut in the table is a claim too: that command must have no key. The & in a
    // caption marks its mnemonic and is part of the compared text.
    struct Item { QAction* action; const char* caption; QKeySequence shortcut; };
    MainWindow& f = form();
    const Item items[] = {
        {f.IDM_OPEN, "&Open...", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {f.IDM_REWIND, "&Rewind", {}},
        {f.IDM_PRINT, "&Print...", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {f.IDM_QUIT, "&Quit", QKeySequence(Qt::ALT | Qt::Key_F4)},
        {f.IDM_DUMPFILE, "&To EOF", {}},
        {f.IDM_DUMP256, "&Next 256 bytes", QKeySequence(Qt::Key_F12)},
        {f.IDM_PATCH, "&Edit...", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {f.IDM_PATCHSTRING, "Patch &strings...", {}},
        {f.IDM_SEEK, "&Go to...", QKeySequence(Qt::CTRL | Qt::Key_G)},
        {f.IDM_FIND, "&Find...", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {f.IDM_FINDNEXT, "Find &next", QKeySequence(Qt::Key_F3)},
        {f.IDM_DUMP8BITS, "Dump format: 8 bits", {}},
        {f.IDM_DUMP16BITS, "Dump format: 16 bits", {}},
        {f.IDM_CLEARSCREEN, "&Clear screen", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {f.IDM_ABOUT, "&About...", {}},
    };
    for (const auto& item : items) {
        EXPECT_EQ(item.action->text(), item.caption);
        EXPECT_EQ(item.action->shortcut(), item.shortcut) << item.caption;
    }
    EXPECT_EQ(f.IDM_CLEARSCREEN->statusTip(), "Clear screen to avoid flicker");
    EXPECT_EQ(f.IDM_FILE->title(), "&File");
    EXPECT_EQ(f.IDM_DO_IT->title(), "&Dump");
    EXPECT_EQ(f.IDM_OPTIONS->title(), "&Options");
    EXPECT_EQ(f.IDM_HELP->title(), "?");
    // Separators stand where the menu tree has them.
    QStringList file;
    for (QAction* a : f.IDM_FILE->actions()) file << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // Only the first six entries are compared, so whatever follows Quit does not matter here. The
    // Dump menu below is compared as a whole.
    EXPECT_EQ(file.mid(0, 6), (QStringList{"&Open...", "&Rewind", "-", "&Print...", "-", "&Quit"}));
    QStringList dump;
    for (QAction* a : f.IDM_DO_IT->actions()) dump << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(dump, (QStringList{"&To EOF", "&Next 256 bytes", "-", "&Edit...", "Patch &strings...", "-", "&Go to...",
                                 "&Find...", "Find &next"}));
}

TEST_F(MainWindowTest, ShortcutsOfDisabledMenusAreInert)
{
    showWithFocusInLog();
    // A known text on the clipboard makes a copy visible: if any key copied, "kept" would be gone.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    form().Memo1->selectAll();
    // The bare keys are wrapped because a braced list in a range-for needs one type, and Qt::CTRL
    // | key is already a QKeyCombination.
    for (QKeyCombination key : {QKeyCombination(Qt::Key_F12), Qt::CTRL | Qt::Key_E, Qt::CTRL | Qt::Key_G,
                                Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_P, Qt::CTRL | Qt::Key_F,
                                QKeyCombination(Qt::Key_F3)})
        press(key);
    // Still the single empty line: a dump would have added lines, and a clear would have left
    // none.
    EXPECT_EQ(log(), QStringList{QString()});
    EXPECT_TRUE(platform.inputs.empty());
    EXPECT_TRUE(platform.modalShown.empty());
    EXPECT_TRUE(platform.exceptions.empty());
    EXPECT_EQ(QApplication::clipboard()->text(), "kept"); // Ctrl+C never copies
}

TEST_F(MainWindowTest, CtrlCInTheLogClearsItOnceAFileIsOpenAndNeverCopies)
{
    open(writeFile("a.bin", "Hello"));
    showWithFocusInLog();
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    // The log now holds the lines written by opening the file, so the selection is real and an
    // ordinary copy would replace "kept".
    form().Memo1->selectAll();
    press(Qt::CTRL | Qt::Key_C);
    EXPECT_EQ(form().Log().count(), 0);
    EXPECT_EQ(form().Memo1->toPlainText(), "");
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
    press(Qt::Key_F12); // and the Dump shortcuts now fire
    // The dump is the first line because the log was just cleared. The address part takes 11
    // characters and five bytes with their spaces take 15, so 35 blanks put the text at column 61.
    EXPECT_EQ(log().first(), "00000000:  48 65 6C 6C 6F " + QString(35, ' ') + "Hello");
}

// Every menu command with a shortcut fires from the log, the new ones too:
// the log asks the actions which keys to let through.
TEST_F(MainWindowTest, EveryMenuShortcutFiresFromTheLog)
{
    open(writeFile("a.bin", "Hello"));
    showWithFocusInLog();
    int checked = 0;
    for (QMenu* menu : {form().IDM_FILE, form().IDM_DO_IT, form().IDM_OPTIONS, form().IDM_HELP}) {
        for (QAction* action : menu->actions()) {
            // Quit would close the window in the middle of the loop. Actions without a shortcut
            // have no key to press.
            if (action->shortcut().isEmpty() || action == form().IDM_QUIT) continue;
            SCOPED_TRACE(action->text().toStdString());
            QSignalSpy fired(action, &QAction::triggered);
            // The command before may have moved the focus, and the key has to start from the log
            // each time.
            form().Memo1->setFocus();
            // A key sequence can hold several combinations; these shortcuts have one, at index 0.
            press(action->shortcut()[0]);
            EXPECT_EQ(fired.count(), 1);
            ++checked;
        }
    }
    // Guards against a loop that tests nothing. The caption table above lists eight shortcuts
    // besides Quit's, so the floor of six is met, while empty menus would fail.
    EXPECT_GE(checked, 6);
}

TEST_F(MainWindowTest, AddLineKeepsTheLast100LinesAndTheViewFollows)
{
    // 99 lines and the initial empty one make exactly 100, so nothing has been dropped yet.
    for (int i = 1; i <= 99; ++i) form().AddLine(QString::number(i)); // plus the initial empty line
    EXPECT_EQ(form().Log().count(), 100);
    EXPECT_EQ(log().first(), "");
    form().AddLine(QStringLiteral("100"));
    EXPECT_EQ(form().Log().count(), 100);
    EXPECT_EQ(log().first(), "1");
    // Log() is checked straight after AddLine, but the text in Memo1 only after FlushLog, so the
    // test does not depend on when the view would refresh by itself.
    form().FlushLog();
    EXPECT_EQ(form().Memo1->toPlainText(), log().join('\n'));
    // With no file open the Options menu is disabled, so the item is enabled by hand and its
    // handler called directly.
    form().IDM_CLEARSCREEN->setEnabled(true);
    form().IDM_CLEARSCREENClick();
    EXPECT_EQ(form().Log().count(), 0);
    form().AddLine(QStringLiteral("first"));
    form().FlushLog();
    // A cleared log has no empty line in front, unlike a new one, so the text is "first" alone.
    EXPECT_EQ(form().Memo1->toPlainText(), "first");
}

TEST_F(MainWindowTest, ShowStatusPutsTwoSpacesInFrontAndCutsTo255)
{
    form().ShowStatus(QStringLiteral("abc"));
    EXPECT_EQ(form().StatusText(), "  abc");
    const QString longText(255, 'x');
    form().ShowStatus(longText);
    // The limit counts the two leading spaces: 2 + 253 = 255, so the last two of the 255
    // characters are lost.
    EXPECT_EQ(form().StatusText(), "  " + longText.left(253));
}

TEST_F(MainWindowTest, AlertBeepsAndShowsTheBoxOfItsKind)
{
    Alert(QStringLiteral("careful"), AlertKind::Warning);
    Alert(QStringLiteral("wrong"), AlertKind::Error);
    ASSERT_EQ(platform.beeps.size(), 2u);
    // The beep does not carry the name of the alert kind: Warning gives Default and Error gives
    // Exclamation.
    EXPECT_EQ(platform.beeps[0], BeepKind::Default);
    EXPECT_EQ(platform.beeps[1], BeepKind::Exclamation);
    ASSERT_EQ(platform.messages.size(), 2u);
    EXPECT_EQ(platform.messages[0].text, "careful");
    EXPECT_EQ(platform.messages[0].kind, AlertKind::Warning);
    EXPECT_EQ(platform.messages[1].kind, AlertKind::Error);
}

TEST_F(MainWindowTest, AboutShowsTheVersionAndTheWarning)
{
    AboutDialog* about = form().AboutBoxDialog;
    QString version;
    // Queued before the trigger, because the script is what presses OK while the dialog is up. The
    // version is copied out there and compared afterwards.
    platform.modalScripts.push_back([&](ModalDialog&) {
        version = about->Version->text();
        QTest::mouseClick(about->OKButton, Qt::LeftButton);
    });
    form().IDM_ABOUT->trigger();
    EXPECT_EQ(platform.modalShown, std::vector<QString>{"About Tolvex..."});
    EXPECT_EQ(version, "TOLVEX version 1.0");
    EXPECT_EQ(about->modalResult(), ModalDialog::mrOk);
    // Closing only hides the dialog. The object stays alive, so its labels and text can still be
    // read below.
    EXPECT_FALSE(about->isVisible());
    EXPECT_EQ(about->Ligne2->text(), "Hexadecimal File Editor");
    const QStringList lines = about->Memo1->toPlainText().split('\n');
    // Fatal, because the lines are read by index up to 17.
    ASSERT_EQ(lines.size(), 19);
    EXPECT_EQ(lines[0], "** WARNING **");
    // The space at the end belongs to the text and has to match.
    EXPECT_EQ(lines[3], "strictly on an \"as is\" basis, without any warranty of any kind, implied or ");
    EXPECT_EQ(lines[17], "laws and should NEVER be attempted.");
    EXPECT_TRUE(about->Memo1->isReadOnly());
}

TEST_F(MainWindowTest, EditAndPatchStringsShowTheirDialogs)
{
    open(writeFile("a.bin", QByteArray(64, 'x')));
    // No script is queued for either dialog. The test looks only at which captions were shown, and
    // in what order.
    form().IDM_PATCH->trigger();
    form().IDM_PATCHSTRING->trigger();
    EXPECT_EQ(platform.modalShown, (std::vector<QString>{"Edit file", "Patch strings"}));
}

TEST_F(MainWindowTest, FormatOptionsSwapTheMarkOnEveryClick)
{
    open(writeFile("a.bin", "Hello!"));
    MainWindow& f = form();
    f.IDM_DUMP8BITS->trigger(); // clicking the marked item selects 16 bits
    EXPECT_FALSE(f.IDM_DUMP8BITS->isChecked());
    EXPECT_TRUE(f.IDM_DUMP16BITS->isChecked());
    f.IDM_DUMP256->trigger();
    // Index 3 is the first line after the initial empty line, the file size and the empty line
    // behind it. Each pair of bytes is shown as a little-endian word: "He" is 48 65 and prints as
    // 6548. Three words take 15 characters, as five single bytes do, so the same 35 blanks keep
    // the text column in place.
    EXPECT_EQ(log()[3], "00000000:  6548 6C6C 216F " + QString(35, ' ') + "Hello!");
    // The 16-bit item now has the mark, so this click gives it back to 8 bits.
    f.IDM_DUMP16BITS->trigger();
    EXPECT_TRUE(f.IDM_DUMP8BITS->isChecked());
    EXPECT_FALSE(f.IDM_DUMP16BITS->isChecked());
    f.IDM_DUMP16BITS->trigger(); // the unmarked item takes the mark
    EXPECT_TRUE(f.IDM_DUMP16BITS->isChecked());
    EXPECT_FALSE(f.IDM_DUMP8BITS->isChecked());
}

TEST_F(MainWindowTest, FormatItemsAreTheFormatTableAndTheirMarksShowTheFormat)
{
    MainWindow& f = form();
    QStringList options;
    for (QAction* a : f.IDM_OPTIONS->actions()) options << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QStringList formats;
    for (const DumpFormatInfo& info : DumpFormats) formats << info.caption.toString();
    // The menu follows the order of DumpFormats, with the separator and Clear screen behind the
    // formats. The loop over marks further down relies on this order.
    EXPECT_EQ(options, formats + QStringList({"-", "&Clear screen"}));

    // Each item, clicked while each format is selected: the marked item
    // gives way to the next format, an unmarked one takes the mark.
    struct Click { DumpFormat before; QAction* item; DumpFormat after; };
    const Click clicks[] = {
        {DumpFormat::Bits8, f.IDM_DUMP8BITS, DumpFormat::Bits16},
        {DumpFormat::Bits8, f.IDM_DUMP16BITS, DumpFormat::Bits16},
        {DumpFormat::Bits16, f.IDM_DUMP16BITS, DumpFormat::Bits8},
        {DumpFormat::Bits16, f.IDM_DUMP8BITS, DumpFormat::Bits8},
    };
    open(writeFile("a.bin", "Hello!"));
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.item->text().toStdString() + " from " + Describe(click.before).caption.toString().toStdString());
        // With two formats, a click on the 8-bit item always swaps them: from Bits8 it goes to
        // Bits16, and from Bits16 back to Bits8. One click is therefore enough to reach the wanted
        // start.
        if (f.Format != click.before) f.IDM_DUMP8BITS->trigger();
        ASSERT_EQ(f.Format, click.before);
        click.item->trigger();
        EXPECT_EQ(f.Format, click.after);
        for (std::size_t i = 0; i < DumpFormats.size(); ++i) {
            // Action i belongs to table entry i. The cast is there because Qt lists take a signed
            // index and the loop counts in an unsigned type.
            const QAction* item = f.IDM_OPTIONS->actions()[qsizetype(i)];
            EXPECT_EQ(item->isChecked(), DumpFormats[i].format == click.after) << item->text().toStdString();
        }
    }
}

TEST_F(MainWindowTest, QuitClosesTheOpenFileThenTheWindow)
{
    open(writeFile("a.bin", "abc"));
    form().show();
    form().IDM_QUIT->trigger();
    EXPECT_FALSE(form().DataFile.isOpen());
    EXPECT_FALSE(form().isVisible());
    // The window could vanish even if closing the file had failed; the empty list rules that out.
    EXPECT_TRUE(platform.exceptions.empty());
}

TEST_F(MainWindowTest, QuitWithNoFileOpenJustCloses)
{
    form().show();
    form().IDM_QUIT->trigger();
    EXPECT_FALSE(form().isVisible());
    // Having no file to close must not be reported as an error.
    EXPECT_TRUE(platform.exceptions.empty());
}

TEST_F(MainWindowTest, AltF4RunsQuit)
{
    open(writeFile("a.bin", "abc"));
    showWithFocusInLog();
    // The key event is sent inside the program and no window manager sees it, so the closing has
    // to come from Quit's own shortcut.
    press(Qt::ALT | Qt::Key_F4);
    EXPECT_FALSE(form().DataFile.isOpen());
    EXPECT_FALSE(form().isVisible());
}

// A control with no caption of its own says what it is for, to a screen
// reader and under the mouse, and no two of a window say the same.
TEST_F(MainWindowTest, EveryControlWithoutACaptionHasAnAccessibleNameAndATip)
{
    const QList<QWidget*> tops = {windows->DumpForm.get(), windows->AboutBoxDialog.get(), windows->PrintDialog.get(),
                                  windows->PatchDialog.get(), windows->PatchStringDialog.get()};
    int captionless = 0;
    for (QWidget* top : tops) {
        // Started anew for each window, since names have to differ only within one window.
        QStringList names;
        for (QWidget* child : top->findChildren<QWidget*>()) {
            if (child->objectName().startsWith(QStringLiteral("qt_"))) continue; // Qt's own parts
            // Widgets of kinds not tested below, labels for example, keep this value and are
            // passed over.
            bool named = true;
            // A button counts as named when it has text. A combo box never has a caption of its
            // own, and a line edit is exempt only when it is the inner field of a combo box.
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
            // Looked up before the name is added, or each control would clash with itself.
            EXPECT_FALSE(names.contains(child->accessibleName())) << what << " " << child->accessibleName().toStdString();
            names << child->accessibleName();
        }
    }
    EXPECT_GE(captionless, 7); // the two arrows and the fields of the three dialogs

    // What a screen reader announces for the two arrows of Patch strings.
    const struct { QWidget* button; const char* name; } arrows[] = {
        {windows->PatchStringDialog->LeftButton, "Move by 20 positions to the left"},
        {windows->PatchStringDialog->RightButton, "Move by 20 positions to the right"},
    };
    for (const auto& arrow : arrows) {
        // Asks through Qt's accessibility interface, the way a screen reader does, and not through
        // the widget's own property. The result can be null, hence the fatal check.
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(arrow.button);
        ASSERT_NE(spoken, nullptr);
        EXPECT_EQ(spoken->text(QAccessible::Name), QString::fromUtf8(arrow.name));
        EXPECT_EQ(arrow.button->toolTip(), QString::fromUtf8(arrow.name));
    }
    // The log, the status bar and the about box's picture have names too.
    for (QWidget* shown : {static_cast<QWidget*>(form().Memo1), static_cast<QWidget*>(form().StatusBar),
                           static_cast<QWidget*>(windows->AboutBoxDialog->ProgramIcon)})
        EXPECT_FALSE(shown->accessibleName().isEmpty()) << shown->metaObject()->className();
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "support/DialogInput.h"
#include "support/Fixture.h"
#include "app/edit/PatchStringsDialog.h"
#include "core/Texts.h"
#include "rtl/TextConv.h"
#include "support/Files.h"
#include "support/Controls.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolTip>

#include <functional>
#include <limits>

namespace {

// Drives a patch dialog that shows up to 40 bytes of an open file as editable characters, and
// checks the bytes that reach the disk. A test writes and opens a file, places the pointer, then
// hands patchStrings a script that acts inside the shown dialog with mouse and key events.
// Messages, questions, beeps and exceptions are recorded in the platform object, which also hands
// out prepared answers. Two pointer rules recur: with a full window the pointer stands 20 past the
// window's address, or 40 after a Patch, and once the dialog is closed pointer and stream position
// stand at address plus length.
const QString LengthError = QStringLiteral("Inserting or deleting characters is not allowed!");
const QString Confirm = QStringLiteral("Buffer changed - Do you want to patch?");

// Both sides of a comparison go through this so that a mismatch prints as readable text: bytes 00
// and 2E become "00 2E".
std::string hex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper().toStdString();
}

// Sends mouse events rather than calling QPushButton::click(), because tests depend on what comes
// with a press: an enabled button takes the focus, so the text field is left and its length is
// judged, while a disabled button ignores the press and leaves the focus where it was.
void click(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

// The script passed to patchStrings runs before that call returns, so its lambda may capture test
// locals by reference, and the checks after the call see the state after closing. An ASSERT inside
// a script returns from the script alone; the rest of the test still runs.
class PatchStringsDialogTest : public TolvexTest {
protected:
    using Script = std::function<void(PatchStringsDialog&)>;

    // File > "Patch strings..." with `script` acting inside the shown dialog.
    void patchStrings(const Script& script)
    {
        // A script may end with the dialog still open: the test for Left below twenty does, and
        // its checks after the call already expect the pointer that closing leaves.
        ShowPatchStrings(platform, mainWindow(), script);
    }

    // A file of `size` sentinel bytes, opened.
    QByteArray openSentinels(int size, char sentinel = char(0xA5))
    {
        // One repeated value makes a stray write show up anywhere in the file. The bytes are
        // returned so that a test can alter a copy and compare it with data().
        const QByteArray bytes(size, sentinel);
        open(writeFile(QStringLiteral("data.bin"), bytes));
        return bytes;
    }

    // Reads the file back from disk, so expectations are about what was really written and not
    // about what the dialog holds.
    QByteArray data() const { return readFile(QStringLiteral("data.bin")); }

    // Builds the text the field should display, one table entry per byte. The mapping cannot be
    // reversed, since different bytes may look alike: 00 and 06 both appear as ".".
    static QString shown(const QByteArray& bytes)
    {
        const DisplayTable table = MakeDisplayTable();
        QString text;
        // The cast matters where char is signed: 0xA5 would otherwise become index -91 instead of
        // 165.
        for (char b : bytes) text += table[std::uint8_t(b)];
        return text;
    }

    PatchStringsDialog& dialog() { return *windows->patchStringsDialog; }
};

// With the pointer at hexadecimal A, that is 10, the window must cover addresses 10 to 49. Opening
// alone moves the file pointer to 30, and Quit leaves it at 50, the end of the window, without
// changing a byte.
TEST_F(PatchStringsDialogTest, FormHasItsControlsAndLoadsTheWindowAtThePointer)
{
    QByteArray bytes = counting(100);
    open(writeFile(QStringLiteral("data.bin"), bytes));
    goTo(QStringLiteral("A"));
    // Records that the script was called; if it were skipped, its expectations would be skipped
    // with it, silently.
    bool ran = false;
    patchStrings([&](PatchStringsDialog& d) {
        ran = true;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Patch strings"));
        EXPECT_EQ(d.size(), QSize(361, 194));
        EXPECT_EQ(Named<QTextEdit>(d, "warning")->toPlainText(),
                  QStringLiteral("WARNING!\nFile patching is at best a dangerous undertaking.\n"
                                 "Doing it is your own responsibility and your own risk."));
        EXPECT_TRUE(Named<QTextEdit>(d, "warning")->isReadOnly());
        EXPECT_EQ(Label(d, "addressPanel")->text(), QStringLiteral("File address"));
        EXPECT_EQ(Field(d, "textEdit")->geometry(), QRect(16, 88, 329, 23));
        EXPECT_EQ(Button(d, "patchButton")->text(), QStringLiteral("Patch"));
        EXPECT_EQ(Button(d, "undoButton")->text(), QStringLiteral("Undo"));
        EXPECT_EQ(Button(d, "quitButton")->text(), QStringLiteral("Quit"));
        EXPECT_TRUE(Button(d, "leftButton")->text().isEmpty());
        EXPECT_TRUE(Button(d, "rightButton")->text().isEmpty());
        for (const char* name : {"leftButton", "rightButton", "patchButton", "undoButton", "quitButton"}) {
            const QPushButton* b = Button(d, name);
            EXPECT_FALSE(b->icon().isNull());
            // Strong focus lets a click take the focus from the text field, which is what triggers
            // the length check. With autoDefault off, Enter in the field presses no button.
            EXPECT_EQ(b->focusPolicy(), Qt::StrongFocus);
            EXPECT_FALSE(b->autoDefault());
        }
        EXPECT_EQ(Button(d, "leftButton")->toolTip(), QStringLiteral("Move by 20 positions to the left"));
        EXPECT_EQ(Button(d, "rightButton")->toolTip(), QStringLiteral("Move by 20 positions to the right"));

        // The window at address 10: 40 bytes as characters, nothing to patch or undo yet.
        EXPECT_EQ(Label(d, "addressLabel")->text(), QStringLiteral("0000000A"));
        EXPECT_EQ(d.windowAddress(), 10);
        EXPECT_EQ(d.windowLength(), 40);
        EXPECT_EQ(Field(d, "textEdit")->text(), shown(bytes.mid(10, 40)));
        EXPECT_EQ(d.shownText(), Field(d, "textEdit")->text());
        EXPECT_FALSE(d.textChanged());
        EXPECT_FALSE(Button(d, "patchButton")->isEnabled());
        EXPECT_FALSE(Button(d, "undoButton")->isEnabled());
        EXPECT_TRUE(Button(d, "quitButton")->hasFocus());
        EXPECT_EQ(mainWindow().file().pointer(), 30); // where Right goes

        // Hints are switched off: a hover asks for one and none shows.
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), Button(d, "rightButton")->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(Button(d, "rightButton"), &help);
        EXPECT_FALSE(QToolTip::isVisible());

        click(Button(d, "quitButton"));
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.modalResult(), ModalResult::Cancel);
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(mainWindow().file().pointer(), 50);
    // The file's pointer and the position of the open stream are two values that must agree once
    // the dialog is gone.
    EXPECT_EQ(mainWindow().file().bytes().position(), 50);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(platform.beeps.empty());
    EXPECT_EQ(data(), bytes);
}

// A full window keeps the pointer 20 past its address, which is where Right goes next. The window
// at 60 still holds 40 bytes, since 60 + 40 is exactly 100, so one more move is allowed, to 80,
// where 20 bytes are left.
TEST_F(PatchStringsDialogTest, RightWalksAHundredByteFileToItsEnd)
{
    open(writeFile(QStringLiteral("data.bin"), counting(100)));
    patchStrings([&](PatchStringsDialog& d) {
        struct Step {
            std::int32_t address, length, pointer;
        };
        // The last step differs: a window cut short by the end of the file sets the pointer to
        // 101, one past the size, and not to 80 + 20.
        for (Step s : {Step{20, 40, 40}, Step{40, 40, 60}, Step{60, 40, 80}, Step{80, 20, 101}}) {
            click(Button(d, "rightButton"));
            EXPECT_EQ(d.windowAddress(), s.address);
            EXPECT_EQ(Label(d, "addressLabel")->text(), rtl::IntToHex8(s.address));
            EXPECT_EQ(d.windowLength(), s.length);
            EXPECT_EQ(Field(d, "textEdit")->text(), shown(counting(100).mid(s.address, s.length)));
            EXPECT_EQ(mainWindow().file().pointer(), s.pointer);
        }
        EXPECT_TRUE(platform.beeps.empty());
        // From the short window Right only beeps; address and length stay as they were.
        click(Button(d, "rightButton"));
        EXPECT_EQ(platform.beeps, std::vector<BeepKind>{BeepKind::Default});
        EXPECT_EQ(d.windowAddress(), 80);
        EXPECT_EQ(d.windowLength(), 20);
        click(Button(d, "quitButton"));
    });
    // Closing brings the pointer back from 101 to 80 + 20 = 100, the end of the file.
    EXPECT_EQ(mainWindow().file().pointer(), 100);
    EXPECT_EQ(mainWindow().file().bytes().position(), 100);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(data(), counting(100));
}

// Left goes back 20 but not below 0: from 5 the target would be -15, so the dialog beeps and shows
// the window at 0 instead of staying where it was.
TEST_F(PatchStringsDialogTest, LeftBelowTwentyBeepsAndShowsTheWindowAtZero)
{
    open(writeFile(QStringLiteral("data.bin"), counting(100)));
    goTo(QStringLiteral("5"));
    patchStrings([&](PatchStringsDialog& d) {
        EXPECT_EQ(d.windowAddress(), 5);
        click(Button(d, "leftButton"));
        EXPECT_EQ(platform.beeps, std::vector<BeepKind>{BeepKind::Default});
        EXPECT_EQ(d.windowAddress(), 0);
        EXPECT_EQ(Label(d, "addressLabel")->text(), QStringLiteral("00000000"));
        EXPECT_EQ(Field(d, "textEdit")->text(), shown(counting(40)));
        EXPECT_EQ(mainWindow().file().pointer(), 20);
        // From 40, Left moves 20 back without a beep.
        click(Button(d, "rightButton"));
        // The first press on Right gave 20 and this one gives 40, so the Left after it has its
        // full 20 to go back.
        click(Button(d, "rightButton"));
        click(Button(d, "leftButton"));
        EXPECT_EQ(d.windowAddress(), 20);
        EXPECT_EQ(platform.beeps.size(), 1u);
    });
    // The window was left at 20, hence 20 + 40.
    EXPECT_EQ(mainWindow().file().pointer(), 60);
    EXPECT_EQ(mainWindow().file().bytes().position(), 60);
}

// At the end of a 100-byte file the window is at 64 hexadecimal and has no bytes in it. It can
// still be opened, has nowhere to go to the right, and closing leaves the pointer at 100 + 0.
TEST_F(PatchStringsDialogTest, OpenedAtTheEndOfTheFileShowsAnEmptyWindow)
{
    open(writeFile(QStringLiteral("data.bin"), counting(100)));
    mainWindow().dumpToEndAction()->trigger(); // a dump to the end leaves the pointer there
    ASSERT_EQ(mainWindow().file().pointer(), 100);
    patchStrings([&](PatchStringsDialog& d) {
        EXPECT_EQ(Label(d, "addressLabel")->text(), QStringLiteral("00000064"));
        EXPECT_TRUE(Field(d, "textEdit")->text().isEmpty());
        EXPECT_EQ(d.windowLength(), 0);
        click(Button(d, "rightButton"));
        EXPECT_EQ(platform.beeps, std::vector<BeepKind>{BeepKind::Default});
        click(Button(d, "patchButton")); // disabled: nothing happens
        click(Button(d, "quitButton"));
    });
    EXPECT_EQ(mainWindow().file().pointer(), 100);
    EXPECT_EQ(mainWindow().file().bytes().position(), 100);

    // Anything typed changes the length: leaving the field closes the dialog.
    platform.clearRecords();
    patchStrings([&](PatchStringsDialog& d) {
        // The dialog opens with the focus on Quit, so the field has to be clicked first; only a
        // field that has the focus can be left.
        QTest::mouseClick(Field(d, "textEdit"), Qt::LeftButton);
        QTest::keyClicks(Field(d, "textEdit"), QStringLiteral("A"));
        // The window holds 0 bytes and the text is now 1 character long, so the press on Patch
        // moves the focus and closes the dialog before anything is written.
        click(Button(d, "patchButton"));
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(platform.messageTexts(), QStringList{LengthError});
    EXPECT_EQ(mainWindow().file().pointer(), 100);
    EXPECT_EQ(data(), counting(100));
}

// An address past the end, 110 in a 100-byte file, is kept as it is and not pulled back to 100.
// The first showing closes at 110 + 0, which is where the second one opens; Left from there gives
// 90 and the 10 bytes up to the end.
TEST_F(PatchStringsDialogTest, AnAddressBeyondTheEndShowsAnEmptyWindowThere)
{
    open(writeFile(QStringLiteral("data.bin"), counting(100)));
    // Both values are set by hand so that they agree before the dialog opens.
    mainWindow().file().setPointer(110);
    mainWindow().file().bytes().seek(110);
    patchStrings([&](PatchStringsDialog& d) {
        EXPECT_EQ(Label(d, "addressLabel")->text(), QStringLiteral("0000006E"));
        EXPECT_EQ(d.windowLength(), 0);
        EXPECT_TRUE(Field(d, "textEdit")->text().isEmpty());
        click(Button(d, "rightButton"));
        EXPECT_EQ(platform.beeps.size(), 1u);
        EXPECT_EQ(d.windowAddress(), 110);
    });
    EXPECT_EQ(mainWindow().file().pointer(), 110);
    EXPECT_EQ(mainWindow().file().bytes().position(), 110);

    patchStrings([&](PatchStringsDialog& d) {
        click(Button(d, "leftButton"));
        EXPECT_EQ(d.windowAddress(), 90);
        EXPECT_EQ(Field(d, "textEdit")->text(), shown(counting(100).mid(90)));
    });
    EXPECT_EQ(mainWindow().file().pointer(), 100);
    EXPECT_TRUE(platform.exceptions.empty());
}

// Patch must write the bytes of the characters that changed and leave the others alone, because a
// character does not tell its byte: "." stands for 00 as well as 06. Undo then writes the window
// back as it was loaded.
TEST_F(PatchStringsDialogTest, PatchWritesChangedCharactersAndUndoRestoresTheWindow)
{
    // Sentinels all round; the window at 40 holds bytes 0, 6, 12, ... 234.
    QByteArray original(120, char(0xA5));
    // Multiples of 6 spread the bytes over control codes, ASCII and the upper half. Index 6 holds
    // 36, "$"; index 7 holds 42, "*"; index 10 holds 60, "<". These are addresses 46, 47 and 50.
    for (int i = 0; i < 40; ++i) original[40 + i] = char(i * 6);
    open(writeFile(QStringLiteral("data.bin"), original));
    goTo(QStringLiteral("28"));
    QByteArray patched = original;
    patched[46] = char(0x2E); // "$" typed over with "."
    patched[47] = 'Z';        // "*" typed over
    patched[50] = char(0x80); // "<" typed over with the euro sign

    patchStrings([&](PatchStringsDialog& d) {
        ASSERT_EQ(Field(d, "textEdit")->text().left(2), QStringLiteral("..")); // bytes 00 and 06
        Overtype(d, 6, QStringLiteral(".Z"));
        Overtype(d, 10, QStringLiteral("\u20AC"));
        // A "." typed over a "." is no change: byte 06 keeps its value.
        Overtype(d, 1, QStringLiteral("x"));
        Overtype(d, 1, QStringLiteral("."));
        EXPECT_TRUE(d.textChanged());
        EXPECT_TRUE(Button(d, "patchButton")->isEnabled());
        click(Button(d, "patchButton"));
        // Had the "." typed at index 1 been converted to a byte, address 41 would read 2E here
        // instead of 06.
        EXPECT_EQ(hex(data()), hex(patched));
        // After a Patch the pointer stands past the whole window, at 40 + 40, so Right goes on
        // behind it; Undo sets it back to 40 + 20.
        EXPECT_EQ(mainWindow().file().pointer(), 80);
        EXPECT_FALSE(d.textChanged());
        EXPECT_FALSE(Button(d, "patchButton")->isEnabled());
        EXPECT_TRUE(Button(d, "undoButton")->isEnabled());

        click(Button(d, "undoButton"));
        EXPECT_EQ(hex(data()), hex(original));
        EXPECT_EQ(d.windowAddress(), 40);
        EXPECT_EQ(Field(d, "textEdit")->text(), shown(original.mid(40, 40)));
        EXPECT_FALSE(Button(d, "undoButton")->isEnabled());
        EXPECT_FALSE(Button(d, "patchButton")->isEnabled());
        EXPECT_EQ(mainWindow().file().pointer(), 60);
    });
    EXPECT_EQ(mainWindow().file().pointer(), 80);
    EXPECT_EQ(mainWindow().file().bytes().position(), 80);
    EXPECT_TRUE(platform.messages.empty());
}

// Changes are measured against the text last written, not the text first loaded. After "Z" is
// patched in, typing "!" gives back the loaded text, and a comparison with that would find nothing
// to write and leave "Z" in the file.
TEST_F(PatchStringsDialogTest, ASecondPatchWritesACharacterTypedBackToItsLoadedForm)
{
    QByteArray original = counting(100);
    open(writeFile(QStringLiteral("data.bin"), original));
    patchStrings([&](PatchStringsDialog& d) {
        Overtype(d, 33, QStringLiteral("Z")); // "!" at address 33
        click(Button(d, "patchButton"));
        EXPECT_EQ(data().at(33), 'Z');
        Overtype(d, 33, QStringLiteral("!"));
        click(Button(d, "patchButton"));
        EXPECT_EQ(hex(data()), hex(original));
        // Undo goes back to the bytes as loaded.
        Overtype(d, 34, QStringLiteral("Y"));
        click(Button(d, "patchButton"));
        click(Button(d, "undoButton"));
    });
    EXPECT_EQ(hex(data()), hex(original));
}

// Each character is written as its single Windows-1252 byte, so U+20AC becomes 80 and not a longer
// encoding. The Greek and the Chinese character have no such byte: Patch refuses, warns and writes
// nothing.
TEST_F(PatchStringsDialogTest, TypedCharactersWriteTheirWindows1252Byte)
{
    struct Case {
        QChar typed;
        int byte; // -1: refused
    };
    for (Case c : {Case{u'.', 0x2E}, Case{u'\u00E9', 0xE9}, Case{u'\u20AC', 0x80}, Case{u'\u0178', 0x9F},
                   Case{u'\u03A9', -1}, Case{u'\u4E2D', -1}}) {
        SCOPED_TRACE(QString(c.typed).toStdString());
        const QByteArray original = openSentinels(60, 'a');
        // Opening comes first, so the message counts below belong to this case's Patch alone.
        platform.clearRecords();
        QByteArray expected = original;
        if (c.byte >= 0) expected[3] = char(c.byte);
        patchStrings([&](PatchStringsDialog& d) {
            Overtype(d, 3, QString(c.typed));
            click(Button(d, "patchButton"));
            EXPECT_EQ(hex(data()), hex(expected));
            if (c.byte < 0) {
                EXPECT_TRUE(d.isVisible());
                EXPECT_TRUE(Field(d, "textEdit")->hasFocus());
                EXPECT_EQ(Field(d, "textEdit")->text().at(3), c.typed); // the user's text stays
                EXPECT_TRUE(Button(d, "patchButton")->isEnabled());
                EXPECT_FALSE(Button(d, "undoButton")->isEnabled());
                // A refused Patch leaves the pointer at 0 + 20; a successful one would have moved
                // it to 40.
                EXPECT_EQ(mainWindow().file().pointer(), 20);
            }
        });
        if (c.byte < 0) {
            ASSERT_EQ(platform.messages.size(), 1u);
            EXPECT_EQ(platform.messages[0].text, NoByteForCharacterText(c.typed));
            EXPECT_EQ(platform.messages[0].kind, AlertKind::Warning);
        } else {
            EXPECT_TRUE(platform.messages.empty());
        }
    }
}

// Right asks about the change, gets a yes and tries to patch first. The omega cannot be written,
// so the move must be given up too; going on would drop text the user has just agreed to save.
TEST_F(PatchStringsDialogTest, AnInvalidCharacterStopsTheMoveThatAskedForThePatch)
{
    const QByteArray original = openSentinels(100);
    platform.questionAnswers = {true};
    patchStrings([&](PatchStringsDialog& d) {
        Overtype(d, 3, QStringLiteral("\u03A9"));
        click(Button(d, "rightButton"));
        EXPECT_EQ(platform.questions, std::vector<QString>{Confirm});
        EXPECT_EQ(platform.messageTexts(), QStringList{NoByteForCharacterText(QChar(u'\u03A9'))});
        EXPECT_EQ(d.windowAddress(), 0);
        EXPECT_EQ(Field(d, "textEdit")->text().at(3), QChar(u'\u03A9'));
    });
    EXPECT_EQ(data(), original);
    EXPECT_EQ(mainWindow().file().pointer(), 40);
}

// Forty blanks over forty letters count as a change, since Patch is enabled, yet pressing it only
// beeps and leaves it enabled.
TEST_F(PatchStringsDialogTest, PatchOfBlanksOnlyBeepsAndWritesNothing)
{
    const QByteArray original = openSentinels(60, 'a');
    patchStrings([&](PatchStringsDialog& d) {
        Overtype(d, 0, QString(40, QLatin1Char(' ')));
        click(Button(d, "patchButton"));
        EXPECT_EQ(platform.beeps, std::vector<BeepKind>{BeepKind::Default});
        EXPECT_TRUE(Button(d, "patchButton")->isEnabled());
    });
    EXPECT_EQ(data(), original);
}

// After a Patch, Right starts from address 80, not 60, and moves only if enough bytes follow: 100
// - 80 = 20 and 99 - 80 = 19 are enough, 98 - 80 = 18 is not, so in the last case the window stays
// at 40 with a beep.
TEST_F(PatchStringsDialogTest, PatchThenRightMovesPastThePatchedWindow)
{
    struct Case {
        int fileSize;
        std::int32_t address; // after Right
        std::int32_t length;
    };
    for (Case c : {Case{100, 80, 20}, Case{99, 80, 19}, Case{98, 40, 40}}) {
        SCOPED_TRACE(c.fileSize);
        const QByteArray original = openSentinels(c.fileSize);
        platform.clearRecords();
        goTo(QStringLiteral("28"));
        QByteArray expected = original;
        expected[45] = 'P';
        patchStrings([&](PatchStringsDialog& d) {
            Overtype(d, 5, QStringLiteral("P"));
            click(Button(d, "patchButton"));
            EXPECT_EQ(mainWindow().file().pointer(), 80);
            click(Button(d, "rightButton"));
            // The change has already been written, so there is nothing left to ask about.
            EXPECT_TRUE(platform.questions.empty());
            EXPECT_EQ(d.windowAddress(), c.address);
            EXPECT_EQ(d.windowLength(), c.length);
            EXPECT_EQ(platform.beeps.size(), c.address == 40 ? 1u : 0u);
        });
        EXPECT_EQ(hex(data()), hex(expected));
        EXPECT_EQ(mainWindow().file().pointer(), c.address + c.length);
    }
}

// The order is question, Patch, move. Because the Patch puts the pointer at 40, the window goes
// from 0 to 40 rather than to 20, and closing leaves the pointer at 80. The new window has nothing
// to undo.
TEST_F(PatchStringsDialogTest, RightOnAChangedWindowAsksAndYesPatchesFirst)
{
    const QByteArray original = openSentinels(100);
    platform.questionAnswers = {true};
    QByteArray expected = original;
    expected[7] = 'Y';
    patchStrings([&](PatchStringsDialog& d) {
        Overtype(d, 7, QStringLiteral("Y"));
        click(Button(d, "rightButton"));
        EXPECT_EQ(platform.questions, std::vector<QString>{Confirm});
        EXPECT_EQ(hex(data()), hex(expected));
        EXPECT_EQ(d.windowAddress(), 40); // after the patched window
        EXPECT_FALSE(Button(d, "undoButton")->isEnabled());
    });
    EXPECT_EQ(mainWindow().file().pointer(), 80);
}

// In the last window, at 80, Right cannot move. Answering no must then leave the typed text in the
// field and Patch enabled, while textChanged() turns false so that neither Right nor Left asks
// again.
TEST_F(PatchStringsDialogTest, NoToTheQuestionWhenRightCannotMoveKeepsTheEdits)
{
    const QByteArray original = openSentinels(100);
    goTo(QStringLiteral("50"));
    platform.questionAnswers = {false};
    patchStrings([&](PatchStringsDialog& d) {
        ASSERT_EQ(d.windowLength(), 20);
        Overtype(d, 2, QStringLiteral("N"));
        click(Button(d, "rightButton"));
        EXPECT_EQ(platform.questions, std::vector<QString>{Confirm});
        EXPECT_EQ(platform.beeps, std::vector<BeepKind>{BeepKind::Default});
        EXPECT_EQ(Field(d, "textEdit")->text().at(2), QLatin1Char('N'));
        EXPECT_TRUE(Button(d, "patchButton")->isEnabled());
        EXPECT_FALSE(d.textChanged());
        click(Button(d, "rightButton"));
        EXPECT_EQ(platform.questions.size(), 1u); // not asked again
        EXPECT_EQ(platform.beeps.size(), 2u);
        // Left can move, from 80 to 60, and drops the edit without another question, which is why
        // the file stays as it was.
        click(Button(d, "leftButton"));
        EXPECT_EQ(platform.questions.size(), 1u);
        EXPECT_EQ(d.windowAddress(), 60);
    });
    EXPECT_EQ(data(), original);
    EXPECT_EQ(mainWindow().file().pointer(), 100);
}

// All ten pairs of edit and way out must end alike: leaving the field with 41 or 39 characters
// shows the error and closes the dialog before the pressed button can patch, move or ask.
TEST_F(PatchStringsDialogTest, ALengthChangeClosesTheDialogBeforeAnyButtonActs)
{
    enum class Edit { Insert, Delete };
    enum class Leave { Patch, Left, Right, Quit, Tab };
    for (Edit edit : {Edit::Insert, Edit::Delete}) {
        for (Leave leave : {Leave::Patch, Leave::Left, Leave::Right, Leave::Quit, Leave::Tab}) {
            // Names the pair in a failure: 12 means Delete followed by Right.
            SCOPED_TRACE(int(edit) * 10 + int(leave));
            const QByteArray original = openSentinels(100, 'a');
            platform.clearRecords();
            // With a yes prepared, a question asked by mistake would lead to a write, which the
            // comparison with the original below would catch.
            platform.questionAnswers = {true};
            goTo(QStringLiteral("14"));
            patchStrings([&](PatchStringsDialog& d) {
                Overtype(d, 4, QStringLiteral("b")); // a change the buttons would act on
                QTest::keyClick(Field(d, "textEdit"), Qt::Key_End);
                if (edit == Edit::Insert)
                    QTest::keyClicks(Field(d, "textEdit"), QStringLiteral("c"));
                else
                    QTest::keyClick(Field(d, "textEdit"), Qt::Key_Backspace);
                EXPECT_TRUE(d.isVisible());
                switch (leave) {
                case Leave::Patch: click(Button(d, "patchButton")); break;
                case Leave::Left: click(Button(d, "leftButton")); break;
                case Leave::Right: click(Button(d, "rightButton")); break;
                case Leave::Quit: click(Button(d, "quitButton")); break;
                case Leave::Tab: QTest::keyClick(Field(d, "textEdit"), Qt::Key_Tab); break;
                }
                EXPECT_FALSE(d.isVisible());
                EXPECT_EQ(d.modalResult(), ModalResult::Cancel);
                EXPECT_EQ(d.windowAddress(), 20);
            });
            ASSERT_EQ(platform.messages.size(), 1u);
            EXPECT_EQ(platform.messages[0].text, LengthError);
            EXPECT_EQ(platform.messages[0].kind, AlertKind::Error);
            EXPECT_EQ(platform.beeps, std::vector<BeepKind>{BeepKind::Exclamation});
            EXPECT_TRUE(platform.questions.empty());
            EXPECT_EQ(data(), original);
            EXPECT_EQ(mainWindow().file().pointer(), 60);
            EXPECT_EQ(mainWindow().file().bytes().position(), 60);
        }
    }
}

// The check hangs on the focus going to another widget of the dialog. Losing it to another window,
// pressing Enter or clicking a disabled button is not leaving the field, so a text that is 2
// characters too long can stay until Right is pressed.
TEST_F(PatchStringsDialogTest, ALengthChangeIsJudgedOnlyWhenTheFocusMovesInsideTheDialog)
{
    const QByteArray original = openSentinels(100, 'a');
    QWidget other;
    // The parent owns the field and deletes it when it goes out of scope itself.
    auto* otherField = new QLineEdit(&other);
    patchStrings([&](PatchStringsDialog& d) {
        QTest::mouseClick(Field(d, "textEdit"), Qt::LeftButton);
        QTest::keyClicks(Field(d, "textEdit"), QStringLiteral("xy"));
        // Another window takes the focus: the field has not been left.
        other.show();
        QApplication::setActiveWindow(&other);
        // Activation is up to the window system and may come later, so the test waits for it
        // before it looks at the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        otherField->setFocus();
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(platform.messages.empty());
        // Back in the dialog, Enter presses no button.
        QApplication::setActiveWindow(&d);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        EXPECT_TRUE(Field(d, "textEdit")->hasFocus());
        QTest::keyClick(Field(d, "textEdit"), Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(platform.messages.empty());
        click(Button(d, "undoButton")); // disabled: takes no focus
        EXPECT_TRUE(platform.messages.empty());
        click(Button(d, "rightButton"));
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(platform.messageTexts(), QStringList{LengthError});
    EXPECT_EQ(data(), original);
    EXPECT_EQ(mainWindow().file().pointer(), 40);
}

// Escape and the close box end the dialog while the field still has the focus. Neither the changed
// character nor the length is judged: no message, no write, and the pointer still ends at 10 + 40.
TEST_F(PatchStringsDialogTest, ClosingWithoutLeavingTheFieldDropsEditsSilently)
{
    const QByteArray original = openSentinels(100, 'a');
    goTo(QStringLiteral("A"));
    for (bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape);
        patchStrings([&](PatchStringsDialog& d) {
            Overtype(d, 0, QStringLiteral("b"));
            QTest::keyClicks(Field(d, "textEdit"), QStringLiteral("cd"));
            if (byEscape)
                QTest::keyClick(Field(d, "textEdit"), Qt::Key_Escape);
            else
                d.close(); // the close box
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_TRUE(platform.messages.empty());
        EXPECT_EQ(data(), original);
        EXPECT_EQ(mainWindow().file().pointer(), 50);
        EXPECT_EQ(mainWindow().file().bytes().position(), 50);
        // Closing moved the pointer to 50, so it is put back to 10 for the second round.
        goTo(QStringLiteral("A"));
    }
}

// The Patch puts the pointer at 40, beyond the 30 bytes that remain, so the read that Right starts
// fails. The dialog must then hold a window of length 0 with Patch and Undo disabled, so that
// characters of the old window cannot be written at the new address.
TEST_F(PatchStringsDialogTest, AFailedReadLeavesAnEmptyWindowThatCannotBeWritten)
{
    const QByteArray original = openSentinels(100, 'a');
    patchStrings([&](PatchStringsDialog& d) {
        Overtype(d, 0, QStringLiteral("b"));
        click(Button(d, "patchButton"));
        // Another program shortens the file under us.
        QFile(path(QStringLiteral("data.bin"))).resize(30);
        click(Button(d, "rightButton"));
        ASSERT_EQ(platform.exceptions.size(), 1u);
        EXPECT_EQ(d.windowLength(), 0);
        EXPECT_TRUE(Field(d, "textEdit")->text().isEmpty());
        EXPECT_FALSE(Button(d, "patchButton")->isEnabled());
        EXPECT_FALSE(Button(d, "undoButton")->isEnabled());
        click(Button(d, "quitButton"));
    });
    QByteArray expected = original.left(30);
    // This byte was written before the file was cut and lies within the 30 bytes kept.
    expected[0] = 'b';
    EXPECT_EQ(data(), expected);
    EXPECT_EQ(mainWindow().file().pointer(), 40);
    EXPECT_EQ(mainWindow().file().bytes().position(), 40);
}

// Only address 10 changed, but the window reaches to 50 in a file now 30 bytes long, and the write
// is refused whole: the file keeps its length and content. On closing, the pointer goes by the
// window, 10 + 40, not by the shorter file.
TEST_F(PatchStringsDialogTest, AFailedWriteStillLeavesTheFileAfterTheWindowOnClosing)
{
    openSentinels(100, 'a');
    goTo(QStringLiteral("A"));
    patchStrings([&](PatchStringsDialog& d) {
        QFile(path(QStringLiteral("data.bin"))).resize(30);
        Overtype(d, 0, QStringLiteral("b"));
        click(Button(d, "patchButton")); // would make the file longer: refused
        ASSERT_EQ(platform.exceptions.size(), 1u);
        EXPECT_FALSE(Button(d, "undoButton")->isEnabled());
        click(Button(d, "quitButton"));
    });
    EXPECT_EQ(data(), QByteArray(30, 'a'));
    EXPECT_EQ(mainWindow().file().pointer(), 50);
    EXPECT_EQ(mainWindow().file().bytes().position(), 50);
}

// 7FFFFFF0 plus 15 bytes is 7FFFFFFF, the end of the file and the highest signed 32-bit value. One
// past the size, where the pointer goes for a short window in a smaller file, would not fit in 32
// signed bits here, yet Right must still beep and stay.
TEST_F(PatchStringsDialogTest, TheLastWindowOfTheLargestFileStopsRight)
{
    const QString name = path(QStringLiteral("big.bin"));
    ASSERT_TRUE(MakeSparse(name, std::numeric_limits<std::int32_t>::max()));
    open(name);
    goTo(QStringLiteral("7FFFFFF0"));
    patchStrings([&](PatchStringsDialog& d) {
        EXPECT_EQ(d.windowLength(), 15);
        click(Button(d, "rightButton"));
        EXPECT_EQ(platform.beeps.size(), 1u);
        EXPECT_EQ(d.windowAddress(), 0x7FFFFFF0);
    });
    EXPECT_EQ(mainWindow().file().pointer(), std::numeric_limits<std::int32_t>::max());
    EXPECT_TRUE(platform.exceptions.empty());
}

// An Undo whose write fails stays aimed at the window, never at the bytes
// before it; a failed Patch leaves the earlier Patch's Undo intact.
TEST_F(PatchStringsDialogTest, FailedWritesNeverMoveTheUndoAddress)
{
    const QByteArray original = openSentinels(100);
    goTo(QStringLiteral("28"));
    patchStrings([&](PatchStringsDialog& d) {
        Overtype(d, 0, QStringLiteral("AB"));
        click(Button(d, "patchButton"));
        ASSERT_TRUE(Button(d, "undoButton")->isEnabled());
        Overtype(d, 5, QStringLiteral("C"));
        // The window covers addresses 40 to 79, so neither write fits in 60 bytes. "AB" is still
        // in the file at 40 and 41.
        QFile::resize(path(QStringLiteral("data.bin")), 60);
        click(Button(d, "patchButton")); // fails: the window no longer fits
        click(Button(d, "undoButton"));  // fails too
        EXPECT_EQ(platform.exceptions.size(), 2u);
        EXPECT_EQ(mainWindow().file().pointer(), 40 + 40);
        QFile f(path(QStringLiteral("data.bin")));
        ASSERT_TRUE(f.open(QIODevice::Append));
        // Brings the file back to 100 bytes with the original sentinels, so that the window fits
        // again and only "AB" differs from the original.
        f.write(QByteArray(40, char(0xA5)));
        f.close();
        // This time the Undo succeeds. Written anywhere but at 40 it would not restore both bytes,
        // and the comparison would show it.
        click(Button(d, "undoButton"));
    });
    EXPECT_EQ(hex(data()), hex(original));
}

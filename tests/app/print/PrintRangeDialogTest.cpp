// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "support/Fixture.h"
#include "app/print/PrintRangeDialog.h"
#include "rtl/TextConv.h"
#include "support/Controls.h"

#include <optional>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace {

// The start is checked before the end, so a row with both addresses wrong counts as BadFrom.
enum class Outcome { Printed, BadFrom, BadTo };

// What one showing of the dialog looked like after OK was pressed.
struct AfterOk {
    // Whether the dialog was still showing just after the click on OK, which is how a refused
    // range appears.
    bool open = false;
    QWidget* focus = nullptr;
    QString from;
    QString to;
    // The start and end fields, kept so that focus can be compared with them after printWith has
    // returned.
    QLineEdit* edit1 = nullptr;
    QLineEdit* edit2 = nullptr;
};

} // namespace

// Drives the dialog through the main window's print action, with a queued script acting as the
// user. The script runs while the dialog is showing, and the tests then check the messages, the
// print records and the file pointer.
class PrintRangeDialogTest : public TolvexTest {
protected:
    // Clears the variable for the whole process, so a value set in the surrounding shell cannot
    // influence these tests.
    PrintRangeDialogTest() { qunsetenv("TOLVEX_PRINT_PDF"); }

    // Shows the dialog through File > Print, types the two addresses, puts
    // the focus on OK and clicks it; a dialog still open is then cancelled.
    AfterOk printWith(const QString& from, const QString& to)
    {
        // The script fills this by reference while trigger() below is running, so it is complete
        // by the time it is returned.
        AfterOk after;
        platform.modalScripts.push_back([&](ModalDialog& dialog) {
            // The cast is unchecked. It relies on the print action showing this dialog and no
            // other one before it.
            auto& d = static_cast<PrintRangeDialog&>(dialog);
            QLineEdit* fromEdit = Field(d, "fromEdit");
            QLineEdit* toEdit = Field(d, "toEdit");
            fromEdit->setText(from);
            toEdit->setText(to);
            // Focus starts away from both fields, so finding it on one of them afterwards proves
            // that the refusal moved it there.
            Button(d, "okButton")->setFocus();
            QTest::mouseClick(Button(d, "okButton"), Qt::LeftButton);
            // Taken before the click on Cancel, which would close the dialog and lose the state to
            // be checked. The values follow the order of the fields in AfterOk.
            after = {d.isVisible(), d.focusWidget(), fromEdit->text(), toEdit->text(), fromEdit, toEdit};
            if (d.isVisible()) QTest::mouseClick(Button(d, "cancelButton"), Qt::LeftButton);
        });
        mainWindow().printAction()->trigger();
        return after;
    }
};

TEST_F(PrintRangeDialogTest, ValidatesTheRange)
{
    // The rows fix the accepted syntax: hexadecimal in either case, extra leading zeros and
    // trailing blanks, but no leading blank and no "$". The word "eof" is accepted in any case,
    // only as the end, and stands for the last byte, 3F here. Address 40 equals the size and is
    // already out of range.
    struct Case {
        const char* from;
        const char* to;
        Outcome outcome;
        // For a refused range both numbers are 0 and are not looked at.
        int printFrom; // after the print, in order
        int printTo;
    };
    // A file of 0x40 bytes.
    const Case cases[] = {
        {"10", "1F", Outcome::Printed, 0x10, 0x1F},
        {"1F", "10", Outcome::Printed, 0x10, 0x1F},
        {"20", "20", Outcome::Printed, 0x20, 0x20},
        {"1f", "3f", Outcome::Printed, 0x1F, 0x3F},
        {"000000010", "0000003F", Outcome::Printed, 0x10, 0x3F},
        {"10", "eof", Outcome::Printed, 0x10, 0x3F},
        {"0", "EoF  ", Outcome::Printed, 0x00, 0x3F},
        {"10  ", "1F\t ", Outcome::Printed, 0x10, 0x1F},
        {"3F", "0", Outcome::Printed, 0x00, 0x3F},
        {" 10", "1F", Outcome::BadFrom, 0, 0},
        {"40", "3F", Outcome::BadFrom, 0, 0},
        {"FFFFFFFF", "10", Outcome::BadFrom, 0, 0},
        {"80000000", "10", Outcome::BadFrom, 0, 0},
        {"", "10", Outcome::BadFrom, 0, 0},
        {"$10", "1F", Outcome::BadFrom, 0, 0},
        {"1G", "1F", Outcome::BadFrom, 0, 0},
        {"eof", "1F", Outcome::BadFrom, 0, 0},
        {" 10", "nonsense", Outcome::BadFrom, 0, 0}, // the end is not looked at
        {"10", " 1F", Outcome::BadTo, 0, 0},
        {"10", " eof", Outcome::BadTo, 0, 0},
        {"10", "40", Outcome::BadTo, 0, 0},
        {"10", "FFFFFFFF", Outcome::BadTo, 0, 0},
        {"10", "", Outcome::BadTo, 0, 0},
        {"10", "EOF1", Outcome::BadTo, 0, 0},
        {"10", "E0F", Outcome::BadTo, 0, 0},
        {"10", "$1F", Outcome::BadTo, 0, 0},
    };
    const QString file = writeFile("range.bin", counting(0x40));
    for (const Case& c : cases) {
        // Names the row in a failure message. An ASSERT that fails below leaves the whole test, so
        // the later rows are then not run.
        SCOPED_TRACE(std::string(c.from) + " / " + c.to);
        // Opened again for each row, because a successful print leaves the pointer just past its
        // range. The records are cleared after this, so that whatever opening adds to them is not
        // counted.
        open(file);
        platform.clearRecords();
        platform.waitCursorShown = 0;
        const QStringList logBefore = log();
        const AfterOk after = printWith(QString::fromLatin1(c.from), QString::fromLatin1(c.to));

        if (c.outcome == Outcome::Printed) {
            EXPECT_FALSE(after.open);
            EXPECT_TRUE(platform.messages.empty());
            ASSERT_EQ(platform.printed.size(), 1u);
            // The dialog keeps the range as typed; the print puts it in order.
            const std::int32_t from = windows->printRangeDialog->from();
            const std::int32_t to = windows->printRangeDialog->to();
            // For the row "1F" / "10" the dialog still holds 1F and 10 in that order, so they are
            // sorted before being compared.
            const std::int32_t low = std::min(from, to);
            const std::int32_t high = std::max(from, to);
            EXPECT_EQ(low, c.printFrom);
            EXPECT_EQ(high, c.printTo);
            // The pointer ends one past the last byte printed, 0x20 after 10 to 1F, whichever way
            // round the range was typed.
            EXPECT_EQ(mainWindow().file().pointer(), c.printTo + 1);
            const auto& texts = platform.printed[0]->texts;
            // Both ends are included, so the count is printTo - printFrom + 1, rounded up to whole
            // lines of 16. From 1F to 3F is 33 bytes: (32 + 16) / 16 = 3 lines.
            const int lines = (c.printTo - c.printFrom + 16) / 16;
            // Four header texts come before the dump. This has to stop the test on a mismatch,
            // since texts[4] is read next.
            ASSERT_EQ(int(texts.size()), 4 + lines);
            EXPECT_TRUE(texts[4].text.startsWith(rtl::IntToHex8(c.printFrom) + ":  "));
            // Lines start at the range's own first address and not at a multiple of 16: for 1F to
            // 3F the third one begins at 1F + 20 = 3F.
            EXPECT_TRUE(texts.back().text.startsWith(rtl::IntToHex8(c.printFrom + 16 * (lines - 1)) + ":  "));
        } else {
            // The dialog stays open with the text as typed, the focus on the faulty field.
            EXPECT_TRUE(after.open);
            ASSERT_EQ(platform.messages.size(), 1u);
            EXPECT_EQ(platform.messages[0].text, "Invalid file address!");
            EXPECT_EQ(platform.messages[0].kind, AlertKind::Warning);
            EXPECT_EQ(platform.beeps, std::vector<BeepKind>{BeepKind::Default});
            // Where both fields are wrong, as with " 10" and "nonsense", the focus must go to the
            // start.
            EXPECT_EQ(after.focus, c.outcome == Outcome::BadFrom ? static_cast<QWidget*>(after.edit1)
                                                                 : static_cast<QWidget*>(after.edit2));
            EXPECT_EQ(after.from, QString::fromLatin1(c.from));
            EXPECT_EQ(after.to, QString::fromLatin1(c.to));
            EXPECT_TRUE(platform.printJobs.empty());
            // A refused range must not get as far as the wait cursor that goes with a print.
            EXPECT_EQ(platform.waitCursorShown, 0);
        }
        EXPECT_EQ(log(), logBefore);
        EXPECT_EQ(platform.waitCursorDepth, 0);
    }
}

TEST_F(PrintRangeDialogTest, AnEmptyFileHasNoValidStartAndOnlyCancelLeaves)
{
    open(writeFile("empty.bin", QByteArray()));
    platform.clearRecords();
    // Stays empty if the script never runs, which keeps that case distinct from a real Cancel.
    std::optional<ModalResult> result;
    QStringList shown;
    // Each OK is combined into this with "and", so a single one that closes the dialog turns it
    // false for good.
    bool openAfterEachOk = true;
    platform.modalScripts.push_back([&](ModalDialog& dialog) {
        auto& d = static_cast<PrintRangeDialog&>(dialog);
        shown << Field(d, "fromEdit")->text() << Field(d, "toEdit")->text();
        QTest::mouseClick(Button(d, "okButton"), Qt::LeftButton);
        openAfterEachOk = openAfterEachOk && d.isVisible();
        // The second attempt uses the lowest address and "eof", yet with no bytes in the file even
        // 0 is not a valid start.
        Field(d, "fromEdit")->setText("0");
        Field(d, "toEdit")->setText("eof");
        QTest::mouseClick(Button(d, "okButton"), Qt::LeftButton);
        openAfterEachOk = openAfterEachOk && d.isVisible();
        QTest::mouseClick(Button(d, "cancelButton"), Qt::LeftButton);
        // Read inside the script, right after the click on Cancel has set it.
        result = d.modalResult();
    });
    mainWindow().printAction()->trigger();
    // The default end is the size less one; for an empty file that is -1, shown as FFFFFFFF in 32
    // bits.
    EXPECT_EQ(shown, QStringList({"00000000", "FFFFFFFF"}));
    EXPECT_TRUE(openAfterEachOk);
    EXPECT_EQ(platform.messageTexts(), QStringList({"Invalid file address!", "Invalid file address!"}));
    EXPECT_EQ(result, ModalResult::Cancel);
    EXPECT_TRUE(platform.printJobs.empty());
}

TEST_F(PrintRangeDialogTest, EveryShowingStartsFromThePointerAndTheSize)
{
    open(writeFile("data.bin", counting(0x40)));
    QStringList shown;
    const auto showAndType = [&](const QString& typed) {
        platform.modalScripts.push_back([&, typed](ModalDialog& dialog) {
            auto& d = static_cast<PrintRangeDialog&>(dialog);
            shown << Field(d, "fromEdit")->text() << Field(d, "toEdit")->text();
            // Typed but never confirmed, so the next showing can reveal whether abandoned text is
            // kept.
            Field(d, "fromEdit")->setText(typed);
        });
        mainWindow().printAction()->trigger(); // the script leaves it open: closed as by its close box
    };
    showAndType("12");
    goTo("20");
    showAndType("13");
    // The pointer is at 20, so 0x20 bytes remain and the dump stops at 40, the size of the file.
    mainWindow().dumpNext256Action()->trigger(); // to the end: the default start is now the size
    platform.clearRecords();
    // The size is one past the last address, 3F, so this start is refused even though it is the
    // one the dialog would now offer.
    const AfterOk after = printWith(rtl::IntToHex8(mainWindow().file().size()), "3F");
    // One pair for each of the first two showings. The second starts with 20, from the pointer,
    // and not with the 12 typed earlier.
    EXPECT_EQ(shown, QStringList({"00000000", "0000003F", "00000020", "0000003F"}));
    EXPECT_TRUE(after.open);
    EXPECT_EQ(platform.messageTexts(), QStringList({"Invalid file address!"}));
    EXPECT_TRUE(platform.printJobs.empty());
}

TEST_F(PrintRangeDialogTest, EnterPrintsAndEscCancels)
{
    open(writeFile("data.bin", counting(0x40)));
    platform.modalScripts.push_back([](ModalDialog& dialog) {
        auto& d = static_cast<PrintRangeDialog&>(dialog);
        Field(d, "toEdit")->setFocus();
        // The key goes to an edit field and not to a button, so Esc has to work from wherever the
        // user is typing.
        QTest::keyClick(Field(d, "toEdit"), Qt::Key_Escape);
    });
    mainWindow().printAction()->trigger();
    EXPECT_TRUE(platform.printJobs.empty());

    platform.modalScripts.push_back([](ModalDialog& dialog) {
        auto& d = static_cast<PrintRangeDialog&>(dialog);
        Field(d, "toEdit")->setFocus();
        Field(d, "toEdit")->setText("2F");
        QTest::keyClick(Field(d, "toEdit"), Qt::Key_Return);
    });
    mainWindow().printAction()->trigger();
    ASSERT_EQ(platform.printed.size(), 1u);
    // The start was never typed: it is the default taken from the pointer, which the cancelled
    // showing left at 0.
    EXPECT_EQ(windows->printRangeDialog->from(), 0);
    EXPECT_EQ(windows->printRangeDialog->to(), 0x2F);
    // The four header texts, then 0 to 2F, which is 48 bytes or three lines of 16.
    EXPECT_EQ(platform.printed[0]->texts.size(), 4u + 3u);
}

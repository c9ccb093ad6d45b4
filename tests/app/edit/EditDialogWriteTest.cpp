// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "support/EditDialogTest.h"

#include "rtl/Errors.h"
#include "support/Controls.h"

#include <optional>

namespace {

const QString InvalidData = QStringLiteral("Invalid data!");
const QString EvenLength = QStringLiteral("Hexadecimal data must be of even length.");
const QString TooMany = QStringLiteral("Cannot patch more than 8 bytes at a time!");
const QString BeyondEof = QStringLiteral("Attempting to read beyond EOF...");
const QString InvalidAddress = QStringLiteral("Invalid file address!");

enum class Outcome { Written, Refused, Overflow };

struct WriteCase {
    EditType type;
    const char* text;
    Outcome outcome;
    QByteArray written; // the item's bytes afterwards, from ItemAt on
    QString message = {};
};

QByteArray hexBytes(const char* hex)
{
    return QByteArray::fromHex(hex);
}

} // namespace

// Each case: a file of sentinels with 00..07 at ItemAt, the type selected,
// the text typed, "Patch file" pressed; then, when it wrote, "Undo".
TEST_F(EditDialogTest, EachWriterAcceptsAndRefusesAndUndoRestores)
{
    const WriteCase cases[] = {
        {EditType::Byte, "255", Outcome::Written, hexBytes("ff")},
        {EditType::Byte, "$FF", Outcome::Written, hexBytes("ff")},
        {EditType::Byte, " 7\t", Outcome::Written, hexBytes("07")},
        {EditType::Byte, "256", Outcome::Refused, {}, InvalidData},
        {EditType::Byte, "-1", Outcome::Refused, {}, InvalidData},
        {EditType::Byte, "1.0", Outcome::Refused, {}, InvalidData},
        {EditType::Shortint, "-1", Outcome::Written, hexBytes("ff")},
        {EditType::Shortint, "-128", Outcome::Written, hexBytes("80")},
        {EditType::Shortint, "128", Outcome::Refused, {}, InvalidData},
        {EditType::Smallint, "-32768", Outcome::Written, hexBytes("0080")},
        {EditType::Smallint, "32768", Outcome::Refused, {}, InvalidData},
        {EditType::Word, "65535", Outcome::Written, hexBytes("ffff")},
        {EditType::Word, "-1", Outcome::Refused, {}, InvalidData},
        {EditType::Integer, "-2147483648", Outcome::Written, hexBytes("00000080")},
        {EditType::Integer, "$FFFFFFFF", Outcome::Written, hexBytes("ffffffff")},
        {EditType::Integer, "+305419896", Outcome::Written, hexBytes("78563412")},
        {EditType::Integer, "2147483648", Outcome::Refused, {}, InvalidData},
        {EditType::Integer, "-$1", Outcome::Refused, {}, InvalidData},
        {EditType::Integer, "12 3", Outcome::Refused, {}, InvalidData},
        {EditType::Single, "1.5", Outcome::Written, hexBytes("0000c03f")},
        {EditType::Single, "0.1", Outcome::Written, hexBytes("cdcccc3d")},
        {EditType::Single, "1E-40", Outcome::Written, hexBytes("c2160100")},
        {EditType::Single, "1E39", Outcome::Overflow, {}},
        {EditType::Single, "-1E39", Outcome::Overflow, {}},
        {EditType::Single, "1E400", Outcome::Refused, {}, InvalidData},
        {EditType::Single, "abc", Outcome::Refused, {}, InvalidData},
        {EditType::Real, "1", Outcome::Written, hexBytes("810000000000")},
        {EditType::Real, "-2", Outcome::Written, hexBytes("820000000080")},
        {EditType::Real, "10", Outcome::Written, hexBytes("840000000020")},
        {EditType::Real, "1E-40", Outcome::Written, hexBytes("000000000000")},
        {EditType::Real, "1E39", Outcome::Overflow, {}},
        {EditType::Real, "1,5", Outcome::Refused, {}, InvalidData},
        {EditType::Double, "-2.5", Outcome::Written, hexBytes("00000000000004c0")},
        {EditType::Double, "1E-400", Outcome::Written, hexBytes("0000000000000000")},
        {EditType::Double, "1E400", Outcome::Refused, {}, InvalidData},
        {EditType::Double, "INF", Outcome::Refused, {}, InvalidData},
        {EditType::Hexadecimal, "41 42", Outcome::Written, hexBytes("4142020304050607")},
        {EditType::Hexadecimal, "ab", Outcome::Written, hexBytes("ab01020304050607")},
        {EditType::Hexadecimal, " 0 1 2 3 4 5 6 7 8 9 a b C D e f ", Outcome::Written, hexBytes("0123456789abcdef")},
        {EditType::Hexadecimal, "4G", Outcome::Refused, {}, InvalidData},
        {EditType::Hexadecimal, "ABC", Outcome::Refused, {}, EvenLength},
        {EditType::Hexadecimal, "0123456789ABCDEF0", Outcome::Refused, {}, EvenLength},
        {EditType::Hexadecimal, "0123456789ABCDEF01", Outcome::Refused, {}, TooMany},
        {EditType::Hexadecimal, "0x10", Outcome::Refused, {}, InvalidData},
        {EditType::Character, "ABC.....", Outcome::Written, hexBytes("4142430304050607")},
        {EditType::Character, "ABC", Outcome::Written, hexBytes("4142430304050607")},
        {EditType::Character, "\u20ac", Outcome::Written, hexBytes("8001020304050607")},
        {EditType::Character, ".......\u00e9", Outcome::Written, hexBytes("00010203040506e9")},
        {EditType::Character, "ABCDEFGHI", Outcome::Refused, {}, TooMany},
        {EditType::Character, "A\u0100", Outcome::Refused, {},
         QStringLiteral("Cannot patch the character \"\u0100\": it has no Windows-1252 code.")},
    };
    const QByteArray original = layout(32, ItemAt, item0to7());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " as " + ItemTypeOf(c.type).caption);
        openWith(32, ItemAt, item0to7());
        const int size = EditDialog::typeSize(RowOf(c.type));
        const QString typed = QString::fromUtf8(c.text);
        edit([&](EditDialog& d) {
            select(c.type);
            type(typed);
            click(Button(d, "patchButton"));
            switch (c.outcome) {
            case Outcome::Written: {
                QByteArray expected = original;
                expected.replace(ItemAt, c.written.size(), c.written);
                EXPECT_EQ(fileBytes().toHex(), expected.toHex());
                EXPECT_EQ(c.written.size(), size);
                EXPECT_TRUE(platform.messages.empty());
                EXPECT_TRUE(platform.exceptions.empty());
                // On to the next item, with no type selected and Undo ready.
                EXPECT_EQ(mainWindow().file().pointer(), ItemAt + size);
                EXPECT_EQ(Label(d, "addressLabel")->text(), rtl::IntToHex8(ItemAt + size));
                EXPECT_EQ(selectedType(d), std::nullopt);
                EXPECT_EQ(valueText(), "");
                EXPECT_EQ(states(), "---U");
                click(Button(d, "undoButton"));
                EXPECT_EQ(fileBytes().toHex(), original.toHex());
                EXPECT_EQ(mainWindow().file().pointer(), ItemAt);
                EXPECT_EQ(Label(d, "addressLabel")->text(), "00000008");
                EXPECT_EQ(states(), "----");
                break;
            }
            case Outcome::Refused:
                ASSERT_EQ(platform.messages.size(), 1u);
                EXPECT_EQ(platform.messages[0].text, c.message);
                EXPECT_EQ(platform.messages[0].kind, AlertKind::Warning);
                EXPECT_TRUE(Field(d, "valueEdit")->hasFocus());
                [[fallthrough]];
            case Outcome::Overflow:
                if (c.outcome == Outcome::Overflow) {
                    EXPECT_EQ(platform.exceptions, std::vector<QString>{rtl::OverflowError().message()});
                    EXPECT_TRUE(platform.messages.empty());
                }
                EXPECT_EQ(fileBytes().toHex(), original.toHex());
                // Back at the item, which stays selected with the typed text.
                EXPECT_EQ(mainWindow().file().pointer(), ItemAt);
                EXPECT_EQ(Label(d, "addressLabel")->text(), "00000008");
                EXPECT_EQ(selectedType(d), c.type);
                EXPECT_EQ(valueText(), typed);
                EXPECT_FALSE(Button(d, "undoButton")->isEnabled());
                break;
            }
        });
    }
}

TEST_F(EditDialogTest, CharactersOverwriteOnlyWhereTheyDifferFromWhatWasShown)
{
    // Deleting the "D" shifts the rest left: each shifted character overwrites
    // the byte before it where it differs; the last byte keeps its value.
    openWith(32, ItemAt, QByteArray("ABCDEFGH"));
    edit([&](EditDialog& d) {
        select(EditType::Character);
        EXPECT_EQ(valueText(), "ABCDEFGH");
        type("ABCEFGH");
        click(Button(d, "patchButton"));
    });
    EXPECT_EQ(fileBytes(), layout(32, ItemAt, QByteArray("ABCEFGHH")));
    // A byte shown as a substitute keeps its value unless its character changes.
    openWith(32, ItemAt, bytes({0x80, 0x01, '.', 0x7F, 'x', 0xFF, 0x00, 0x2E}));
    edit([&](EditDialog& d) {
        select(EditType::Character);
        EXPECT_EQ(valueText(), "...." "x...");
        type("..!." "x..,");
        click(Button(d, "patchButton"));
    });
    EXPECT_EQ(fileBytes(), layout(32, ItemAt, bytes({0x80, 0x01, '!', 0x7F, 'x', 0xFF, 0x00, ','})));
}

TEST_F(EditDialogTest, AnEmptyTextOnlyBeepsAndARefusedTextCanBeCorrected)
{
    openWith(32, ItemAt, item0to7());
    edit([&](EditDialog& d) {
        select(EditType::Byte);
        type(" \t ");
        click(Button(d, "patchButton"));
        EXPECT_EQ(platform.beeps, std::vector<BeepKind>{BeepKind::Exclamation});
        EXPECT_TRUE(platform.messages.empty());
        EXPECT_EQ(mainWindow().file().pointer(), ItemAt + 1); // where the selection left it
        EXPECT_EQ(selectedType(d), EditType::Byte);
        EXPECT_EQ(states(), "CP--");
        type("256");
        click(Button(d, "patchButton"));
        EXPECT_EQ(platform.messageTexts(), QStringList{InvalidData});
        EXPECT_EQ(mainWindow().file().pointer(), ItemAt);
        type("200");
        click(Button(d, "patchButton"));
        EXPECT_EQ(mainWindow().file().pointer(), ItemAt + 1);
        EXPECT_EQ(states(), "---U");
    });
    EXPECT_EQ(fileBytes(), layout(32, ItemAt, bytes({200, 1, 2, 3, 4, 5, 6, 7})));
    EXPECT_EQ(mainWindow().file().pointer(), ItemAt + 1);
}

TEST_F(EditDialogTest, WriteContinueUndoRestoresAndThereIsNoSecondUndo)
{
    const QByteArray original = layout(32, ItemAt, item0to7());
    openWith(32, ItemAt, item0to7());
    edit([&](EditDialog& d) {
        select(EditType::Real);
        type("-2");
        click(Button(d, "patchButton"));
        EXPECT_EQ(fileBytes(), layout(32, ItemAt, bytes({0x82, 0, 0, 0, 0, 0x80, 6, 7})));
        click(Button(d, "continueButton"));
        EXPECT_EQ(Label(d, "addressLabel")->text(), "0000000E");
        EXPECT_EQ(states(), "---U");
        click(Button(d, "undoButton"));
        EXPECT_EQ(fileBytes(), original);
        EXPECT_EQ(mainWindow().file().pointer(), ItemAt);
        EXPECT_EQ(Label(d, "addressLabel")->text(), "00000008");
        // No second Undo: the button is disabled and a click on it does nothing.
        EXPECT_EQ(states(), "----");
        select(EditType::Double);
        type("1");
        click(Button(d, "patchButton"));
        click(Button(d, "undoButton"));
        click(Button(d, "undoButton"));
        EXPECT_EQ(fileBytes(), original);
        EXPECT_EQ(mainWindow().file().pointer(), ItemAt);
        // A selection after a write takes Undo away.
        select(EditType::Byte);
        type("9");
        click(Button(d, "patchButton"));
        select(EditType::Byte);
        EXPECT_EQ(states(), "CP--");
        EXPECT_EQ(valueText(), "1"); // the next item
        EXPECT_EQ(fileBytes().at(ItemAt), 9);
    });
    EXPECT_TRUE(platform.exceptions.empty());
}

TEST_F(EditDialogTest, UndoSurvivesARefusedGoToButNotAnAcceptedOne)
{
    openWith(32, ItemAt, item0to7());
    edit([&](EditDialog& d) {
        select(EditType::Smallint);
        type("1");
        click(Button(d, "patchButton"));
        platform.inputAnswers.push_back(QStringLiteral("21"));
        click(Button(d, "goToButton"));
        EXPECT_EQ(platform.messageTexts(), QStringList{BeyondEof});
        EXPECT_EQ(states(), "---U");
        EXPECT_EQ(mainWindow().file().pointer(), ItemAt + 2);
        platform.inputAnswers.push_back(QStringLiteral("4"));
        click(Button(d, "goToButton"));
        EXPECT_EQ(states(), "----");
        EXPECT_EQ(mainWindow().file().pointer(), 4);
    });
}

TEST_F(EditDialogTest, GoToMovesTheDialogToATypedHexadecimalAddress)
{
    struct Case { std::optional<QString> typed; std::optional<int> address; QString message; AlertKind kind; };
    const Case cases[] = {
        {QStringLiteral("10"), 16, {}, AlertKind::Warning},
        {QStringLiteral("1a"), 26, {}, AlertKind::Warning},
        {QStringLiteral("00000000000"), 0, {}, AlertKind::Warning},
        {QStringLiteral("20"), 32, {}, AlertKind::Warning}, // the end of the file itself
        {QStringLiteral("21"), std::nullopt, BeyondEof, AlertKind::Warning},
        {QStringLiteral("7FFFFFFF"), std::nullopt, BeyondEof, AlertKind::Warning},
        {QStringLiteral("80000000"), std::nullopt, InvalidAddress, AlertKind::Warning},
        {QStringLiteral("FFFFFFFF"), std::nullopt, InvalidAddress, AlertKind::Warning},
        {QStringLiteral("G"), std::nullopt, InvalidAddress, AlertKind::Warning},
        {QStringLiteral(" 10"), std::nullopt, InvalidAddress, AlertKind::Warning},
        {QStringLiteral("$10"), std::nullopt, InvalidAddress, AlertKind::Warning},
        {QStringLiteral("-1"), std::nullopt, InvalidAddress, AlertKind::Warning},
        {QStringLiteral(""), std::nullopt, InvalidAddress, AlertKind::Warning},
        {std::nullopt, std::nullopt, {}, AlertKind::Warning}, // cancelled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed->toStdString() : "cancelled");
        openWith(32, ItemAt, item0to7());
        edit([&](EditDialog& d) {
            select(EditType::Integer);
            platform.inputAnswers.push_back(c.typed);
            click(Button(d, "goToButton"));
            ASSERT_EQ(platform.inputs.size(), 1u);
            EXPECT_EQ(platform.inputs[0].caption, "TOLVEX version 1.0");
            EXPECT_EQ(platform.inputs[0].prompt, "Hexadecimal seek address:");
            EXPECT_EQ(platform.inputs[0].initial, "");
            if (c.address) {
                EXPECT_TRUE(platform.messages.empty());
                EXPECT_EQ(mainWindow().file().pointer(), *c.address);
                EXPECT_EQ(Label(d, "addressLabel")->text(), rtl::IntToHex8(*c.address));
                EXPECT_EQ(selectedType(d), std::nullopt);
                EXPECT_EQ(states(), "----");
            } else {
                EXPECT_EQ(platform.messageTexts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
                EXPECT_EQ(mainWindow().file().pointer(), ItemAt + 4);
                EXPECT_EQ(selectedType(d), EditType::Integer);
                EXPECT_EQ(states(), "CP--");
            }
        });
    }
}

TEST_F(EditDialogTest, AtTheEndOfTheFileEveryTypeIsRefused)
{
    for (const EditType t : EditTypes) {
        SCOPED_TRACE(ItemTypeOf(t).caption);
        openWith(32, ItemAt, item0to7());
        edit([&](EditDialog& d) {
            platform.inputAnswers.push_back(QStringLiteral("20"));
            click(Button(d, "goToButton"));
            select(t);
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_EQ(platform.messageTexts(), QStringList{BeyondEof});
        EXPECT_EQ(mainWindow().file().pointer(), 32);
    }
}

TEST_F(EditDialogTest, TheMainWindowGoesOnFromWhereTheDialogLeftThePointer)
{
    openWith(64, ItemAt, item0to7());
    edit([&](EditDialog& d) {
        select(EditType::Word);
        type("$4241");
        click(Button(d, "patchButton"));
    });
    EXPECT_EQ(mainWindow().file().pointer(), ItemAt + 2);
    mainWindow().dumpNext256Action()->trigger();
    const QStringList lines = log();
    const auto first = std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith("0000000A:"); });
    ASSERT_NE(first, lines.end()) << lines.join('\n').toStdString();
    EXPECT_TRUE(first->startsWith("0000000A:  02 03 04 05 06 07 A5")) << first->toStdString();
    EXPECT_EQ(fileBytes().mid(ItemAt, 2), "AB");
    // Undo's state does not outlive the showing.
    edit([&](EditDialog&) { EXPECT_EQ(states(), "----"); });
}

TEST_F(EditDialogTest, FloatTextIsShownAndTypedWithTheUsersDecimalComma)
{
    rtl::SetDecimalSeparator(u',');
    openWith(32, ItemAt, bytes({0, 0, 0, 0, 0, 0, 0x04, 0x40}));
    edit([&](EditDialog& d) {
        select(EditType::Double);
        EXPECT_EQ(valueText(), "2,5");
        chooseFormat(rtl::ffDecimals2);
        EXPECT_EQ(valueText(), "2,50");
        chooseFormat(rtl::ffScientific);
        EXPECT_EQ(valueText(), "2,50000000000000E+000");
        chooseFormat(rtl::ffGeneric);
        type("1.5");
        click(Button(d, "patchButton"));
        EXPECT_EQ(platform.messageTexts(), QStringList{InvalidData});
        type("-1,25E1");
        click(Button(d, "patchButton"));
        EXPECT_EQ(states(), "---U");
    });
    EXPECT_EQ(fileBytes(), layout(32, ItemAt, bytes({0, 0, 0, 0, 0, 0, 0x29, 0xC0})));
}

TEST_F(EditDialogTest, EnterWritesNothingAndEscClosesWhereThePointerStands)
{
    openWith(32, ItemAt, item0to7());
    edit([&](EditDialog& d) {
        select(EditType::Byte);
        type("99");
        Field(d, "valueEdit")->setFocus();
        QTest::keyClick(Field(d, "valueEdit"), Qt::Key_Return); // no default button: Enter is not "Patch file"
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(fileBytes(), layout(32, ItemAt, item0to7()));
        QTest::keyClick(Field(d, "valueEdit"), Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(dlg().modalResult(), ModalResult::Cancel);
    EXPECT_EQ(mainWindow().file().pointer(), ItemAt + 1);
}

// An Undo whose write fails (here: the file was cut under us, and a write
// never extends it) stays aimed at the item, never at the bytes before it.
TEST_F(EditDialogTest, AFailedUndoKeepsAimingAtTheWrittenItem)
{
    openWith(32, ItemAt, item0to7());
    edit([&](EditDialog& d) {
        select(EditType::Hexadecimal);
        type(QStringLiteral("41 42"));
        click(Button(d, "patchButton"));
        ASSERT_TRUE(Button(d, "undoButton")->isEnabled());
        QFile::resize(path(QStringLiteral("item.bin")), ItemAt + 4);
        click(Button(d, "undoButton"));
        click(Button(d, "undoButton"));
        EXPECT_EQ(platform.exceptions.size(), 2u);
        EXPECT_EQ(mainWindow().file().pointer(), ItemAt + 8);
        // The file grows back: the Undo now restores the item itself.
        QFile f(path(QStringLiteral("item.bin")));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(QByteArray(32 - (ItemAt + 4), Sentinel));
        f.close();
        click(Button(d, "undoButton"));
        EXPECT_FALSE(Button(d, "undoButton")->isEnabled());
    });
    EXPECT_EQ(fileBytes(), layout(32, ItemAt, item0to7()));
}

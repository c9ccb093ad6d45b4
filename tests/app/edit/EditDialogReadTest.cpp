// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "support/EditDialogTest.h"

#include "rtl/Errors.h"
#include "support/Files.h"
#include "support/Controls.h"

#include <QTextEdit>

namespace {

const QString BeyondEof = QStringLiteral("Attempting to read beyond EOF...");

} // namespace

TEST_F(EditDialogTest, FormAsDesigned)
{
    EditDialog& d = dlg();
    EXPECT_EQ(d.windowTitle(), "Edit file");
    EXPECT_EQ(d.size(), QSize(370, 318));
    const QTextEdit* warning = Named<QTextEdit>(d, "warning");
    EXPECT_EQ(warning->toPlainText(), "WARNING!\nFile patching is at best a dangerous undertaking.\n"
                                      "Doing it is your own responsibility and your own risk.");
    EXPECT_TRUE(warning->isReadOnly());
    EXPECT_EQ(Label(d, "addressPanel")->text(), "File address");
    EXPECT_EQ(Label(d, "bitsPanel")->text(), "Data size (bits)");
    EXPECT_EQ(Named<QGroupBox>(d, "typeGroup")->title(), "Data Type");
    const char* captions[] = {"Hexadecimal", "Character", "Byte (unsigned)", "Shortint", "Smallint",
                              "Word (unsigned)", "Integer", "Single", "Real (Pascal)", "Double"};
    for (std::size_t i = 0; i < std::size(captions); ++i) EXPECT_EQ(d.typeButton(i)->text(), captions[i]);
    EXPECT_EQ(Button(d, "goToButton")->text(), "Go to...");
    EXPECT_EQ(Button(d, "floatFormatButton")->text(), "Floating Point");
    EXPECT_EQ(Button(d, "floatFormatButton")->toolTip(), "Choose display format");
    EXPECT_EQ(Button(d, "continueButton")->text(), "Continue");
    EXPECT_EQ(Button(d, "continueButton")->toolTip(), "Move to next data");
    EXPECT_EQ(Button(d, "patchButton")->text(), "Patch file");
    EXPECT_EQ(Button(d, "exitButton")->text(), "Exit");
    EXPECT_EQ(Button(d, "undoButton")->text(), "Undo");
    EXPECT_FALSE(Button(d, "undoButton")->isEnabled());
    const QComboBox* formats = Named<QComboBox>(d, "floatFormatBox");
    QStringList items;
    for (int i = 0; i < formats->count(); ++i) items << formats->itemText(i);
    EXPECT_EQ(items, QStringList({"Generic", "No decimals", "1 decimal", "2 decimals", "3 decimals", "4 decimals",
                                  "Scientific"}));
    // The combo box waits hidden in the button's place, on "Generic".
    EXPECT_TRUE(formats->isHidden());
    EXPECT_FALSE(formats->isEnabled());
    EXPECT_EQ(formats->pos(), Button(d, "floatFormatButton")->pos());
    EXPECT_EQ(formats->currentIndex(), 0);
    EXPECT_EQ(d.floatFormat(), rtl::ffGeneric);
    EXPECT_EQ(d.lastType(), RowOf(EditType::Hexadecimal));
}

TEST_F(EditDialogTest, OpeningShowsThePointerWithNothingSelectedAndContinueStaysThere)
{
    openWith(32, 0x1A, bytes({1, 2}));
    edit([&](EditDialog& d) {
        EXPECT_EQ(Label(d, "addressLabel")->text(), "0000001A");
        EXPECT_EQ(d.itemAddress(), 0x1A);
        EXPECT_EQ(selectedType(d), std::nullopt);
        EXPECT_EQ(Label(d, "bitsLabel")->text(), "");
        EXPECT_EQ(valueText(), "");
        EXPECT_EQ(states(), "----");
        EXPECT_TRUE(Button(d, "goToButton")->isEnabled());
        EXPECT_TRUE(Button(d, "exitButton")->isEnabled());
        // Continue is disabled here; run as after a refused text, it shows the same address.
        d.continueClicked();
        EXPECT_EQ(Label(d, "addressLabel")->text(), "0000001A");
        click(Button(d, "exitButton"));
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(dlg().modalResult(), ModalResult::Cancel);
    EXPECT_EQ(mainWindow().file().pointer(), 0x1A);
}

TEST_F(EditDialogTest, EveryTypeShowsItsItem)
{
    struct Case { EditType type; QByteArray item; const char* text; const char* bits; };
    const Case cases[] = {
        {EditType::Hexadecimal, bytes({0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48}), "41 42 43 44 45 46 47 48 ", "64"},
        {EditType::Hexadecimal, QByteArray(8, '\0'), "00 00 00 00 00 00 00 00 ", "64"},
        {EditType::Hexadecimal, bytes({0xab, 0xcd, 0xef, 0x10, 0, 0, 0, 0xff}), "AB CD EF 10 00 00 00 FF ", "64"},
        {EditType::Character, bytes({'A', 'b', 0x00, 0xE9, 0x7F, ' ', '~', 0x80}), "Ab.\u00e9. ~.", "64"},
        {EditType::Byte, bytes({0xFF}), "255", "8"},
        {EditType::Shortint, bytes({0xFF}), "-1", "8"},
        {EditType::Shortint, bytes({0x80}), "-128", "8"},
        {EditType::Smallint, bytes({0x00, 0x80}), "-32768", "16"},
        {EditType::Smallint, bytes({0xFF, 0x7F}), "32767", "16"},
        {EditType::Word, bytes({0xFF, 0xFF}), "65535", "16"},
        {EditType::Integer, bytes({0x00, 0x00, 0x00, 0x80}), "-2147483648", "32"},
        {EditType::Integer, bytes({0x78, 0x56, 0x34, 0x12}), "305419896", "32"},
        {EditType::Single, bytes({0xCD, 0xCC, 0xCC, 0x3D}), "0.100000001490116", "32"},
        {EditType::Single, bytes({0x00, 0x00, 0x80, 0xFF}), "INF", "32"},
        {EditType::Single, bytes({0x00, 0x00, 0xC0, 0x7F}), "NAN", "32"},
        {EditType::Real, bytes({0x00, 0xFF, 0x12, 0x34, 0x56, 0xFF}), "0", "48"},
        {EditType::Real, bytes({0x81, 0, 0, 0, 0, 0}), "1", "48"},
        {EditType::Real, bytes({0x82, 0, 0, 0, 0, 0x80}), "-2", "48"},
        {EditType::Real, bytes({0x84, 0, 0, 0, 0, 0x20}), "10", "48"},
        {EditType::Double, bytes({0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}), "0.1", "64"},
        {EditType::Double, bytes({0, 0, 0, 0, 0, 0, 0x04, 0xC0}), "-2.5", "64"},
        {EditType::Double, bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x7F}), "INF", "64"},
        {EditType::Double, bytes({0, 0, 0, 0, 0, 0, 0xF0, 0xFF}), "INF", "64"},
        {EditType::Double, bytes({0, 0, 0, 0, 0, 0, 0xF8, 0x7F}), "NAN", "64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " as " + ItemTypeOf(c.type).caption);
        openWith(32, ItemAt, c.item);
        edit([&](EditDialog& d) {
            select(c.type);
            EXPECT_EQ(selectedType(d), c.type);
            EXPECT_EQ(d.lastType(), RowOf(c.type));
            EXPECT_EQ(valueText(), QString::fromUtf8(c.text));
            EXPECT_EQ(Label(d, "bitsLabel")->text(), c.bits);
            EXPECT_EQ(Label(d, "addressLabel")->text(), "00000008");
            EXPECT_EQ(mainWindow().file().pointer(), ItemAt + EditDialog::typeSize(RowOf(c.type)));
            EXPECT_EQ(d.undoBytes(), d.item());
            EXPECT_EQ(states(), c.type >= EditType::Single ? "CPF-" : "CP--");
            if (c.type == EditType::Character) {
                EXPECT_EQ(d.shownText(), QString::fromUtf8(c.text));
            }
            if (c.type == EditType::Word || c.type == EditType::Integer) {
                EXPECT_EQ(QString::number(d.intValue()), c.text);
            }
        });
        EXPECT_TRUE(platform.messages.empty());
        EXPECT_TRUE(platform.exceptions.empty());
        EXPECT_EQ(fileBytes(), layout(32, ItemAt, c.item)); // reading writes nothing
    }
}

TEST_F(EditDialogTest, ATypeThatWouldReadBeyondTheEndIsRefusedAndTheDialogCloses)
{
    // 3, 8 and 0 bytes left after the item address of a 16-byte file.
    struct Case { int at; std::vector<EditType> readable; };
    const Case cases[] = {
        {13, {EditType::Byte, EditType::Shortint, EditType::Smallint, EditType::Word}},
        {8, {EditTypes.begin(), EditTypes.end()}},
        {16, {}},
    };
    for (const auto& c : cases) {
        for (const EditType t : EditTypes) {
            SCOPED_TRACE("address " + std::to_string(c.at) + ", " + ItemTypeOf(t).caption);
            const bool readable = std::find(c.readable.begin(), c.readable.end(), t) != c.readable.end();
            openWith(16, 0, QByteArray());
            goTo(QString::number(c.at, 16));
            platform.clearRecords();
            const ItemBytes undoBefore = dlg().undoBytes();
            edit([&](EditDialog& d) {
                select(t);
                EXPECT_EQ(d.isVisible(), readable);
                EXPECT_EQ(valueText().isEmpty(), !readable);
            });
            if (readable) {
                EXPECT_TRUE(platform.messages.empty());
                EXPECT_EQ(mainWindow().file().pointer(), c.at + EditDialog::typeSize(RowOf(t)));
            } else {
                ASSERT_EQ(platform.messages.size(), 1u);
                EXPECT_EQ(platform.messages[0].text, BeyondEof);
                EXPECT_EQ(platform.messages[0].kind, AlertKind::Error);
                EXPECT_EQ(platform.beeps, std::vector<BeepKind>{BeepKind::Exclamation});
                EXPECT_TRUE(platform.exceptions.empty()); // nothing was read after the alert
                EXPECT_EQ(dlg().modalResult(), ModalResult::Cancel);
                EXPECT_EQ(mainWindow().file().pointer(), c.at);
                EXPECT_EQ(dlg().undoBytes(), undoBefore); // a refused read keeps what Undo writes back
            }
        }
    }
}

TEST_F(EditDialogTest, EverySelectionReadsFromTheItemAddressAgain)
{
    openWith(32, ItemAt, bytes({0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80}));
    edit([&](EditDialog& d) {
        select(EditType::Integer);
        EXPECT_EQ(mainWindow().file().pointer(), ItemAt + 4);
        EXPECT_EQ(valueText(), "1076895760");
        // changed behind the dialog's back: selecting the same type again reads it anew
        ASSERT_TRUE(OverwriteFile(path(QStringLiteral("item.bin")), ItemAt, bytes({0x10, 0x20, 0x30, 0x41})));
        select(EditType::Integer);
        EXPECT_EQ(mainWindow().file().pointer(), ItemAt + 4);
        EXPECT_EQ(valueText(), "1093672976");
        select(EditType::Byte);
        EXPECT_EQ(mainWindow().file().pointer(), ItemAt + 1);
        EXPECT_EQ(valueText(), "16");
        // The arrow keys move the selection and read the same item as another type.
        QTest::keyClick(d.typeButton(RowOf(EditType::Byte)), Qt::Key_Down);
        expectPointerRule("after an arrow key");
        EXPECT_EQ(selectedType(d), EditType::Shortint);
        EXPECT_EQ(mainWindow().file().pointer(), ItemAt + 1);
        EXPECT_EQ(Label(d, "bitsLabel")->text(), "8");
        // Continue steps to the end of the item last read.
        click(Button(d, "continueButton"));
        EXPECT_EQ(Label(d, "addressLabel")->text(), "00000009");
        EXPECT_EQ(d.itemAddress(), 9);
        EXPECT_EQ(selectedType(d), std::nullopt);
        EXPECT_EQ(valueText(), "");
        EXPECT_EQ(Label(d, "bitsLabel")->text(), "");
        EXPECT_EQ(states(), "----");
        select(EditType::Smallint);
        EXPECT_EQ(valueText(), QString::number(0x3020));
    });
    EXPECT_EQ(mainWindow().file().pointer(), ItemAt + 3);
}

TEST_F(EditDialogTest, ButtonStatesFollowEachEvent)
{
    openWith(32, ItemAt, item0to7());
    edit([&](EditDialog& d) {
        EXPECT_EQ(states(), "----");
        select(EditType::Double);
        EXPECT_EQ(states(), "CPF-");
        select(EditType::Byte); // an integer type leaves Format as it was
        EXPECT_EQ(states(), "CPF-");
        click(Button(d, "continueButton"));
        EXPECT_EQ(states(), "----");
        select(EditType::Shortint);
        EXPECT_EQ(states(), "CP--");
        type("5");
        click(Button(d, "patchButton"));
        EXPECT_EQ(states(), "---U");
        click(Button(d, "continueButton")); // Undo survives Continue
        EXPECT_EQ(states(), "---U");
        select(EditType::Real);
        EXPECT_EQ(states(), "CPF-");
    });
    edit([&](EditDialog&) { EXPECT_EQ(states(), "----"); });
}

TEST_F(EditDialogTest, FormatsOfASingleHolding01ThroughTheComboBox)
{
    openWith(32, ItemAt, bytes({0xCD, 0xCC, 0xCC, 0x3D}));
    edit([&](EditDialog& d) {
        QComboBox* formats = Named<QComboBox>(d, "floatFormatBox");
        QPushButton* formatButton = Button(d, "floatFormatButton");
        select(EditType::Single);
        EXPECT_EQ(valueText(), "0.100000001490116");
        click(formatButton);
        EXPECT_TRUE(formatButton->isHidden());
        EXPECT_FALSE(formatButton->isEnabled());
        EXPECT_TRUE(formats->isVisible());
        EXPECT_TRUE(formats->isEnabled());
        formats->setCurrentIndex(rtl::ffDecimals1);
        emit formats->activated(rtl::ffDecimals1);
        EXPECT_EQ(valueText(), "0.1");
        EXPECT_EQ(d.floatFormat(), rtl::ffDecimals1);
        EXPECT_TRUE(formats->isHidden());
        EXPECT_FALSE(formats->isEnabled());
        EXPECT_TRUE(formatButton->isVisible());
        EXPECT_TRUE(formatButton->isEnabled());
        chooseFormat(rtl::ffScientific);
        EXPECT_EQ(valueText(), "1.00000001490116E-001");
        chooseFormat(rtl::ffGeneric);
        EXPECT_EQ(valueText(), "0.100000001490116");
        chooseFormat(rtl::ffDecimals2);
        EXPECT_EQ(valueText(), "0.10");
        chooseFormat(rtl::ffDecimals4);
        EXPECT_EQ(valueText(), "0.1000");
        // The arrow key on the shown combo box is a choice too.
        click(formatButton);
        QTest::keyClick(formats, Qt::Key_Down);
        EXPECT_EQ(d.floatFormat(), rtl::ffScientific);
        EXPECT_EQ(valueText(), "1.00000001490116E-001");
        EXPECT_TRUE(formats->isHidden());
        // Typing a text that is no item selects none: shown as "%g".
        click(formatButton);
        QTest::keyClick(formats->lineEdit(), Qt::Key_X);
        EXPECT_EQ(d.floatFormat(), 255);
        EXPECT_EQ(valueText(), "0.100000001490116");
        EXPECT_TRUE(formatButton->isVisible());
        chooseFormat(rtl::ffScientific);
        // Neither onShow nor a selection switches between button and combo box.
        click(formatButton);
        click(Button(d, "continueButton"));
        EXPECT_TRUE(formats->isVisible());
        EXPECT_TRUE(formatButton->isHidden());
    });
    // The choice stays for later floating-point values, across closing and opening.
    openWith(32, ItemAt, bytes({0, 0, 0, 0, 0, 0, 0x04, 0xC0}));
    edit([&](EditDialog& d) {
        QComboBox* formats = Named<QComboBox>(d, "floatFormatBox");
        EXPECT_EQ(d.floatFormat(), rtl::ffScientific);
        EXPECT_TRUE(formats->isVisible()); // left shown when the dialog closed
        formats->setCurrentIndex(rtl::ffScientific);
        emit formats->activated(rtl::ffScientific);
        select(EditType::Double);
        EXPECT_EQ(valueText(), "-2.50000000000000E+000");
    });
}

TEST_F(EditDialogTest, NoDecimalsRoundsHalvesToEven)
{
    struct Case { double value; const char* text; };
    const Case cases[] = {{2.5, "2"}, {3.5, "4"}, {-2.5, "-2"}, {-7.75, "-8"}, {2147483647.0, "2147483647"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        openWith(32, ItemAt, QByteArray(reinterpret_cast<const char*>(&c.value), 8));
        edit([&](EditDialog& d) {
            select(EditType::Double);
            chooseFormat(rtl::ffNoDecimals);
            EXPECT_EQ(valueText(), c.text);
            EXPECT_EQ(QString::number(d.intValue()), c.text);
        });
    }
}

TEST_F(EditDialogTest, InfinitiesAndNaNsShowInEveryFormatButNoDecimals)
{
    const QByteArray inf = bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x7F});
    const QByteArray minusInf = bytes({0, 0, 0, 0, 0, 0, 0xF0, 0xFF});
    const QByteArray nan = bytes({0, 0, 0, 0, 0, 0, 0xF8, 0x7F});
    for (const QByteArray& item : {inf, minusInf, nan}) {
        openWith(32, ItemAt, item);
        const QString shown = item == nan ? "NAN" : "INF";
        edit([&](EditDialog& d) {
            QComboBox* formats = Named<QComboBox>(d, "floatFormatBox");
            QPushButton* formatButton = Button(d, "floatFormatButton");
            select(EditType::Double);
            for (const rtl::FloatFormat format : {rtl::ffGeneric, rtl::ffDecimals1, rtl::ffDecimals2, rtl::ffDecimals3,
                                                  rtl::ffDecimals4, rtl::ffScientific}) {
                chooseFormat(format);
                EXPECT_EQ(valueText(), shown) << int(format);
            }
            // "No decimals" has no integer for it: the error display, the text
            // stays, and the combo box stays shown.
            platform.clearRecords();
            chooseFormat(rtl::ffNoDecimals);
            EXPECT_EQ(platform.exceptions, std::vector<QString>{rtl::InvalidOperationError().message()});
            EXPECT_EQ(valueText(), shown);
            EXPECT_TRUE(formats->isVisible());
            EXPECT_TRUE(formatButton->isHidden());
            // A selection in that format fails the same way and leaves Format as it was.
            type("kept");
            platform.clearRecords();
            select(EditType::Double);
            EXPECT_EQ(platform.exceptions.size(), 1u);
            EXPECT_EQ(valueText(), "kept");
            EXPECT_FALSE(formatButton->isEnabled());
            EXPECT_EQ(mainWindow().file().pointer(), ItemAt + 8);
            formats->setCurrentIndex(rtl::ffGeneric);
            emit formats->activated(rtl::ffGeneric);
        });
    }
}

TEST_F(EditDialogTest, AReadThatFailsHalfWayLeavesThePositionOnThePointer)
{
    openWith(32, ItemAt, item0to7());
    // Another program shortens the file: its size as measured at opening no longer holds.
    ASSERT_TRUE(QFile::resize(path(QStringLiteral("item.bin")), 10));
    edit([&](EditDialog&) {
        select(EditType::Double); // checks the pointer rule after the failure
        EXPECT_EQ(platform.exceptions.size(), 1u);
        EXPECT_EQ(mainWindow().file().pointer(), ItemAt);
        EXPECT_EQ(valueText(), "");
    });
    EXPECT_TRUE(platform.messages.empty());
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "support/EditTypes.h"
#include "support/Fixture.h"
#include "rtl/FloatText.h"
#include "app/edit/EditDialog.h"
#include "rtl/TextConv.h"
#include "support/Controls.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <optional>
#include <string>

// The "Edit file" dialog driven as a user drives it: a file of sentinel bytes
// with one item in it, Ctrl+E's command, and clicks inside the shown dialog.
// After every action the file position must equal the internal file pointer.
class EditDialogTest : public TolvexTest {
protected:
    static constexpr char Sentinel = char(0xA5);
    static constexpr int ItemAt = 8;

    EditDialogTest() : savedSeparator_(rtl::DecimalSeparator()) { rtl::SetDecimalSeparator(u'.'); }
    ~EditDialogTest() override { rtl::SetDecimalSeparator(savedSeparator_); }

    EditDialog& dlg() { return *windows->editDialog; }

    static QByteArray bytes(std::initializer_list<int> values)
    {
        QByteArray out;
        for (int v : values) out.append(char(v));
        return out;
    }
    static QByteArray item0to7() { return bytes({0, 1, 2, 3, 4, 5, 6, 7}); }

    // The whole file: sentinels with `item` at `at`.
    static QByteArray layout(int size, int at, const QByteArray& item)
    {
        QByteArray all(size, Sentinel);
        all.replace(at, item.size(), item);
        return all;
    }

    // Writes and opens the file, moves the pointer to `at` and forgets what that showed.
    void openWith(int size, int at, const QByteArray& item)
    {
        writeFile(QStringLiteral("item.bin"), layout(size, at, item));
        open(path(QStringLiteral("item.bin")));
        if (at != 0) goTo(QString::number(at, 16));
        ASSERT_EQ(mainWindow().file().pointer(), at);
        platform.clearRecords();
    }
    QByteArray fileBytes() const { return readFile(QStringLiteral("item.bin")); }

    // Shows "Edit file" through the Edit command and runs `script` inside it.
    void edit(const std::function<void(EditDialog&)>& script)
    {
        platform.modalScripts.push_back([script](ModalDialog& d) {
            // Active, as a shown modal dialog is: keys and focus reach its widgets.
            d.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            script(static_cast<EditDialog&>(d));
        });
        mainWindow().editAction()->trigger();
        expectPointerRule("after closing");
    }

    // The type selected in the dialog, nothing when none is.
    static std::optional<EditType> selectedType(const EditDialog& d)
    {
        const int row = d.selectedType();
        return row < 0 ? std::nullopt : std::optional<EditType>(EditType(row));
    }

    void expectPointerRule(const char* when)
    {
        if (mainWindow().file().bytes().isOpen()) {
            EXPECT_EQ(mainWindow().file().bytes().position(), mainWindow().file().pointer()) << when;
        }
    }

    void select(EditType type)
    {
        QRadioButton* item = dlg().typeButton(RowOf(type));
        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(7, item->height() / 2));
        expectPointerRule("after a selection");
    }
    void click(QPushButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        expectPointerRule("after a click");
    }
    void type(const QString& text) { Field(dlg(), "valueEdit")->setText(text); }
    QString valueText() { return Field(dlg(), "valueEdit")->text(); }
    // "Floating Point", then an item picked from the combo box.
    void chooseFormat(rtl::FloatFormat index)
    {
        click(Button(dlg(), "floatFormatButton"));
        QComboBox* box = Named<QComboBox>(dlg(), "floatFormatBox");
        box->setCurrentIndex(index);
        emit box->activated(index);
        expectPointerRule("after a format choice");
    }

    // Continue, Patch, Format, Undo: the letter when enabled, '-' when not.
    std::string states()
    {
        const EditDialog& d = dlg();
        std::string s;
        s += Button(d, "continueButton")->isEnabled() ? 'C' : '-';
        s += Button(d, "patchButton")->isEnabled() ? 'P' : '-';
        s += Button(d, "floatFormatButton")->isEnabled() ? 'F' : '-';
        s += Button(d, "undoButton")->isEnabled() ? 'U' : '-';
        return s;
    }

private:
    QChar savedSeparator_;
};

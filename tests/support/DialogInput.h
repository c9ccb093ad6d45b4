// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once
// Typing into the dialogs and printing a range as a person does, for the tests.

#include "app/main/MainWindow.h"
#include "app/find/FindDialog.h"
#include "app/edit/PatchStringsDialog.h"
#include "app/print/PrintRangeDialog.h"
#include "support/ScriptedPlatform.h"
#include "support/Controls.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

// Types one character into the focused field, whatever the keyboard.
inline void TypeChar(QWidget* widget, QChar c)
{
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Types `chars` over the field's characters from `position` on, as a person
// does: click into the field, select, type.
inline void Overtype(PatchStringsDialog& d, int position, const QString& chars)
{
    QLineEdit* field = Field(d, "textEdit");
    QTest::mouseClick(field, Qt::LeftButton);
    field->setSelection(position, int(chars.size()));
    for (QChar c : chars) TypeChar(field, c);
}

// Dump > "Patch strings..." with `script` acting inside the shown, active dialog.
inline void ShowPatchStrings(ScriptedPlatform& platform, MainWindow& form,
                             const std::function<void(PatchStringsDialog&)>& script)
{
    platform.modalScripts.push_back([script](ModalDialog& shown) {
        auto& d = static_cast<PatchStringsDialog&>(shown);
        QApplication::setActiveWindow(&d);
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        script(d);
    });
    form.patchStringsAction()->trigger();
}

// File > Print with the range typed and OK clicked.
inline void PrintRange(ScriptedPlatform& platform, MainWindow& form, const QString& from, const QString& to)
{
    platform.modalScripts.push_back([from, to](ModalDialog& dialog) {
        auto& d = static_cast<PrintRangeDialog&>(dialog);
        Field(d, "fromEdit")->setText(from);
        Field(d, "toEdit")->setText(to);
        QTest::mouseClick(Button(d, "okButton"), Qt::LeftButton);
    });
    form.printAction()->trigger();
}

// What a person types and chooses in the "Find" dialog.
struct FindInput {
    QString text;
    bool hexadecimal = false;
    bool ignoreCase = false;
};

// Fills the "Find" dialog: the text, a click on the mode, and one on the box
// when it can be clicked and is not as wanted.
inline void FillFind(FindDialog& d, const FindInput& input)
{
    Field(d, "searchEdit")->setText(input.text);
    auto* mode = Named<QRadioButton>(d, input.hexadecimal ? "hexadecimalButton" : "charactersButton");
    QTest::mouseClick(mode, Qt::LeftButton, {}, QPoint(7, mode->height() / 2));
    auto* ignoreCase = Named<QCheckBox>(d, "ignoreCaseBox");
    if (ignoreCase->isEnabled() && ignoreCase->isChecked() != input.ignoreCase)
        QTest::mouseClick(ignoreCase, Qt::LeftButton, {}, QPoint(7, ignoreCase->height() / 2));
}

// Dump > Find... with `input` filled in and "Find" clicked; true when the
// dialog refused it and stayed open (it is then cancelled).
inline bool FindWith(ScriptedPlatform& platform, MainWindow& form, const FindInput& input)
{
    bool refused = false;
    platform.modalScripts.push_back([&](ModalDialog& dialog) {
        auto& d = static_cast<FindDialog&>(dialog);
        FillFind(d, input);
        QTest::mouseClick(Button(d, "findButton"), Qt::LeftButton);
        refused = d.isVisible();
        if (refused) QTest::mouseClick(Button(d, "cancelButton"), Qt::LeftButton);
    });
    form.findAction()->trigger();
    return refused;
}

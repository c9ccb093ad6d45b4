// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/find/FindDialog.h"

#include "app/ui/Alert.h"
#include "app/ui/WindowLook.h"
#include "core/find/SearchRefusal.h"
#include "rtl/SearchText.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>


// Lets the user type a byte sequence and keeps it only once it has been converted to bytes. The
// constructor builds the controls once; onShow refills them from the last accepted search at each
// showing, so an entry that was refused or cancelled is not carried over. The Find button runs
// findClicked, which either stores the request with its bytes in lastSearch_ or sets the modal
// result back to None so that the dialog stays open. The caller reads lastSearch_ after the dialog
// has ended with Ok.
FindDialog::FindDialog(QWidget* parent)
    : ModalDialog(parent)
{
    setWindowTitle(QStringLiteral("Find"));
    setFixedSize(305, 129);
    SetWindowFont(this);

    searchLabel_ = new QLabel(QStringLiteral("Search for"), this);
    searchLabel_->setGeometry(12, 16, 64, 17);
    searchEdit_ = new QLineEdit(this);
    searchEdit_->setObjectName(QStringLiteral("searchEdit"));
    searchEdit_->setGeometry(80, 14, 213, 23);
    StyleAsLog(searchEdit_, 11);
    searchLabel_->setBuddy(searchEdit_);

    charactersButton_ = new QRadioButton(QStringLiteral("Characters"), this);
    charactersButton_->setObjectName(QStringLiteral("charactersButton"));
    charactersButton_->setGeometry(80, 46, 105, 19);
    charactersButton_->setChecked(true);
    hexadecimalButton_ = new QRadioButton(QStringLiteral("Hexadecimal"), this);
    hexadecimalButton_->setObjectName(QStringLiteral("hexadecimalButton"));
    hexadecimalButton_->setGeometry(80, 66, 105, 19);
    ignoreCaseBox_ = new QCheckBox(QStringLiteral("Ignore case"), this);
    ignoreCaseBox_->setObjectName(QStringLiteral("ignoreCaseBox"));
    ignoreCaseBox_->setGeometry(190, 46, 103, 19);
    // Case means something for characters only.
    connect(hexadecimalButton_, &QRadioButton::toggled, ignoreCaseBox_, &QWidget::setDisabled);

    findButton_ = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Find"), this);
    findButton_->setObjectName(QStringLiteral("findButton"));
    findButton_->setGeometry(140, 94, 73, 25);
    findButton_->setDefault(true);
    connectModalButton(findButton_, ModalResult::Ok, [this] { findClicked(); });
    cancelButton_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setGeometry(220, 94, 73, 25);
    // An auto-default button takes over Enter when it has the focus; without that, Find stays the
    // default button.
    cancelButton_->setAutoDefault(false);
    connectModalButton(cancelButton_, ModalResult::Cancel);

    setTabOrder(searchEdit_, charactersButton_);
    setTabOrder(charactersButton_, hexadecimalButton_);
    setTabOrder(hexadecimalButton_, ignoreCaseBox_);
    setTabOrder(ignoreCaseBox_, findButton_);
    setTabOrder(findButton_, cancelButton_);

    CentreOnScreen(this);
}

void FindDialog::onShow()
{
    // Before the first accepted search there is nothing to restore, so a default-constructed
    // request fills the controls.
    const rtl::SearchRequest last = lastSearch_ ? lastSearch_->request : rtl::SearchRequest{};
    searchEdit_->setText(last.text);
    (last.hexadecimal ? hexadecimalButton_ : charactersButton_)->setChecked(true);
    // Choosing hexadecimal disables this box but leaves its tick alone, so the tick is restored
    // whichever button is checked.
    ignoreCaseBox_->setChecked(last.ignoreCase);
    // Typing replaces the last search, as the platform's edit fields do.
    searchEdit_->selectAll();
    searchEdit_->setFocus();
}

// Warns and leaves the dialog open with the typed text untouched, so that it can be corrected;
// lastSearch_ is not changed either.
void FindDialog::refuse(const QString& text)
{
    Alert(text, AlertKind::Warning);
    searchEdit_->setFocus();
    // Find closes with Ok unless its handler takes the result back, so every refusal has to reset
    // it.
    setModalResult(ModalResult::None);
}

// Converts the text as the chosen button says. Only the Ok case writes lastSearch_, so after a
// refusal and a Cancel, Find next still looks for the earlier search.
void FindDialog::findClicked()
{
    // The tick is stored as it stands even when hexadecimal is chosen and the box is disabled;
    // SearchFrom ignores it for such a search.
    const rtl::SearchRequest request{searchEdit_->text(), hexadecimalButton_->isChecked(), ignoreCaseBox_->isChecked()};
    const rtl::SearchText read = rtl::ReadSearchText(request.text, request.hexadecimal);
    using Result = rtl::SearchText::Result;
    switch (read.result) {
    case Result::Ok:
        lastSearch_ = Search{request, read.bytes};
        return;
    case Result::Empty:
        // As "Patch file" answers an empty text: a beep, nothing else.
        CurrentPlatform().beep(BeepKind::Exclamation);
        searchEdit_->setFocus();
        setModalResult(ModalResult::None);
        return;
    case Result::NoByteForCharacter:
        refuse(SearchRefusal(read, request.text));
        // Puts the cursor at the character that has no byte, once refuse() has shown the warning
        // and given the field the focus.
        searchEdit_->setCursorPosition(int(read.refusedAt));
        return;
    case Result::OddLength:
    case Result::TooManyBytes:
    case Result::InvalidDigit: return refuse(SearchRefusal(read, request.text));
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/print/PrintRangeDialog.h"

#include "core/file/OpenFile.h"
#include "app/ui/Alert.h"
#include "app/ui/WindowLook.h"
#include "core/Texts.h"
#include "rtl/TextConv.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

// Asks for the first and last address to print and checks them against the open file. onShow fills
// both fields with defaults, and okClicked reads From, then To, leaving the results in from_ and
// to_ for PrintRange. A refused field goes through rejectAddress, which warns and withdraws the
// Ok. From may lie above To here, as PrintRange swaps them.
PrintRangeDialog::PrintRangeDialog(const OpenFile& file, QWidget* parent)
    : ModalDialog(parent), file_(file)
{
    setWindowTitle(QStringLiteral("Dump to printer"));
    // Positions are fixed, with no layout to adjust them: the fields end at 88 + 73 = 161, which
    // leaves 16 to the right edge.
    setFixedSize(177, 127);
    SetWindowFont(this);

    fromPanel_ = MakePanel(QStringLiteral("From"), QRect(16, 16, 65, 21), this);
    toPanel_ = MakePanel(QStringLiteral("To"), QRect(16, 48, 65, 21), this);

    fromEdit_ = new QLineEdit(this);
    fromEdit_->setObjectName(QStringLiteral("fromEdit"));
    fromEdit_->setGeometry(88, 16, 73, 21);
    NameControl(fromEdit_, QStringLiteral("Hexadecimal start address"));
    toEdit_ = new QLineEdit(this);
    toEdit_->setObjectName(QStringLiteral("toEdit"));
    toEdit_->setGeometry(88, 48, 73, 21);
    NameControl(toEdit_, QStringLiteral("Hexadecimal end address, or 'EOF'"));

    okButton_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("okButton"));
    okButton_->setGeometry(12, 88, 73, 25);
    okButton_->setDefault(true);
    connectModalButton(okButton_, ModalResult::Ok, [this] { okClicked(); });
    cancelButton_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setGeometry(92, 88, 73, 25);
    // Otherwise Cancel would become the default button on getting the focus.
    cancelButton_->setAutoDefault(false);
    connectModalButton(cancelButton_, ModalResult::Cancel);

    setTabOrder(fromEdit_, toEdit_);
    setTabOrder(toEdit_, okButton_);
    setTabOrder(okButton_, cancelButton_);

    CentreOnScreen(this);
}

// The defaults run from the file pointer to the last byte, at size - 1, and replace whatever was
// typed before.
void PrintRangeDialog::onShow()
{
    fromEdit_->setText(file_.addressText(file_.pointer()));
    toEdit_->setText(file_.addressText(file_.size() - 1));
    // Typing replaces a default, as the platform's edit fields do.
    fromEdit_->selectAll();
    toEdit_->selectAll();
}

namespace {

// The typed text as an address: upper case, "$" in front, trimmed. A blank
// before the first digit stays and makes the text invalid.
QString AddressText(const QLineEdit* field)
{
    return rtl::TrimText(QStringLiteral("$") + rtl::UpperAscii(field->text()));
}

} // namespace

void PrintRangeDialog::rejectAddress(QLineEdit* field)
{
    Alert(InvalidAddressText, AlertKind::Warning);
    field->setFocus();
    setModalResult(ModalResult::None);
}

void PrintRangeDialog::okClicked()
{
    const auto from = ReadAddress(AddressText(fromEdit_).mid(1), file_.size());
    if (from) from_ = *from;
    // Valid addresses run from 0 to size - 1. In an empty file no From passes, so To is not looked
    // at.
    if (!from || *from < 0 || *from >= file_.size()) {
        rejectAddress(fromEdit_);
        return;
    }

    const QString toText = AddressText(toEdit_);
    const auto to = ReadAddress(toText.mid(1), file_.size());
    if (to)
        to_ = *to;
    else if (toText == QLatin1String("$EOF"))
        to_ = file_.size() - 1;
    else {
        rejectAddress(toEdit_);
        return;
    }
    // Checks a typed number and the EOF value alike.
    if (to_ < 0 || to_ >= file_.size()) rejectAddress(toEdit_);
}

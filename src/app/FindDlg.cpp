/*
 * Asks what to search for and checks it before the dialog may close with mrOk. FormShow fills the
 * fields from the main form's LastSearch, and FindButtonClick writes a new request there once
 * ReadSearchText accepts it. The search itself runs afterwards in the main form, which reads
 * LastSearch again, so a cancelled or refused entry leaves Find next with the earlier request.
 */
#include "app/FindDlg.h"

#include "app/Dump.h"
#include "app/FormLook.h"
#include "app/Messages.h"
#include "app/Toolset.h"
#include "rtl/SearchText.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace {

const QString TooManyBytesText = QStringLiteral("Cannot search for more than 256 bytes at a time!");

} // namespace

TFindDialog::TFindDialog(TDumpForm& dumpForm, QWidget* parent)
    : ModalDialog(parent), DumpForm(dumpForm)
{
    setWindowTitle(QStringLiteral("Find"));
    setFixedSize(305, 129);
    SetFormFont(this);

    Label1 = new QLabel(QStringLiteral("Search for"), this);
    Label1->setGeometry(12, 16, 64, 17);
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(80, 14, 213, 23);
    StyleAsLog(Edit1, 11);
    Label1->setBuddy(Edit1);

    CharactersButton = new QRadioButton(QStringLiteral("Characters"), this);
    CharactersButton->setGeometry(80, 46, 105, 19);
    CharactersButton->setChecked(true);
    HexadecimalButton = new QRadioButton(QStringLiteral("Hexadecimal"), this);
    HexadecimalButton->setGeometry(80, 66, 105, 19);
    IgnoreCaseBox = new QCheckBox(QStringLiteral("Ignore case"), this);
    IgnoreCaseBox->setGeometry(190, 46, 103, 19);
    // Case means something for characters only.
    connect(HexadecimalButton, &QRadioButton::toggled, IgnoreCaseBox, &QWidget::setDisabled);

    FindButton = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Find"), this);
    FindButton->setGeometry(140, 94, 73, 25);
    FindButton->setDefault(true);
    connectModalButton(FindButton, mrOk, [this] { FindButtonClick(); });
    CancelButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel"), this);
    CancelButton->setGeometry(220, 94, 73, 25);
    CancelButton->setAutoDefault(false);
    connectModalButton(CancelButton, mrCancel);

    setTabOrder(Edit1, CharactersButton);
    setTabOrder(CharactersButton, HexadecimalButton);
    setTabOrder(HexadecimalButton, IgnoreCaseBox);
    setTabOrder(IgnoreCaseBox, FindButton);
    setTabOrder(FindButton, CancelButton);

    CentreOnScreen(this);
}

// Before any search has been accepted, a default request fills the fields. Checking a radio button
// here also enables or disables the case box, through the toggled connection made in the
// constructor.
void TFindDialog::FormShow()
{
    const rtl::SearchRequest last = DumpForm.LastSearch.value_or(rtl::SearchRequest{});
    Edit1->setText(last.text);
    (last.hexadecimal ? HexadecimalButton : CharactersButton)->setChecked(true);
    IgnoreCaseBox->setChecked(last.ignoreCase);
    // Typing replaces the last search, as the platform's edit fields do.
    Edit1->selectAll();
    Edit1->setFocus();
}

// Shows the reason, then replaces the button's mrOk with mrNone so that the dialog stays open and
// the text can be corrected.
void TFindDialog::Refuse(const QString& text)
{
    Alert(text, AlertKind::Warning);
    Edit1->setFocus();
    SetModalResult(mrNone);
}

void TFindDialog::FindButtonClick()
{
    // The case box is recorded as ticked even while Hexadecimal disables it: SearchFrom ignores it
    // for such a search, and FormShow can put the tick back later.
    const rtl::SearchRequest request{Edit1->text(), HexadecimalButton->isChecked(), IgnoreCaseBox->isChecked()};
    const rtl::SearchText read = rtl::ReadSearchText(request.text, request.hexadecimal);
    using Result = rtl::SearchText::Result;
    switch (read.result) {
    case Result::Ok:
        // The text is stored as typed, not as bytes, so that the dialog can show it again;
        // SearchFrom converts it anew and relies on this check having passed.
        DumpForm.LastSearch = request;
        return;
    case Result::Empty:
        // As "Patch file" answers an empty text: a beep, nothing else.
        CurrentPlatform().beep(BeepKind::Exclamation);
        Edit1->setFocus();
        SetModalResult(mrNone);
        return;
    case Result::OddLength: return Refuse(OddHexLengthText);
    case Result::TooManyBytes: return Refuse(TooManyBytesText);
    case Result::InvalidDigit: return Refuse(InvalidDataText);
    // refusedAt is an index into the typed text: when the third character has no byte, it is 2,
    // and the cursor lands just before that character. The cursor moves last, once the alert is
    // closed and the field has the focus again.
    case Result::NoByteForCharacter:
        Refuse(NoByteForCharacterText(request.text.at(read.refusedAt)));
        Edit1->setCursorPosition(int(read.refusedAt));
        return;
    }
}

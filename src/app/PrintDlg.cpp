/*
 * Turns two typed hexadecimal addresses into a print range. Each showing proposes the stretch from
 * the current file pointer to the last byte. OK then parses the start before the end and writes
 * both straight into the main window, while an address outside the file brings a warning and keeps
 * the dialog open.
 */
#include "app/PrintDlg.h"

#include "app/Dump.h"
#include "app/FormLook.h"
#include "app/Messages.h"
#include "rtl/TextConv.h"
#include "app/Toolset.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

TPrintDialog::TPrintDialog(TDumpForm& dumpForm, QWidget* parent)
    : ModalDialog(parent), DumpForm(dumpForm)
{
    setWindowTitle(QStringLiteral("Dump to printer"));
    setFixedSize(177, 127);
    SetFormFont(this);

    Panel1 = MakePanel(QStringLiteral("From"), QRect(16, 16, 65, 21), this);
    Panel2 = MakePanel(QStringLiteral("To"), QRect(16, 48, 65, 21), this);

    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(88, 16, 73, 21);
    NameControl(Edit1, QStringLiteral("Hexadecimal start address"));
    Edit2 = new QLineEdit(this);
    Edit2->setGeometry(88, 48, 73, 21);
    NameControl(Edit2, QStringLiteral("Hexadecimal end address, or 'EOF'"));

    OKButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    OKButton->setGeometry(12, 88, 73, 25);
    OKButton->setDefault(true);
    connectModalButton(OKButton, mrOk, [this] { OKButtonClick(); });
    CancelButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel"), this);
    CancelButton->setGeometry(92, 88, 73, 25);
    // Keeps Cancel from becoming the default button when it takes the focus, so OK stays the
    // default.
    CancelButton->setAutoDefault(false);
    connectModalButton(CancelButton, mrCancel);

    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, OKButton);
    setTabOrder(OKButton, CancelButton);

    CentreOnScreen(this);
}

void TPrintDialog::FormShow()
{
    Edit1->setText(rtl::IntToHex8(DumpForm.FilePointer));
    // The end is inclusive, hence the minus one: a file of 1234 bytes proposes 000004D1.
    Edit2->setText(rtl::IntToHex8(DumpForm.FileSize - 1));
    // Typing replaces a default, as the platform's edit fields do.
    Edit1->selectAll();
    Edit2->selectAll();
}

namespace {

// The typed text as an address: upper case, "$" in front, trimmed. A blank
// before the first digit stays and makes the text invalid.
QString AddressText(const QLineEdit* field)
{
    return rtl::TrimText(QStringLiteral("$") + rtl::UpperAscii(field->text()));
}

} // namespace

void TPrintDialog::RejectAddress(QLineEdit* field)
{
    Alert(InvalidAddressText, AlertKind::Warning);
    field->setFocus();
    // Takes back the mrOk that the OK button was connected with, so the dialog stays open for a
    // correction.
    SetModalResult(mrNone);
}

void TPrintDialog::OKButtonClick()
{
    const auto from = rtl::StrToInt(AddressText(Edit1));
    if (from) DumpForm.PrintFrom = *from;
    // With an empty file every start is refused, since even 0 is not below a FileSize of 0.
    if (!from || *from < 0 || *from >= DumpForm.FileSize) {
        RejectAddress(Edit1);
        return;
    }

    const QString toText = AddressText(Edit2);
    const auto to = rtl::StrToInt(toText);
    // "eof" arrives here as "$EOF"; O is no hexadecimal digit, so the word fails as a number and
    // reaches the comparison below.
    if (to)
        DumpForm.PrintTo = *to;
    else if (toText == QLatin1String("$EOF"))
        DumpForm.PrintTo = DumpForm.FileSize - 1;
    else {
        RejectAddress(Edit2);
        return;
    }
    // Tests the stored value, so a typed number and the EOF case pass the same check.
    if (DumpForm.PrintTo < 0 || DumpForm.PrintTo >= DumpForm.FileSize) RejectAddress(Edit2);
}

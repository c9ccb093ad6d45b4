#include "app/PatchStringDlg.h"

#include "app/FormLook.h"
#include "app/Messages.h"

#include "app/Dump.h"
#include "rtl/TextConv.h"
#include "app/Toolset.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>

#include <algorithm>
#include <limits>

namespace {

const QString LengthErrorText = QStringLiteral("Inserting or deleting characters is not allowed!");
const QString ConfirmText = QStringLiteral("Buffer changed - Do you want to patch?");

} // namespace

TPatchStringDialog::TPatchStringDialog(TDumpForm& dumpForm, QWidget* parent)
    : ModalDialog(parent), DumpForm(dumpForm)
{
    setWindowTitle(QStringLiteral("Patch strings"));
    setFixedSize(361, 194);
    SetFormFont(this);

    Memo1 = MakePatchWarning(QRect(25, 8, 312, 41), this);

    Panel1 = MakePanel(QStringLiteral("File address"), QRect(101, 56, 73, 21), this);
    Label1 = MakeValueLabel(QString(), QRect(181, 59, 80, 17), this);

    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(16, 88, 329, 23);
    StyleAsLog(Edit1, 11);
    NameControl(Edit1, QStringLiteral("The 40 characters from the file address"));
    Edit1->installEventFilter(this);
    connect(Edit1, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { Edit1Change(); }); });

    // A click must take the focus from Edit1 first, so that Edit1Exit judges
    // the text before the button acts.
    LeftButton = MakeGlyphButton(QString(), QStyle::SP_ArrowLeft, QRect(152, 120, 25, 25), 16, this, Qt::StrongFocus);
    NameControl(LeftButton, QStringLiteral("Move by 20 positions to the left"));
    RightButton = MakeGlyphButton(QString(), QStyle::SP_ArrowRight, QRect(184, 120, 25, 25), 16, this, Qt::StrongFocus);
    NameControl(RightButton, QStringLiteral("Move by 20 positions to the right"));
    PatchButton = MakeGlyphButton(QStringLiteral("Patch"), QStyle::SP_DialogSaveButton, QRect(52, 157, 81, 25), 16, this,
                                  Qt::StrongFocus);
    UndoButton = MakeGlyphButton(QStringLiteral("Undo"), QStyle::SP_BrowserReload, QRect(140, 157, 81, 25), 16, this,
                                 Qt::StrongFocus);
    QuitButton = MakeGlyphButton(QStringLiteral("Quit"), QStyle::SP_DialogCloseButton, QRect(228, 157, 81, 25), 16, this,
                                 Qt::StrongFocus);
    // Their hints show only while ShowHint is on (see eventFilter).
    for (QPushButton* button : {LeftButton, RightButton, PatchButton, UndoButton, QuitButton}) button->installEventFilter(this);

    connectAction(LeftButton, &TPatchStringDialog::LeftButtonClick);
    connectAction(RightButton, &TPatchStringDialog::RightButtonClick);
    connectAction(PatchButton, &TPatchStringDialog::PatchButtonClick);
    connectAction(UndoButton, &TPatchStringDialog::UndoButtonClick);
    connectModalButton(QuitButton, mrCancel);

    CentreOnScreen(this);
}

void TPatchStringDialog::connectAction(QPushButton* button, void (TPatchStringDialog::*handler)())
{
    connectClick(button, [this, handler] {
        if (isVisible()) (this->*handler)();
    });
}

bool TPatchStringDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::FocusOut) {
        // Only the focus moving to another control of this dialog leaves the
        // field: not the dialog losing activation (to a message box or
        // another program), nor the dialog being hidden.
        const QWidget* to = QApplication::focusWidget();
        if (to && to != Edit1 && to->window() == this) RunGuarded([this] { Edit1Exit(); });
    } else if (event->type() == QEvent::ToolTip && !ShowHint) {
        return true;
    }
    return ModalDialog::eventFilter(watched, event);
}

void TPatchStringDialog::FormShow()
{
    WindowAddress = DumpForm.FilePointer;
    Label1->setText(rtl::IntToHex8(WindowAddress));
    LoadWindow();
    TextChanged = false;
    PatchButton->setEnabled(false);
    UndoButton->setEnabled(false);
    QuitButton->setFocus();
}

void TPatchStringDialog::LoadWindow()
{
    // An address beyond the end of the file gives an empty window there:
    // nothing is read, and Right only beeps.
    std::int32_t count = WindowSize;
    if (DumpForm.FileSize - WindowAddress < WindowSize)
        count = std::max<std::int32_t>(DumpForm.FileSize - WindowAddress, 0);

    std::array<std::uint8_t, WindowSize> bytes{};
    try {
        DumpForm.DataFile.seek(WindowAddress);
        DumpForm.DataFile.blockRead(bytes.data(), count);
    } catch (...) {
        // Never leave the previous window's bytes on show at the new address,
        // where a Patch would write them.
        ShowEmptyWindow();
        throw;
    }
    WindowBytes = bytes;

    if (count == WindowSize) {
        DumpForm.FilePointer = WindowAddress + MoveStep;
    } else {
        // Beyond the end, so that Right stops; a file of 2^31 - 1 bytes has
        // no such address, and its last one stops Right as well.
        DumpForm.FilePointer = DumpForm.FileSize < std::numeric_limits<std::int32_t>::max()
            ? DumpForm.FileSize + 1
            : DumpForm.FileSize;
    }
    UndoBytes = WindowBytes;
    WindowLength = count;
    TextChanged = false;

    QString text;
    text.reserve(count);
    for (std::int32_t i = 0; i < count; ++i) text += DumpForm.DisplayTable[WindowBytes[i]];
    Edit1->setText(text);
    ShownText = text;
}

void TPatchStringDialog::ShowEmptyWindow()
{
    WindowLength = 0;
    ShownText.clear();
    Edit1->clear();
    TextChanged = false;
    PatchButton->setEnabled(false);
    UndoButton->setEnabled(false);
}

void TPatchStringDialog::Edit1Change()
{
    PatchButton->setEnabled(true);
    TextChanged = true;
}

void TPatchStringDialog::Edit1Exit()
{
    if (exiting_ || !isVisible() || ModalResult != mrNone) return;
    if (Edit1->text().size() == WindowLength) return;
    exiting_ = true;
    Alert(LengthErrorText, AlertKind::Error);
    SetModalResult(mrCancel);
    exiting_ = false;
}

void TPatchStringDialog::ConfirmPatch()
{
    if (CurrentPlatform().question(ConfirmText)) PatchButtonClick();
    TextChanged = false;
}

void TPatchStringDialog::LeftButtonClick()
{
    patchRefused_ = false;
    if (TextChanged) {
        ConfirmPatch();
        if (patchRefused_) return;
    }
    DumpForm.FilePointer = WindowAddress - MoveStep;
    if (DumpForm.FilePointer < 0) {
        CurrentPlatform().beep(BeepKind::Default);
        DumpForm.FilePointer = 0;
    }
    FormShow();
}

void TPatchStringDialog::RightButtonClick()
{
    patchRefused_ = false;
    if (TextChanged) {
        ConfirmPatch();
        if (patchRefused_) return;
    }
    // At least 19 bytes, not 20, must lie between FilePointer and the end.
    if (std::int64_t(DumpForm.FileSize) - DumpForm.FilePointer + 1 >= MoveStep)
        FormShow();
    else
        CurrentPlatform().beep(BeepKind::Default);
}

void TPatchStringDialog::PatchButtonClick()
{
    patchRefused_ = false;
    const QString text = Edit1->text();
    if (text.size() != WindowLength) {
        // Only reached when the text changed without the focus in Edit1.
        patchRefused_ = true;
        Edit1Exit();
        return;
    }
    if (rtl::TrimText(text).isEmpty()) {
        CurrentPlatform().beep(BeepKind::Default);
        return;
    }

    std::array<std::uint8_t, WindowSize> bytes = WindowBytes;
    const int refused = ApplyTypedCharacters(text, ShownText, bytes.data(), WindowLength);
    if (refused >= 0) {
        patchRefused_ = true;
        Alert(NoByteForCharacterText(text.at(refused)), AlertKind::Warning);
        Edit1->setFocus();
        Edit1->setCursorPosition(refused);
        return;
    }

    // Nothing changes before the write has succeeded: after a failed one,
    // the next Patch compares with the same bytes, and Undo still finds the
    // window from the pointer.
    DumpForm.DataFile.seek(WindowAddress);
    DumpForm.DataFile.blockWrite(bytes.data(), WindowLength);
    WindowBytes = bytes;
    DumpForm.FilePointer = WindowAddress + WindowLength;
    // The next Patch compares with what this one wrote, so that a character
    // typed back to its loaded form is written back too.
    ShownText = text;
    TextChanged = false;
    PatchButton->setEnabled(false);
    UndoButton->setEnabled(true);
}

void TPatchStringDialog::UndoButtonClick()
{
    // The pointer moves back only once the window is written: an Undo that
    // fails can be repeated.
    const std::int32_t address = DumpForm.FilePointer - WindowLength;
    DumpForm.DataFile.seek(address);
    DumpForm.DataFile.blockWrite(UndoBytes.data(), WindowLength);
    DumpForm.FilePointer = address;
    FormShow();
}

void TPatchStringDialog::FormClose()
{
    DumpForm.FilePointer = WindowAddress + WindowLength;
    // The main window reads on from the file's position: after a failed read
    // or write it may not stand after the window.
    DumpForm.ResyncFilePosition();
}

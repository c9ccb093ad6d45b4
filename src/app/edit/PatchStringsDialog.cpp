// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/edit/PatchStringsDialog.h"

#include "core/dump/DumpLine.h"
#include "core/edit/TypedCharacters.h"
#include "core/file/OpenFile.h"
#include "app/ui/Alert.h"
#include "app/ui/WindowLook.h"
#include "core/Texts.h"
#include "platform/Platform.h"
#include "rtl/TextConv.h"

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

PatchStringsDialog::PatchStringsDialog(OpenFile& file, QWidget* parent)
    : ModalDialog(parent), file_(file)
{
    setWindowTitle(QStringLiteral("Patch strings"));
    setFixedSize(361, 194);
    SetWindowFont(this);

    warning_ = MakePatchWarning(QRect(25, 8, 312, 41), this);
    warning_->setObjectName(QStringLiteral("warning"));

    addressPanel_ = MakePanel(QStringLiteral("File address"), QRect(101, 56, 73, 21), this);
    addressPanel_->setObjectName(QStringLiteral("addressPanel"));
    addressLabel_ = MakeValueLabel(QString(), QRect(181, 59, 80, 17), this);
    addressLabel_->setObjectName(QStringLiteral("addressLabel"));

    textEdit_ = new QLineEdit(this);
    textEdit_->setObjectName(QStringLiteral("textEdit"));
    textEdit_->setGeometry(16, 88, 329, 23);
    StyleAsLog(textEdit_, 11);
    NameControl(textEdit_, QStringLiteral("The 40 characters from the file address"));
    textEdit_->installEventFilter(this);
    connect(textEdit_, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { textEdited(); }); });

    // A click must take the focus from textEdit_ first, so that textLeft judges
    // the text before the button acts.
    leftButton_ = MakeGlyphButton(QString(), QStyle::SP_ArrowLeft, QRect(152, 120, 25, 25), 16, this, Qt::StrongFocus);
    leftButton_->setObjectName(QStringLiteral("leftButton"));
    NameControl(leftButton_, QStringLiteral("Move by 20 positions to the left"));
    rightButton_ = MakeGlyphButton(QString(), QStyle::SP_ArrowRight, QRect(184, 120, 25, 25), 16, this, Qt::StrongFocus);
    rightButton_->setObjectName(QStringLiteral("rightButton"));
    NameControl(rightButton_, QStringLiteral("Move by 20 positions to the right"));
    patchButton_ = MakeGlyphButton(QStringLiteral("Patch"), QStyle::SP_DialogSaveButton, QRect(52, 157, 81, 25), 16, this,
                                  Qt::StrongFocus);
    patchButton_->setObjectName(QStringLiteral("patchButton"));
    undoButton_ = MakeGlyphButton(QStringLiteral("Undo"), QStyle::SP_BrowserReload, QRect(140, 157, 81, 25), 16, this,
                                 Qt::StrongFocus);
    undoButton_->setObjectName(QStringLiteral("undoButton"));
    quitButton_ = MakeGlyphButton(QStringLiteral("Quit"), QStyle::SP_DialogCloseButton, QRect(228, 157, 81, 25), 16, this,
                                 Qt::StrongFocus);
    quitButton_->setObjectName(QStringLiteral("quitButton"));
    // Their hints show only while showHints_ is on (see eventFilter).
    for (QPushButton* button : {leftButton_, rightButton_, patchButton_, undoButton_, quitButton_}) button->installEventFilter(this);

    connectAction(leftButton_, &PatchStringsDialog::leftClicked);
    connectAction(rightButton_, &PatchStringsDialog::rightClicked);
    connectAction(patchButton_, &PatchStringsDialog::patchClicked);
    connectAction(undoButton_, &PatchStringsDialog::undoClicked);
    connectModalButton(quitButton_, ModalResult::Cancel);

    CentreOnScreen(this);
}

void PatchStringsDialog::connectAction(QPushButton* button, void (PatchStringsDialog::*handler)())
{
    connectClick(button, [this, handler] {
        if (isVisible()) (this->*handler)();
    });
}

bool PatchStringsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == textEdit_ && event->type() == QEvent::FocusOut) {
        // Only the focus moving to another control of this dialog leaves the
        // field: not the dialog losing activation (to a message box or
        // another program), nor the dialog being hidden.
        const QWidget* to = QApplication::focusWidget();
        if (to && to != textEdit_ && to->window() == this) RunGuarded([this] { textLeft(); });
    } else if (event->type() == QEvent::ToolTip && !showHints_) {
        return true;
    }
    return ModalDialog::eventFilter(watched, event);
}

void PatchStringsDialog::onShow()
{
    windowAddress_ = file_.pointer();
    addressLabel_->setText(file_.addressText(windowAddress_));
    loadWindow();
    textChanged_ = false;
    patchButton_->setEnabled(false);
    undoButton_->setEnabled(false);
    quitButton_->setFocus();
}

void PatchStringsDialog::loadWindow()
{
    // An address beyond the end of the file gives an empty window there:
    // nothing is read, and Right only beeps.
    std::int32_t count = WindowSize;
    if (file_.size() - windowAddress_ < WindowSize)
        count = std::int32_t(std::max<std::int64_t>(file_.size() - windowAddress_, 0));

    std::array<std::uint8_t, WindowSize> bytes{};
    try {
        file_.bytes().seek(windowAddress_);
        file_.bytes().read(bytes.data(), count);
    } catch (...) {
        // Never leave the previous window's bytes on show at the new address,
        // where a Patch would write them.
        showEmptyWindow();
        throw;
    }
    windowBytes_ = bytes;

    if (count == WindowSize) {
        file_.setPointer(windowAddress_ + MoveStep);
    } else {
        // Beyond the end, so that Right stops.
        file_.setPointer(file_.size() + 1);
    }
    undoBytes_ = windowBytes_;
    windowLength_ = count;
    textChanged_ = false;

    QString text;
    text.reserve(count);
    for (std::int32_t i = 0; i < count; ++i) text += TheDisplayTable()[windowBytes_[i]];
    textEdit_->setText(text);
    shownText_ = text;
}

void PatchStringsDialog::showEmptyWindow()
{
    windowLength_ = 0;
    shownText_.clear();
    textEdit_->clear();
    textChanged_ = false;
    patchButton_->setEnabled(false);
    undoButton_->setEnabled(false);
}

void PatchStringsDialog::textEdited()
{
    patchButton_->setEnabled(true);
    textChanged_ = true;
}

void PatchStringsDialog::textLeft()
{
    if (exiting_ || !isVisible() || modalResult() != ModalResult::None) return;
    if (textEdit_->text().size() == windowLength_) return;
    exiting_ = true;
    Alert(LengthErrorText, AlertKind::Error);
    setModalResult(ModalResult::Cancel);
    exiting_ = false;
}

void PatchStringsDialog::confirmPatch()
{
    if (CurrentPlatform().question(ConfirmText)) patchClicked();
    textChanged_ = false;
}

void PatchStringsDialog::leftClicked()
{
    patchRefused_ = false;
    if (textChanged_) {
        confirmPatch();
        if (patchRefused_) return;
    }
    file_.setPointer(windowAddress_ - MoveStep);
    if (file_.pointer() < 0) {
        CurrentPlatform().beep(BeepKind::Default);
        file_.setPointer(0);
    }
    onShow();
}

void PatchStringsDialog::rightClicked()
{
    patchRefused_ = false;
    if (textChanged_) {
        confirmPatch();
        if (patchRefused_) return;
    }
    // At least 19 bytes, not 20, must lie between the pointer and the end.
    if (file_.size() - file_.pointer() + 1 >= MoveStep)
        onShow();
    else
        CurrentPlatform().beep(BeepKind::Default);
}

void PatchStringsDialog::patchClicked()
{
    patchRefused_ = false;
    if (const auto refused = file_.refusesWrites()) {
        patchRefused_ = true;
        Alert(*refused);
        return;
    }
    const QString text = textEdit_->text();
    if (text.size() != windowLength_) {
        // Only reached when the text changed without the focus in textEdit_.
        patchRefused_ = true;
        textLeft();
        return;
    }
    if (rtl::TrimText(text).isEmpty()) {
        CurrentPlatform().beep(BeepKind::Default);
        return;
    }

    std::array<std::uint8_t, WindowSize> bytes = windowBytes_;
    const int refused = ApplyTypedCharacters(text, shownText_, bytes.data(), windowLength_);
    if (refused >= 0) {
        patchRefused_ = true;
        Alert(NoByteForCharacterText(text.at(refused)), AlertKind::Warning);
        textEdit_->setFocus();
        textEdit_->setCursorPosition(refused);
        return;
    }

    // Nothing changes before the write has succeeded: after a failed one,
    // the next Patch compares with the same bytes, and Undo still finds the
    // window from the pointer.
    if (const auto refused = file_.writeAt(windowAddress_, bytes.data(), windowLength_, QStringLiteral("Patch-strings"))) {
        patchRefused_ = true;
        Alert(*refused);
        return;
    }
    windowBytes_ = bytes;
    file_.setPointer(windowAddress_ + windowLength_);
    // The next Patch compares with what this one wrote, so that a character
    // typed back to its loaded form is written back too.
    shownText_ = text;
    textChanged_ = false;
    patchButton_->setEnabled(false);
    undoButton_->setEnabled(true);
}

void PatchStringsDialog::undoClicked()
{
    if (const auto refused = file_.refusesWrites()) {
        Alert(*refused);
        return;
    }
    // The pointer moves back only once the window is written: an Undo that
    // fails can be repeated.
    const std::int64_t address = file_.pointer() - windowLength_;
    if (const auto refused = file_.writeAt(address, undoBytes_.data(), windowLength_, QStringLiteral("Patch-strings-Undo"))) {
        Alert(*refused);
        return;
    }
    file_.setPointer(address);
    onShow();
}

void PatchStringsDialog::onClose()
{
    file_.setPointer(windowAddress_ + windowLength_);
    // The main window reads on from the file's position: after a failed read
    // or write it may not stand after the window.
    file_.restorePosition();
}

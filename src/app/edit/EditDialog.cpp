// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/edit/EditDialog.h"

#include "core/dump/DumpLine.h"
#include "app/file/AddressPrompt.h"
#include "core/file/OpenFile.h"
#include "app/ui/Alert.h"
#include "app/ui/WindowLook.h"
#include "core/Texts.h"
#include "platform/Platform.h"
#include "rtl/TextConv.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QTextEdit>

namespace {

// The type list grows with the codec table: one 19-pixel row per type.
constexpr int TypeRowHeight = 19;
constexpr int TypeGroupTop = 88;
// The 18 is the same offset at which createControls() places the first radio button; change both
// together.
constexpr int TypeGroupHeight = 18 + EditDialog::TypeCount * TypeRowHeight + 9;

} // namespace

EditDialog::EditDialog(OpenFile& file, QWidget* parent)
    : ModalDialog(parent), file_(file)
{
    setWindowTitle(QStringLiteral("Edit file"));
    setFixedSize(370, TypeGroupTop + TypeGroupHeight + 13);
    SetWindowFont(this);
    createControls();
    CentreOnScreen(this);
    resetFloatFormat();
}

void EditDialog::createControls()
{
    warning_ = MakePatchWarning(QRect(29, 8, 312, 41), this);
    warning_->setObjectName(QStringLiteral("warning"));

    addressPanel_ = MakePanel(QStringLiteral("File address"), QRect(104, 56, 73, 21), this);
    addressPanel_->setObjectName(QStringLiteral("addressPanel"));
    addressLabel_ = MakeValueLabel(QStringLiteral("FFFFFFFF"), QRect(184, 59, 80, 17), this);
    addressLabel_->setObjectName(QStringLiteral("addressLabel"));

    typeGroup_ = new QGroupBox(QStringLiteral("Data Type"), this);
    typeGroup_->setObjectName(QStringLiteral("typeGroup"));
    typeGroup_->setGeometry(16, TypeGroupTop, 121, TypeGroupHeight);
    auto* group = new QButtonGroup(typeGroup_);
    group->setExclusive(true);
    for (int i = 0; i < TypeCount; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(ItemTypes[i].caption), typeGroup_);
        item->setGeometry(8, 18 + i * TypeRowHeight, 109, TypeRowHeight);
        group->addButton(item, i);
        typeButtons_[std::size_t(i)] = item;
        // clicked, not toggled: picking the selected item again reads it
        // again, and clearing the selection reads nothing.
        connectClick(item, [this, i] { runHandler([this, i] { typeClicked(i); }); });
    }

    bitsPanel_ = MakePanel(QStringLiteral("Data size (bits)"), QRect(184, 88, 81, 21), this);
    bitsPanel_->setObjectName(QStringLiteral("bitsPanel"));
    bitsLabel_ = MakeValueLabel(QString(), QRect(272, 91, 41, 17), this);
    bitsLabel_->setObjectName(QStringLiteral("bitsLabel"));

    valueEdit_ = new QLineEdit(this);
    valueEdit_->setObjectName(QStringLiteral("valueEdit"));
    valueEdit_->setGeometry(152, 120, 201, 23);
    StyleAsLog(valueEdit_, 13);
    NameControl(valueEdit_, QStringLiteral("The value at the file address"));

    floatFormatBox_ = new QComboBox(this);
    floatFormatBox_->setObjectName(QStringLiteral("floatFormatBox"));
    floatFormatBox_->setGeometry(264, 152, 89, 21);
    floatFormatBox_->setEditable(true);
    floatFormatBox_->setInsertPolicy(QComboBox::NoInsert);
    floatFormatBox_->setCompleter(nullptr);
    NameControl(floatFormatBox_, QStringLiteral("Floating-point display format"));
    floatFormatBox_->addItems({QStringLiteral("Generic"), QStringLiteral("No decimals"), QStringLiteral("1 decimal"),
                         QStringLiteral("2 decimals"), QStringLiteral("3 decimals"), QStringLiteral("4 decimals"),
                         QStringLiteral("Scientific")});
    connect(floatFormatBox_, &QComboBox::activated, this, [this](int index) {
        RunGuarded([this, index] { runHandler([this, index] { floatFormatChosen(index); }); });
    });
    // Typing into the text is a change too; a text that is not one of the items selects none.
    connect(floatFormatBox_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        const int index = floatFormatBox_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        RunGuarded([this, index] { runHandler([this, index] { floatFormatChosen(index); }); });
    });

    goToButton_ = MakeGlyphButton(QStringLiteral("Go to..."), QStyle::SP_ArrowRight, QRect(152, 176, 89, 25), 12, this);
    goToButton_->setObjectName(QStringLiteral("goToButton"));
    floatFormatButton_ = MakeGlyphButton(QStringLiteral("Floating Point"), QStyle::SP_FileDialogDetailedView,
                                   QRect(264, 176, 89, 25), 12, this);
    floatFormatButton_->setObjectName(QStringLiteral("floatFormatButton"));
    floatFormatButton_->setToolTip(QStringLiteral("Choose display format"));
    continueButton_ = MakeGlyphButton(QStringLiteral("Continue"), QStyle::SP_MediaSeekForward, QRect(152, 216, 89, 25),
                                     12, this);
    continueButton_->setObjectName(QStringLiteral("continueButton"));
    continueButton_->setToolTip(QStringLiteral("Move to next data"));
    patchButton_ = MakeGlyphButton(QStringLiteral("Patch file"), QStyle::SP_DialogSaveButton, QRect(264, 216, 89, 25),
                                  12, this);
    patchButton_->setObjectName(QStringLiteral("patchButton"));
    exitButton_ = MakeGlyphButton(QStringLiteral("Exit"), QStyle::SP_DialogCloseButton, QRect(152, 256, 89, 25), 12, this);
    exitButton_->setObjectName(QStringLiteral("exitButton"));
    undoButton_ = MakeGlyphButton(QStringLiteral("Undo"), QStyle::SP_ArrowBack, QRect(264, 256, 89, 25), 12, this);
    undoButton_->setObjectName(QStringLiteral("undoButton"));
    undoButton_->setEnabled(false);

    connectClick(goToButton_, [this] { runHandler([this] { goToClicked(); }); });
    connectClick(floatFormatButton_, [this] { runHandler([this] { floatFormatClicked(); }); });
    connectClick(continueButton_, [this] { runHandler([this] { continueClicked(); }); });
    connectClick(patchButton_, [this] { runHandler([this] { patchClicked(); }); });
    connectClick(undoButton_, [this] { runHandler([this] { undoClicked(); }); });
    // Esc and the close box give the cancel result too (QDialog::reject).
    connectModalButton(exitButton_, ModalResult::Cancel);

    setTabOrder(valueEdit_, floatFormatBox_);
    setTabOrder(floatFormatBox_, goToButton_);
    setTabOrder(goToButton_, floatFormatButton_);
    setTabOrder(floatFormatButton_, continueButton_);
    setTabOrder(continueButton_, patchButton_);
    setTabOrder(patchButton_, exitButton_);
    setTabOrder(exitButton_, undoButton_);
}

// Reads and writes may fail with the pointer and the file's real position apart. The position is
// restored first, then the exception goes on to whoever reports it.
void EditDialog::runHandler(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        file_.restorePosition();
        throw;
    }
}

// Returns -1 when no type is selected, as after onShow(); patchItem() turns that down.
int EditDialog::selectedType() const
{
    for (int i = 0; i < TypeCount; ++i)
        if (typeButtons_[std::size_t(i)]->isChecked()) return i;
    return -1;
}

std::int32_t EditDialog::typeSize(int type)
{
    return type >= 0 && type < TypeCount ? ItemTypes[type].size : 0;
}

// The box is created at y 152 and moved to the button's 176. Both have the same x and width, so
// each can take the other's place when one is hidden and the other shown.
void EditDialog::resetFloatFormat()
{
    floatFormatBox_->hide();
    floatFormatBox_->setEnabled(false);
    floatFormatBox_->move(floatFormatBox_->x(), floatFormatButton_->y());
    floatFormatBox_->setCurrentIndex(0);
    floatFormat_ = 0;
}

// A spontaneous show comes from the window system, as when a minimised window is restored, and
// leaves Undo as it was.
void EditDialog::showEvent(QShowEvent* event)
{
    // Opened from the main window: there is no write of this showing to undo.
    if (!event->spontaneous()) undoButton_->setEnabled(false);
    ModalDialog::showEvent(event);
}

void EditDialog::clearTypeSelection()
{
    // A non-exclusive group lets the checked item go; unchecking emits no click.
    auto* group = typeButtons_[0]->group();
    group->setExclusive(false);
    for (QRadioButton* item : typeButtons_) item->setChecked(false);
    group->setExclusive(true);
}

// Starts a fresh item at the current pointer, with no type chosen and nothing read yet. It leaves
// the Undo button alone on purpose: a patch ends here too, and its Undo must remain available.
void EditDialog::onShow()
{
    itemAddress_ = file_.pointer();
    addressLabel_->setText(file_.addressText(itemAddress_));
    clearTypeSelection();
    bitsLabel_->clear();
    valueEdit_->clear();
    continueButton_->setEnabled(false);
    patchButton_->setEnabled(false);
    floatFormatButton_->setEnabled(false);
}

void EditDialog::typeClicked(int index)
{
    continueButton_->setEnabled(true);
    patchButton_->setEnabled(true);
    // The read below replaces undoBytes_ and lastType_ is about to change, so an earlier patch can
    // no longer be undone from here on.
    undoButton_->setEnabled(false);
    // An earlier choice left the pointer after the item. With a 4-byte type read at 0x10 it stands
    // at 0x14, and picking another type must read from 0x10 again.
    file_.movePointer(itemAddress_);
    lastType_ = static_cast<std::uint8_t>(index);
    const ItemType& type = ItemTypes[index];
    bitsLabel_->setText(QString::fromLatin1(type.bits));
    // After a refusal the dialog is already closing, so there is no value to show.
    if (!readItem(type.size)) return;
    ItemState state = itemState();
    valueEdit_->setText(type.read(type, item_, state));
    // Other types leave the button as it was.
    if (type.floating) floatFormatButton_->setEnabled(true);
}

// Gives a type's read and write functions the same display table, float format and value members.
ItemState EditDialog::itemState()
{
    return {TheDisplayTable(), floatFormat_, intValue_, floatValue_, shownText_};
}

bool EditDialog::readItem(std::int32_t size)
{
    if (size < 1 || size > 8) {
        Alert(QStringLiteral("Attempting illegal read..."), AlertKind::Error);
        setModalResult(ModalResult::Cancel);
        return false;
    }
    // Nothing is read after this refusal: the position stays on itemAddress_,
    // where the selection put the pointer, and the dialog closes.
    if (size > file_.size() - itemAddress_) {
        Alert(BeyondEofText, AlertKind::Error);
        setModalResult(ModalResult::Cancel);
        return false;
    }
    file_.bytes().read(item_.data(), size);
    file_.advancePointer(size);
    undoBytes_ = item_;
    return true;
}

void EditDialog::showFloat()
{
    valueEdit_->setText(FloatItemText(floatValue_, floatFormat_, intValue_));
}

void EditDialog::floatFormatClicked()
{
    floatFormatButton_->setEnabled(false);
    floatFormatButton_->hide();
    floatFormatBox_->show();
    floatFormatBox_->setEnabled(true);
    floatFormatBox_->setFocus();
}

// Redraws the value from the number already read, without touching the file, then swaps the box
// for the button again.
void EditDialog::floatFormatChosen(int index)
{
    floatFormat_ = static_cast<std::uint8_t>(index);
    showFloat();
    floatFormatBox_->hide();
    floatFormatBox_->setEnabled(false);
    floatFormatButton_->setEnabled(true);
    floatFormatButton_->show();
}

// The read has already moved the pointer past the item, so taking it as the new address is enough:
// after a 2-byte item at 0x10 the next one starts at 0x12.
void EditDialog::continueClicked()
{
    onShow();
}

void EditDialog::patchClicked()
{
    if (const auto refused = file_.refusesWrites()) {
        Alert(*refused);
        return;
    }
    if (rtl::TrimText(valueEdit_->text()).isEmpty()) {
        CurrentPlatform().beep(BeepKind::Exclamation);
        return;
    }
    file_.movePointer(itemAddress_);
    if (patchItem(selectedType())) undoButton_->setEnabled(true);
}

// Returns false so that a caller can report the refusal and leave in one statement, with the typed
// text kept for correction.
bool EditDialog::refuse(const QString& message)
{
    Alert(message, AlertKind::Warning);
    valueEdit_->setFocus();
    return false;
}

bool EditDialog::patchItem(int index)
{
    if (index < 0 || index >= TypeCount) return false;
    const ItemType& type = ItemTypes[index];
    // item_ changes only once the item is written: after a refusal or
    // a failure a second try writes back, after the typed bytes, what the
    // file held rather than what the failed try put there.
    ItemBytes item = item_;
    ItemState state = itemState();
    if (const auto refusal = type.write(type, valueEdit_->text(), item, state)) return refuse(*refusal);
    if (const auto refused = file_.writeAt(itemAddress_, item.data(), type.size, QStringLiteral("Edit"))) {
        Alert(*refused);
        return false;
    }
    item_ = item;
    file_.advancePointer(type.size);
    onShow();
    return true;
}

void EditDialog::goToClicked()
{
    const auto address = AskAddress(file_.size());
    if (!address) return;
    file_.jumpTo(*address);
    undoButton_->setEnabled(false);
    onShow();
}

void EditDialog::undoClicked()
{
    if (const auto refused = file_.refusesWrites()) {
        Alert(*refused);
        return;
    }
    const std::int32_t size = typeSize(lastType_);
    // The pointer moves back only once the bytes are back: after a failed
    // write it still stands after the item, so a second Undo aims at the
    // same item and never at the bytes before it.
    const std::int64_t address = file_.pointer() - size;
    if (const auto refused = file_.writeAt(address, undoBytes_.data(), size, QStringLiteral("Edit-Undo"))) {
        Alert(*refused);
        return;
    }
    file_.movePointer(address);
    undoButton_->setEnabled(false);
    onShow();
}

/*
 * Shows and overwrites one typed value at a time in the open file. Picking a type is what reads:
 * the bytes at ItemAddress pass through that type's entry in ItemTypes into Edit1, and FilePointer
 * ends just after them. Continue and a successful patch then reach the next item simply by calling
 * FormShow, which takes FilePointer as the new ItemAddress. Undo finds its target by stepping back
 * from FilePointer by the size of LastType, so picking a type or jumping elsewhere switches it
 * off.
 */
#include "app/PatchDlg.h"

#include "app/FormLook.h"
#include "app/Messages.h"

#include "app/Dump.h"
#include "platform/Platform.h"
#include "rtl/TextConv.h"
#include "app/Toolset.h"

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
// Ten types would give 18 + 190 + 9 = 217, and a dialog 88 + 217 + 13 = 318 pixels high.
constexpr int TypeGroupHeight = 18 + TPatchDialog::TypeCount * TypeRowHeight + 9;

} // namespace

TPatchDialog::TPatchDialog(TDumpForm& dumpForm, QWidget* parent)
    : ModalDialog(parent), DumpForm(dumpForm)
{
    setWindowTitle(QStringLiteral("Edit file"));
    setFixedSize(370, TypeGroupTop + TypeGroupHeight + 13);
    SetFormFont(this);
    createControls();
    CentreOnScreen(this);
    // Runs last because it places ComboBox1 over FormatButton, and both must exist by then.
    FormCreate();
}

void TPatchDialog::createControls()
{
    Memo1 = MakePatchWarning(QRect(29, 8, 312, 41), this);

    Panel1 = MakePanel(QStringLiteral("File address"), QRect(104, 56, 73, 21), this);
    Label1 = MakeValueLabel(QStringLiteral("FFFFFFFF"), QRect(184, 59, 80, 17), this);

    RadioGroup1 = new QGroupBox(QStringLiteral("Data Type"), this);
    RadioGroup1->setGeometry(16, TypeGroupTop, 121, TypeGroupHeight);
    auto* group = new QButtonGroup(RadioGroup1);
    group->setExclusive(true);
    // The same i is the row in ItemTypes, the button's id, its place in RadioGroup1Items and the
    // case number in PatchButtonClick, so these must keep one order.
    for (int i = 0; i < TypeCount; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(ItemTypes[i].caption), RadioGroup1);
        item->setGeometry(8, 18 + i * TypeRowHeight, 109, TypeRowHeight);
        group->addButton(item, i);
        RadioGroup1Items[std::size_t(i)] = item;
        // clicked, not toggled: picking the selected item again reads it
        // again, and clearing the selection reads nothing.
        connectClick(item, [this, i] { runHandler([this, i] { RadioGroup1Click(i); }); });
    }

    Panel2 = MakePanel(QStringLiteral("Data size (bits)"), QRect(184, 88, 81, 21), this);
    Label2 = MakeValueLabel(QString(), QRect(272, 91, 41, 17), this);

    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(152, 120, 201, 23);
    StyleAsLog(Edit1, 13);
    NameControl(Edit1, QStringLiteral("The value at the file address"));

    ComboBox1 = new QComboBox(this);
    ComboBox1->setGeometry(264, 152, 89, 21);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // The default completer of an editable combo box would fill in the rest of an item while the
    // user types.
    ComboBox1->setCompleter(nullptr);
    NameControl(ComboBox1, QStringLiteral("Floating-point display format"));
    ComboBox1->addItems({QStringLiteral("Generic"), QStringLiteral("No decimals"), QStringLiteral("1 decimal"),
                         QStringLiteral("2 decimals"), QStringLiteral("3 decimals"), QStringLiteral("4 decimals"),
                         QStringLiteral("Scientific")});
    // The activated signal comes from a user's choice, even of the item already current, and not
    // from the setCurrentIndex call in FormCreate. runHandler sits inside RunGuarded so that the
    // file position is restored before the error gets there.
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) {
        RunGuarded([this, index] { runHandler([this, index] { ComboBox1Change(index); }); });
    });
    // Typing into the text is a change too; a text that is not one of the items selects none.
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        const int index = ComboBox1->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        RunGuarded([this, index] { runHandler([this, index] { ComboBox1Change(index); }); });
    });

    SeekButton = MakeGlyphButton(QStringLiteral("Go to..."), QStyle::SP_ArrowRight, QRect(152, 176, 89, 25), 12, this);
    FormatButton = MakeGlyphButton(QStringLiteral("Floating Point"), QStyle::SP_FileDialogDetailedView,
                                   QRect(264, 176, 89, 25), 12, this);
    FormatButton->setToolTip(QStringLiteral("Choose display format"));
    ContinueButton = MakeGlyphButton(QStringLiteral("Continue"), QStyle::SP_MediaSeekForward, QRect(152, 216, 89, 25),
                                     12, this);
    ContinueButton->setToolTip(QStringLiteral("Move to next data"));
    PatchButton = MakeGlyphButton(QStringLiteral("Patch file"), QStyle::SP_DialogSaveButton, QRect(264, 216, 89, 25),
                                  12, this);
    QuitButton = MakeGlyphButton(QStringLiteral("Exit"), QStyle::SP_DialogCloseButton, QRect(152, 256, 89, 25), 12, this);
    UndoButton = MakeGlyphButton(QStringLiteral("Undo"), QStyle::SP_ArrowBack, QRect(264, 256, 89, 25), 12, this);
    UndoButton->setEnabled(false);

    connectClick(SeekButton, [this] { runHandler([this] { SeekButtonClick(); }); });
    connectClick(FormatButton, [this] { runHandler([this] { FormatButtonClick(); }); });
    connectClick(ContinueButton, [this] { runHandler([this] { ContinueButtonClick(); }); });
    connectClick(PatchButton, [this] { runHandler([this] { PatchButtonClick(); }); });
    connectClick(UndoButton, [this] { runHandler([this] { UndoButtonClick(); }); });
    // Esc and the close box give the cancel result too (QDialog::reject).
    connectModalButton(QuitButton, mrCancel);

    // Each call places its second control right after its first, so the chain has to be built from
    // front to back.
    setTabOrder(Edit1, ComboBox1);
    setTabOrder(ComboBox1, SeekButton);
    setTabOrder(SeekButton, FormatButton);
    setTabOrder(FormatButton, ContinueButton);
    setTabOrder(ContinueButton, PatchButton);
    setTabOrder(PatchButton, QuitButton);
    setTabOrder(QuitButton, UndoButton);
}

void TPatchDialog::runHandler(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        DumpForm.ResyncFilePosition();
        throw;
    }
}

// Gives -1 after FormShow, which clears the selection, until a type is picked again.
int TPatchDialog::ItemIndex() const
{
    for (int i = 0; i < TypeCount; ++i)
        if (RadioGroup1Items[std::size_t(i)]->isChecked()) return i;
    return -1;
}

// An index outside the table, -1 included, gives 0 instead of reading past the array.
std::int32_t TPatchDialog::TypeSize(int type)
{
    return type >= 0 && type < TypeCount ? ItemTypes[type].size : 0;
}

// ComboBox1 and FormatButton share one place on the form and take turns being visible. The combo
// box starts hidden, with its current item matching FormatIndex.
void TPatchDialog::FormCreate()
{
    ComboBox1->hide();
    ComboBox1->setEnabled(false);
    ComboBox1->move(ComboBox1->x(), FormatButton->y());
    ComboBox1->setCurrentIndex(0);
    FormatIndex = 0;
}

void TPatchDialog::showEvent(QShowEvent* event)
{
    // Opened from the main window: there is no write of this showing to undo.
    if (!event->spontaneous()) UndoButton->setEnabled(false);
    ModalDialog::showEvent(event);
}

void TPatchDialog::ClearSelection()
{
    // A non-exclusive group lets the checked item go; unchecking emits no click.
    auto* group = RadioGroup1Items[0]->group();
    group->setExclusive(false);
    for (QRadioButton* item : RadioGroup1Items) item->setChecked(false);
    group->setExclusive(true);
}

// Makes the current FilePointer the item's address and waits for a type to be picked; nothing is
// read here. After a 4-byte item at 0x100, FilePointer is 0x104, so that becomes the next
// ItemAddress.
void TPatchDialog::FormShow()
{
    ItemAddress = DumpForm.FilePointer;
    Label1->setText(rtl::IntToHex8(ItemAddress));
    ClearSelection();
    Label2->clear();
    Edit1->clear();
    ContinueButton->setEnabled(false);
    PatchButton->setEnabled(false);
    FormatButton->setEnabled(false);
}

void TPatchDialog::RadioGroup1Click(int index)
{
    ContinueButton->setEnabled(true);
    PatchButton->setEnabled(true);
    // The read below replaces UndoBytes, and LastType changes too, so the previous write can no
    // longer be taken back.
    UndoButton->setEnabled(false);
    // An earlier pick has left FilePointer after the item; going back lets the same bytes be read
    // as another type.
    DumpForm.MoveFilePointer(ItemAddress);
    LastType = static_cast<std::uint8_t>(index);
    const ItemType& type = ItemTypes[index];
    Label2->setText(QString::fromLatin1(type.bits));
    // On a refusal ReadItem has already told the user and set the cancel result.
    if (!ReadItem(type.size)) return;
    ItemState state = itemState();
    Edit1->setText(type.read(type, ItemBuffer, state));
    // Other types leave the button as it was.
    if (type.floating) FormatButton->setEnabled(true);
}

ItemState TPatchDialog::itemState()
{
    // The values are matched by position, so their order must follow what ItemState expects.
    return {DumpForm.DisplayTable, FormatIndex, IntValue, FloatValue, ShownText};
}

// Expects DataFile to stand on ItemAddress already, as RadioGroup1Click arranges. Returns false
// when it refuses the size or too few bytes are left; a failed read throws and leaves FilePointer
// unmoved.
bool TPatchDialog::ReadItem(std::int32_t size)
{
    if (size < 1 || size > 8) {
        Alert(QStringLiteral("Attempting illegal read..."), AlertKind::Error);
        SetModalResult(mrCancel);
        return false;
    }
    // Nothing is read after this refusal: the position stays on ItemAddress,
    // where the selection put FilePointer, and the dialog closes.
    if (size > DumpForm.FileSize - ItemAddress) {
        Alert(BeyondEofText, AlertKind::Error);
        SetModalResult(mrCancel);
        return false;
    }
    DumpForm.DataFile.blockRead(ItemBuffer.data(), size);
    // blockRead moved only the file's own position, so FilePointer is advanced to match it.
    DumpForm.FilePointer += size;
    // Taken at reading time, so that after a patch it still holds what the file had before.
    UndoBytes = ItemBuffer;
    return true;
}

// Formats the FloatValue held in memory without reading the file again, so text typed but not
// patched is replaced.
void TPatchDialog::ShowFloat()
{
    Edit1->setText(FloatItemText(FloatValue, FormatIndex, IntValue));
}

void TPatchDialog::FormatButtonClick()
{
    FormatButton->setEnabled(false);
    FormatButton->hide();
    ComboBox1->show();
    ComboBox1->setEnabled(true);
    // Focus comes last because Qt gives none to a disabled control.
    ComboBox1->setFocus();
}

void TPatchDialog::ComboBox1Change(int index)
{
    // A typed text that matches no item arrives as -1 and is stored as 255.
    FormatIndex = static_cast<std::uint8_t>(index);
    ShowFloat();
    ComboBox1->hide();
    ComboBox1->setEnabled(false);
    FormatButton->setEnabled(true);
    FormatButton->show();
}

void TPatchDialog::ContinueButtonClick()
{
    FormShow();
}

void TPatchDialog::PatchButtonClick()
{
    // Text of blanks alone counts as empty, even for the character type, and is turned away before
    // the pointer moves.
    if (rtl::TrimText(Edit1->text()).isEmpty()) {
        CurrentPlatform().beep(BeepKind::Exclamation);
        return;
    }
    // Reading left the position after the item; without this step the write would land on the
    // bytes that follow.
    DumpForm.MoveFilePointer(ItemAddress);
    bool wrote = false;
    switch (ItemIndex()) {
    case 0: wrote = PatchHex(); break;
    case 1: wrote = PatchCharacters(); break;
    case 2: wrote = PatchByte(); break;
    case 3: wrote = PatchShortint(); break;
    case 4: wrote = PatchSmallint(); break;
    case 5: wrote = PatchWord(); break;
    case 6: wrote = PatchInteger(); break;
    case 7: wrote = PatchSingle(); break;
    case 8: wrote = PatchReal(); break;
    case 9: wrote = PatchDouble(); break;
    default: wrote = PatchItem(ItemIndex()); break; // a type with no writer of its own
    }
    // A refusal returns false and leaves Undo as it was. PatchItem has called FormShow by now,
    // which does not touch this button.
    if (wrote) UndoButton->setEnabled(true);
}

bool TPatchDialog::Refuse(const QString& message)
{
    Alert(message, AlertKind::Warning);
    Edit1->setFocus();
    return false;
}

bool TPatchDialog::ParseInt(std::int32_t min, std::int32_t max)
{
    return ParseItemInt(Edit1->text(), min, max, IntValue);
}

bool TPatchDialog::ParseFloat()
{
    return ParseItemFloat(Edit1->text(), FloatValue);
}

bool TPatchDialog::PatchItem(int index)
{
    if (index < 0 || index >= TypeCount) return false;
    const ItemType& type = ItemTypes[index];
    // ItemBuffer changes only once the item is written: after a refusal or
    // a failure a second try writes back, after the typed bytes, what the
    // file held rather than what the failed try put there.
    ItemBytes item = ItemBuffer;
    ItemState state = itemState();
    // A refusal carries the message to show and comes before the file is touched, so the typed
    // text stays in Edit1 for correction.
    if (const auto refusal = type.write(type, Edit1->text(), item, state)) return Refuse(*refusal);
    DumpForm.DataFile.blockWrite(item.data(), type.size);
    ItemBuffer = item;
    // Moved only after the write has succeeded. FormShow then steps on: a 2-byte item written at
    // 0x20 brings up 0x22 with no type selected.
    DumpForm.FilePointer += type.size;
    FormShow();
    return true;
}

// These numbers are rows of ItemTypes and repeat the cases in PatchButtonClick; a type inserted
// among the first ten would shift both.
bool TPatchDialog::PatchHex() { return PatchItem(0); }
bool TPatchDialog::PatchCharacters() { return PatchItem(1); }
bool TPatchDialog::PatchByte() { return PatchItem(2); }
bool TPatchDialog::PatchShortint() { return PatchItem(3); }
bool TPatchDialog::PatchSmallint() { return PatchItem(4); }
bool TPatchDialog::PatchWord() { return PatchItem(5); }
bool TPatchDialog::PatchInteger() { return PatchItem(6); }
bool TPatchDialog::PatchSingle() { return PatchItem(7); }
bool TPatchDialog::PatchReal() { return PatchItem(8); }
bool TPatchDialog::PatchDouble() { return PatchItem(9); }

void TPatchDialog::SeekButtonClick()
{
    const auto address = AskSeekAddress(DumpForm.FileSize);
    // No address chosen leaves the item, the selection and Undo untouched.
    if (!address) return;
    DumpForm.MoveFilePointer(*address);
    // Undo counts back from FilePointer, so after a jump it would put the old bytes in the wrong
    // place.
    UndoButton->setEnabled(false);
    FormShow();
}

void TPatchDialog::UndoButtonClick()
{
    // The size comes from LastType because FormShow cleared the selection after the patch. With a
    // 4-byte item and FilePointer at 0x104, the old bytes go back to 0x100.
    const std::int32_t size = TypeSize(LastType);
    // The pointer moves back only once the bytes are back: after a failed
    // write it still stands after the item, so a second Undo aims at the
    // same item and never at the bytes before it.
    const std::int32_t address = DumpForm.FilePointer - size;
    DumpForm.DataFile.seek(address);
    DumpForm.DataFile.blockWrite(UndoBytes.data(), size);
    DumpForm.MoveFilePointer(address);
    // FilePointer now stands at the start of the item, so another Undo would overwrite the bytes
    // before it.
    UndoButton->setEnabled(false);
    FormShow();
}

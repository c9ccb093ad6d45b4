#include "app/PatchDlg.h"

#include "app/FormLook.h"

#include "app/Dump.h"
#include "rtl/FloatCodec.h"
#include "rtl/FloatParse.h"
#include "rtl/FloatText.h"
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

#include <bit>
#include <algorithm>
#include <cstring>

// Items are little-endian in the file and copied to and from numbers as they stand.
static_assert(std::endian::native == std::endian::little);

namespace {

struct DataType {
    const char* caption;
    std::int32_t size;
    const char* bits;
};

// By index in RadioGroup1. A type's size is what a selection reads and what
// its writer and Undo write back.
constexpr DataType DataTypes[TPatchDialog::TypeCount] = {
    {"Hexadecimal", 8, "64"},
    {"Character", 8, "64"},
    {"Byte (unsigned)", 1, "8"},
    {"Shortint", 1, "8"},
    {"Smallint", 2, "16"},
    {"Word (unsigned)", 2, "16"},
    {"Integer", 4, "32"},
    {"Single", 4, "32"},
    {"Real (Pascal)", 6, "48"},
    {"Double", 8, "64"},
};

const QString InvalidData = QStringLiteral("Invalid data!");
const QString TooManyBytes = QStringLiteral("Cannot patch more than 8 bytes at a time!");
const QString BeyondEof = QStringLiteral("Attempting to read beyond EOF...");


QPushButton* makeButton(const QString& caption, QStyle::StandardPixmap glyph, const QRect& place, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(place);
    // The style draws the disabled look of the glyph itself.
    button->setIcon(parent->style()->standardIcon(glyph));
    button->setIconSize(QSize(12, 12));
    // No default button: Enter in the edit field must not write or jump.
    button->setAutoDefault(false);
    return button;
}

QString upperAscii(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= u'a' && c.unicode() <= u'z') c = QChar(char16_t(c.unicode() - u'a' + u'A'));
    return out;
}

} // namespace

TPatchDialog::TPatchDialog(TDumpForm& dumpForm, QWidget* parent)
    : ModalDialog(parent), DumpForm(dumpForm)
{
    setWindowTitle(QStringLiteral("Edit file"));
    setFixedSize(370, 318);
    SetFormFont(this);
    createControls();
    CentreOnScreen(this);
    FormCreate();
}

void TPatchDialog::createControls()
{
    Memo1 = MakePatchWarning(QRect(29, 8, 312, 41), this);

    Panel1 = MakePanel(QStringLiteral("File address"), QRect(104, 56, 73, 21), this);
    Label1 = MakeValueLabel(QStringLiteral("FFFFFFFF"), QRect(184, 59, 80, 17), this);

    RadioGroup1 = new QGroupBox(QStringLiteral("Data Type"), this);
    RadioGroup1->setGeometry(16, 88, 121, 217);
    auto* group = new QButtonGroup(RadioGroup1);
    group->setExclusive(true);
    for (int i = 0; i < TypeCount; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(DataTypes[i].caption), RadioGroup1);
        item->setGeometry(8, 18 + i * 19, 109, 19);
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
    ComboBox1->setCompleter(nullptr);
    NameControl(ComboBox1, QStringLiteral("Floating-point display format"));
    ComboBox1->addItems({QStringLiteral("Generic"), QStringLiteral("No decimals"), QStringLiteral("1 decimal"),
                         QStringLiteral("2 decimals"), QStringLiteral("3 decimals"), QStringLiteral("4 decimals"),
                         QStringLiteral("Scientific")});
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) {
        RunGuarded([this, index] { runHandler([this, index] { ComboBox1Change(index); }); });
    });
    // Typing into the text is a change too; a text that is not one of the items selects none.
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        const int index = ComboBox1->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        RunGuarded([this, index] { runHandler([this, index] { ComboBox1Change(index); }); });
    });

    SeekButton = makeButton(QStringLiteral("Go to..."), QStyle::SP_ArrowRight, QRect(152, 176, 89, 25), this);
    FormatButton = makeButton(QStringLiteral("Floating Point"), QStyle::SP_FileDialogDetailedView,
                              QRect(264, 176, 89, 25), this);
    FormatButton->setToolTip(QStringLiteral("Choose display format"));
    ContinueButton = makeButton(QStringLiteral("Continue"), QStyle::SP_MediaSeekForward, QRect(152, 216, 89, 25), this);
    ContinueButton->setToolTip(QStringLiteral("Move to next data"));
    PatchButton = makeButton(QStringLiteral("Patch file"), QStyle::SP_DialogSaveButton, QRect(264, 216, 89, 25), this);
    QuitButton = makeButton(QStringLiteral("Exit"), QStyle::SP_DialogCloseButton, QRect(152, 256, 89, 25), this);
    UndoButton = makeButton(QStringLiteral("Undo"), QStyle::SP_ArrowBack, QRect(264, 256, 89, 25), this);
    UndoButton->setEnabled(false);

    connectClick(SeekButton, [this] { runHandler([this] { SeekButtonClick(); }); });
    connectClick(FormatButton, [this] { runHandler([this] { FormatButtonClick(); }); });
    connectClick(ContinueButton, [this] { runHandler([this] { ContinueButtonClick(); }); });
    connectClick(PatchButton, [this] { runHandler([this] { PatchButtonClick(); }); });
    connectClick(UndoButton, [this] { runHandler([this] { UndoButtonClick(); }); });
    // Esc and the close box give the cancel result too (QDialog::reject).
    connectModalButton(QuitButton, mrCancel);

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

int TPatchDialog::ItemIndex() const
{
    for (int i = 0; i < TypeCount; ++i)
        if (RadioGroup1Items[std::size_t(i)]->isChecked()) return i;
    return -1;
}

std::int32_t TPatchDialog::TypeSize(int type)
{
    return type >= 0 && type < TypeCount ? DataTypes[type].size : 0;
}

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
    UndoButton->setEnabled(false);
    DumpForm.MoveFilePointer(ItemAddress);
    LastType = static_cast<std::uint8_t>(index);
    Label2->setText(QString::fromLatin1(DataTypes[index].bits));

    switch (index) {
    case 0:
        ShowHex();
        return;
    case 1:
        ShowCharacters();
        return;
    case 7:
    case 8:
    case 9: {
        if (!ReadItem(DataTypes[index].size)) return;
        if (index == 7) {
            float single;
            std::memcpy(&single, ItemBuffer.data(), 4);
            FloatValue = single;
        } else if (index == 8) {
            rtl::Real48 real;
            std::memcpy(real.data(), ItemBuffer.data(), 6);
            FloatValue = rtl::Real48ToDouble(real);
        } else {
            std::memcpy(&FloatValue, ItemBuffer.data(), 8);
        }
        ShowFloat();
        FormatButton->setEnabled(true);
        return;
    }
    default:
        break;
    }

    if (!ReadItem(DataTypes[index].size)) return;
    std::int32_t value = 0;
    switch (index) {
    case 2: value = ItemBuffer[0]; break;
    case 3: value = static_cast<std::int8_t>(ItemBuffer[0]); break;
    case 4: value = static_cast<std::int16_t>(ItemBuffer[0] | ItemBuffer[1] << 8); break;
    case 5:
        value = static_cast<std::uint16_t>(ItemBuffer[0] | ItemBuffer[1] << 8);
        IntValue = value;
        break;
    case 6:
        std::memcpy(&value, ItemBuffer.data(), 4);
        IntValue = value;
        break;
    default: break;
    }
    Edit1->setText(QString::number(value));
}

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
        Alert(BeyondEof, AlertKind::Error);
        SetModalResult(mrCancel);
        return false;
    }
    DumpForm.DataFile.blockRead(ItemBuffer.data(), size);
    DumpForm.FilePointer += size;
    UndoBytes = ItemBuffer;
    return true;
}

void TPatchDialog::ShowHex()
{
    if (!ReadItem(8)) return;
    QString text;
    for (std::uint8_t byte : ItemBuffer)
        text += QStringLiteral("%1 ").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    Edit1->setText(text);
}

void TPatchDialog::ShowCharacters()
{
    if (!ReadItem(8)) return;
    QString text;
    for (std::uint8_t byte : ItemBuffer) text += DumpForm.DisplayTable[byte];
    ShownText = text;
    Edit1->setText(text);
}

void TPatchDialog::ShowFloat()
{
    QString text;
    if (FormatIndex == rtl::ffNoDecimals) {
        IntValue = rtl::RoundToInt32(FloatValue);
        text = QString::number(IntValue);
    } else {
        text = rtl::FormatFloat(FloatValue, FormatIndex);
    }
    Edit1->setText(rtl::TrimText(text));
}

void TPatchDialog::FormatButtonClick()
{
    FormatButton->setEnabled(false);
    FormatButton->hide();
    ComboBox1->show();
    ComboBox1->setEnabled(true);
    ComboBox1->setFocus();
}

void TPatchDialog::ComboBox1Change(int index)
{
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
    if (rtl::TrimText(Edit1->text()).isEmpty()) {
        CurrentPlatform().beep(BeepKind::Exclamation);
        return;
    }
    DumpForm.MoveFilePointer(ItemAddress);

    // A write that fails leaves ItemBuffer as the selection read it, so that
    // a second try writes back, after the typed bytes, what the file held
    // rather than what the failed try put there.
    const auto asRead = ItemBuffer;
    bool wrote = false;
    try {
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
        default: break;
        }
    } catch (...) {
        ItemBuffer = asRead;
        throw;
    }
    if (wrote) UndoButton->setEnabled(true);
}

bool TPatchDialog::Refuse(const QString& message)
{
    Alert(message, AlertKind::Warning);
    Edit1->setFocus();
    return false;
}

bool TPatchDialog::WriteItem(std::int32_t size)
{
    DumpForm.DataFile.blockWrite(ItemBuffer.data(), size);
    DumpForm.FilePointer += size;
    FormShow();
    return true;
}

bool TPatchDialog::ParseInt(std::int32_t min, std::int32_t max)
{
    const auto value = rtl::StrToInt(rtl::TrimText(Edit1->text()));
    if (!value) return false;
    IntValue = *value;
    if (min == 0 && max == 0) return true;
    return min <= IntValue && IntValue <= max;
}

bool TPatchDialog::ParseFloat()
{
    const auto value = rtl::StrToFloat(rtl::TrimText(Edit1->text()), rtl::DecimalSeparator());
    if (!value) return false;
    FloatValue = *value;
    return true;
}

bool TPatchDialog::PatchHex()
{
    const QString digits = upperAscii(Edit1->text()).remove(u' ');
    if (digits.size() % 2 != 0) return Refuse(QStringLiteral("Hexadecimal data must be of even length."));
    if (digits.size() > 16) return Refuse(TooManyBytes);
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F'))) return Refuse(InvalidData);
    }
    for (qsizetype k = 0; k < digits.size() / 2; ++k)
        ItemBuffer[std::size_t(k)] = static_cast<std::uint8_t>(*rtl::StrToInt(u'$' + digits.mid(2 * k, 2)));
    return WriteItem(8);
}

bool TPatchDialog::PatchCharacters()
{
    const QString text = Edit1->text();
    if (text.size() > 8) return Refuse(TooManyBytes);
    // Every changed character needs a byte before any byte changes.
    const int refused = ApplyTypedCharacters(text, ShownText, ItemBuffer.data(), 8);
    if (refused >= 0) return Refuse(NoByteForCharacterText(text[refused]));
    return WriteItem(8);
}

bool TPatchDialog::PatchByte()
{
    if (!ParseInt(0, 255)) return Refuse(InvalidData);
    ItemBuffer[0] = static_cast<std::uint8_t>(IntValue);
    return WriteItem(1);
}

bool TPatchDialog::PatchShortint()
{
    if (!ParseInt(-128, 127)) return Refuse(InvalidData);
    ItemBuffer[0] = static_cast<std::uint8_t>(IntValue);
    return WriteItem(1);
}

bool TPatchDialog::PatchSmallint()
{
    if (!ParseInt(-32768, 32767)) return Refuse(InvalidData);
    ItemBuffer[0] = static_cast<std::uint8_t>(IntValue);
    ItemBuffer[1] = static_cast<std::uint8_t>(IntValue >> 8);
    return WriteItem(2);
}

bool TPatchDialog::PatchWord()
{
    if (!ParseInt(0, 65535)) return Refuse(InvalidData);
    ItemBuffer[0] = static_cast<std::uint8_t>(IntValue);
    ItemBuffer[1] = static_cast<std::uint8_t>(IntValue >> 8);
    return WriteItem(2);
}

bool TPatchDialog::PatchInteger()
{
    if (!ParseInt(0, 0)) return Refuse(InvalidData);
    for (int i = 0; i < 4; ++i) ItemBuffer[std::size_t(i)] = static_cast<std::uint8_t>(std::uint32_t(IntValue) >> (8 * i));
    return WriteItem(4);
}

bool TPatchDialog::PatchSingle()
{
    if (!ParseFloat()) return Refuse(InvalidData);
    const float single = rtl::DoubleToSingle(FloatValue);
    std::memcpy(ItemBuffer.data(), &single, 4);
    return WriteItem(4);
}

bool TPatchDialog::PatchReal()
{
    if (!ParseFloat()) return Refuse(InvalidData);
    const rtl::Real48 real = rtl::DoubleToReal48(FloatValue);
    std::memcpy(ItemBuffer.data(), real.data(), 6);
    return WriteItem(6);
}

bool TPatchDialog::PatchDouble()
{
    if (!ParseFloat()) return Refuse(InvalidData);
    std::memcpy(ItemBuffer.data(), &FloatValue, 8);
    return WriteItem(8);
}

void TPatchDialog::SeekButtonClick()
{
    const auto address = AskSeekAddress(DumpForm.FileSize);
    if (!address) return;
    DumpForm.MoveFilePointer(*address);
    UndoButton->setEnabled(false);
    FormShow();
}

void TPatchDialog::UndoButtonClick()
{
    const std::int32_t size = TypeSize(LastType);
    // The pointer moves back only once the bytes are back: after a failed
    // write it still stands after the item, so a second Undo aims at the
    // same item and never at the bytes before it.
    const std::int32_t address = DumpForm.FilePointer - size;
    DumpForm.DataFile.seek(address);
    DumpForm.DataFile.blockWrite(UndoBytes.data(), size);
    DumpForm.MoveFilePointer(address);
    UndoButton->setEnabled(false);
    FormShow();
}

#pragma once

#include "app/ItemCodec.h"
#include "platform/ModalDialog.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;
class TDumpForm;

// The "Edit file" dialog: reads the item at the internal file pointer as one
// of the data types of ItemTypes, shows it, writes a typed value back in
// place, steps on, jumps, and takes the last write back. It keeps no copy of
// the file: it moves the main window's FilePointer and DataFile together, so
// that whenever a handler returns the file position equals FilePointer.
class TPatchDialog : public ModalDialog {
    Q_OBJECT
public:
    explicit TPatchDialog(TDumpForm& dumpForm, QWidget* parent = nullptr);

    static constexpr int TypeCount = ItemTypeCount;

    // Designed components.
    QTextEdit* Memo1 = nullptr;
    QLabel* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    std::array<QRadioButton*, TypeCount> RadioGroup1Items{};
    QLabel* Panel2 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* SeekButton = nullptr;
    QPushButton* FormatButton = nullptr;
    QPushButton* ContinueButton = nullptr;
    QPushButton* PatchButton = nullptr;
    QPushButton* QuitButton = nullptr;
    QPushButton* UndoButton = nullptr;

    // State; LastType, FormatIndex, UndoBytes and ItemBuffer outlive each showing.
    ItemBytes ItemBuffer{};
    std::int32_t IntValue = 0;
    std::int32_t ItemAddress = 0;
    double FloatValue = 0.0;
    ItemBytes UndoBytes{};
    std::uint8_t LastType = 0;
    QString ShownText;
    std::uint8_t FormatIndex = 0;

    // The selected type's index in RadioGroup1, -1 when none is selected.
    int ItemIndex() const;
    // The bytes an item of the type occupies, read and written.
    static std::int32_t TypeSize(int type);

    // Handlers.
    void FormShow() override;
    void RadioGroup1Click(int index);
    void FormatButtonClick();
    void ComboBox1Change(int index);
    void ContinueButtonClick();
    void PatchButtonClick();
    void SeekButtonClick();
    void UndoButtonClick();

    // Reading and showing.
    bool ReadItem(std::int32_t size);
    void ShowFloat();

    // Writing; each writer returns whether it wrote the item. "Patch file"
    // writes the selected type through PatchItem; each named writer does the
    // same for its own type.
    bool ParseInt(std::int32_t min, std::int32_t max);
    bool ParseFloat();
    bool PatchItem(int type);
    bool PatchHex();
    bool PatchCharacters();
    bool PatchByte();
    bool PatchShortint();
    bool PatchSmallint();
    bool PatchWord();
    bool PatchInteger();
    bool PatchSingle();
    bool PatchReal();
    bool PatchDouble();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void createControls();
    // Runs a handler; should it fail half-way, the file position is put back
    // on FilePointer before the error goes on to the exception display, so
    // the main window's dump reads from there.
    void runHandler(const std::function<void()>& handler);
    ItemState itemState();
    bool Refuse(const QString& message);
    void ClearSelection();

    TDumpForm& DumpForm;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/edit/ItemCodec.h"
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
class OpenFile;

// The "Edit file" dialog: reads the item at the internal file pointer as one
// of the data types of ItemTypes, shows it, writes a typed value back in
// place, steps on, jumps, and takes the last write back. It keeps no copy of
// the file: it moves the open file's pointer and position together, so that
// whenever a handler returns the file's position equals the pointer.
class EditDialog : public ModalDialog {
    Q_OBJECT
public:
    explicit EditDialog(OpenFile& file, QWidget* parent = nullptr);

    static constexpr int TypeCount = ItemTypeCount;

    // The selected type's index in the type group, -1 when none is selected.
    int selectedType() const;
    // The bytes an item of the type occupies, read and written.
    static std::int32_t typeSize(int type);

    // Handlers.
    void onShow() override;
    void typeClicked(int index);
    void floatFormatClicked();
    void floatFormatChosen(int index);
    void continueClicked();
    void patchClicked();
    void goToClicked();
    void undoClicked();

    QRadioButton* typeButton(int type) const { return typeButtons_[std::size_t(type)]; }
    QLineEdit* valueEdit() const { return valueEdit_; }
    QPushButton* patchButton() const { return patchButton_; }
    QPushButton* undoButton() const { return undoButton_; }

    // The item as last read or written, and what the next Undo writes back.
    const ItemBytes& item() const { return item_; }
    const ItemBytes& undoBytes() const { return undoBytes_; }
    std::int64_t itemAddress() const { return itemAddress_; }
    std::uint8_t lastType() const { return lastType_; }
    // The last integer and floating-point values shown or converted.
    std::int32_t intValue() const { return intValue_; }
    double floatValue() const { return floatValue_; }
    const QString& shownText() const { return shownText_; }
    // The floating-point display format, an index into its list.
    std::uint8_t floatFormat() const { return floatFormat_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void resetFloatFormat();
    void createControls();
    // Runs a handler; should it fail half-way, the file's position is put
    // back on the pointer before the error goes on to the exception display,
    // so the main window's dump reads from there.
    void runHandler(const std::function<void()>& handler);
    ItemState itemState();
    bool readItem(std::int32_t size);
    void showFloat();
    // Writes the item typed as the given type; whether it was written.
    bool patchItem(int type);
    bool refuse(const QString& message);
    void clearTypeSelection();

    OpenFile& file_;

    QTextEdit* warning_ = nullptr;
    QLabel* addressPanel_ = nullptr;
    QLabel* addressLabel_ = nullptr;
    QGroupBox* typeGroup_ = nullptr;
    std::array<QRadioButton*, TypeCount> typeButtons_{};
    QLabel* bitsPanel_ = nullptr;
    QLabel* bitsLabel_ = nullptr;
    QLineEdit* valueEdit_ = nullptr;
    QComboBox* floatFormatBox_ = nullptr;
    QPushButton* goToButton_ = nullptr;
    QPushButton* floatFormatButton_ = nullptr;
    QPushButton* continueButton_ = nullptr;
    QPushButton* patchButton_ = nullptr;
    QPushButton* exitButton_ = nullptr;
    QPushButton* undoButton_ = nullptr;

    // lastType_, floatFormat_, undoBytes_ and item_ outlive each showing.
    ItemBytes item_{};
    std::int32_t intValue_ = 0;
    std::int64_t itemAddress_ = 0;
    double floatValue_ = 0.0;
    ItemBytes undoBytes_{};
    std::uint8_t lastType_ = 0;
    QString shownText_;
    std::uint8_t floatFormat_ = 0;
};

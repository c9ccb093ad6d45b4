// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "platform/ModalDialog.h"

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class OpenFile;

// The "Dump to printer" dialog: the address range of the open file to print.
class PrintRangeDialog : public ModalDialog {
    Q_OBJECT
public:
    explicit PrintRangeDialog(const OpenFile& file, QWidget* parent = nullptr);

    // The addresses OK last read: each is kept as soon as it reads as a
    // number, even when it is then refused as outside the file.
    std::int64_t from() const { return from_; }
    std::int64_t to() const { return to_; }

    void okClicked();

    QLabel* fromPanel() const { return fromPanel_; }
    QLabel* toPanel() const { return toPanel_; }
    QLineEdit* fromEdit() const { return fromEdit_; }
    QLineEdit* toEdit() const { return toEdit_; }
    QPushButton* okButton() const { return okButton_; }

protected:
    void onShow() override;

private:
    void rejectAddress(QLineEdit* field);

    const OpenFile& file_;
    std::int64_t from_ = 0;
    std::int64_t to_ = 0;
    QLabel* fromPanel_ = nullptr;
    QLabel* toPanel_ = nullptr;
    QLineEdit* fromEdit_ = nullptr;
    QLineEdit* toEdit_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

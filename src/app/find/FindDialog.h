// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "platform/ModalDialog.h"
#include "rtl/SearchText.h"

#include <QByteArray>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The "Find" dialog: what to look for, typed as characters or as hexadecimal
// pairs. "Find" accepts only a text that gives 1 to 256 bytes and keeps it,
// with its bytes, as the last search, which each showing starts from and
// Find next looks for again; the search itself is the command's.
class FindDialog : public ModalDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget* parent = nullptr);

    struct Search {
        rtl::SearchRequest request; // as typed and chosen
        QByteArray bytes;           // what it looks for
    };
    // The last search accepted, none before the first.
    const std::optional<Search>& lastSearch() const { return lastSearch_; }

    void findClicked();

    QLabel* searchLabel() const { return searchLabel_; }
    QLineEdit* searchEdit() const { return searchEdit_; }
    QRadioButton* charactersButton() const { return charactersButton_; }
    QPushButton* findButton() const { return findButton_; }

protected:
    void onShow() override;

private:
    void refuse(const QString& text);

    std::optional<Search> lastSearch_;
    QLabel* searchLabel_ = nullptr;
    QLineEdit* searchEdit_ = nullptr;
    QRadioButton* charactersButton_ = nullptr;
    QRadioButton* hexadecimalButton_ = nullptr;
    QCheckBox* ignoreCaseBox_ = nullptr;
    QPushButton* findButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "platform/ModalDialog.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The about dialog: name, version and the warning to the user.
class AboutDialog : public ModalDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    // Has its own definition outside the class and is built during static initialisation, so
    // another file's static initialiser can't count on it being ready.
    static const QStringList WarningLines;

    QFrame* frame() const { return frame_; }

private:
    void showVersion();

    QFrame* frame_ = nullptr;
    QLabel* iconLabel_ = nullptr;
    QLabel* versionLabel_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPlainTextEdit* warningText_ = nullptr;
};

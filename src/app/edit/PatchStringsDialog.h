// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "platform/ModalDialog.h"

#include <QString>
#include <array>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class OpenFile;

// The "Patch strings" dialog: a window of up to 40 bytes of the open file,
// edited as characters and written back in place.
//
// While it is open, the open file's pointer holds the address Right moves
// the window to, not the window's own address; on closing it points just
// after the window.
class PatchStringsDialog : public ModalDialog {
    Q_OBJECT
public:
    static constexpr int WindowSize = 40;
    static constexpr int MoveStep = 20;

    explicit PatchStringsDialog(OpenFile& file, QWidget* parent = nullptr);

    // Handlers.
    void textEdited();
    // The focus left the text: a text of another length is refused.
    void textLeft();
    void leftClicked();
    void rightClicked();
    void patchClicked();
    void undoClicked();

    // The window: its address, its bytes as last read or written, and its
    // length (fewer than 40 at the end of the file).
    std::int64_t windowAddress() const { return windowAddress_; }
    const std::array<std::uint8_t, WindowSize>& windowBytes() const { return windowBytes_; }
    std::int32_t windowLength() const { return windowLength_; }
    bool textChanged() const { return textChanged_; }
    const std::array<std::uint8_t, WindowSize>& undoBytes() const { return undoBytes_; }
    const QString& shownText() const { return shownText_; }

protected:
    void onShow() override;
    void onClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadWindow();
    void confirmPatch();
    void showEmptyWindow();
    // Connects a button whose handler must not act once the dialog has been
    // closed under it (by textLeft during the same mouse press).
    void connectAction(QPushButton* button, void (PatchStringsDialog::*handler)());

    OpenFile& file_;

    QTextEdit* warning_ = nullptr;
    QLabel* addressPanel_ = nullptr;
    QLabel* addressLabel_ = nullptr;
    QLineEdit* textEdit_ = nullptr;
    QPushButton* leftButton_ = nullptr;
    QPushButton* rightButton_ = nullptr;
    QPushButton* patchButton_ = nullptr;
    QPushButton* undoButton_ = nullptr;
    QPushButton* quitButton_ = nullptr;
    // The buttons' hints are set but not shown.
    bool showHints_ = false;

    std::array<std::uint8_t, WindowSize> windowBytes_{};
    std::int32_t windowLength_ = 0;
    std::int64_t windowAddress_ = 0;
    bool textChanged_ = false;
    std::array<std::uint8_t, WindowSize> undoBytes_{};
    QString shownText_;
    // Set when Patch refused a character, so that a move asked for through
    // confirmPatch keeps the window and the user's text instead.
    bool patchRefused_ = false;
    bool exiting_ = false;
};

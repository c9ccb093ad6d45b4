// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QDialog>
#include <functional>

class QAbstractButton;

// How a modal dialog was closed: none while it is open, then OK or Cancel,
// with the values the windows have always given them.
enum class ModalResult : int { None = 0, Ok = 1, Cancel = 2 };

// A dialog that closes as soon as its modal result is set to OK or Cancel;
// closing it any other way (Esc, the close box) gives Cancel.
class ModalDialog : public QDialog {
    Q_OBJECT
public:
    explicit ModalDialog(QWidget* parent = nullptr);

    // ModalResult::None while the dialog is open; how it was closed once it is.
    ModalResult modalResult() const { return modalResult_; }

    // Shows the dialog modally through the platform and returns its modal result.
    ModalResult showModal();
    // Sets the result; OK or Cancel closes the dialog.
    void setModalResult(ModalResult result);

    void done(int result) override;

protected:
    // Each time the dialog is shown by the program, before it appears.
    virtual void onShow() {}
    // Each time the dialog closes, whatever closed it.
    virtual void onClose() {}

    void showEvent(QShowEvent* event) override;

    // A click sets the dialog's result to `result` first, then runs the handler
    // (guarded), then closes the dialog unless the handler set it back to none.
    void connectModalButton(QAbstractButton* button, ModalResult result, std::function<void()> handler = {});
    // A plain click handler, guarded.
    void connectClick(QAbstractButton* button, std::function<void()> handler);

private:
    ModalResult modalResult_ = ModalResult::None;
};

#pragma once

#include "platform/ModalDialog.h"

#include <QString>
#include <array>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class TDumpForm;

// The "Patch strings" dialog: a window of up to 40 bytes of the open file,
// edited as characters and written back in place.
//
// While it is open, the main window's FilePointer holds the address Right
// moves the window to, not the window's own address; on closing it points
// just after the window.
class TPatchStringDialog : public ModalDialog {
    Q_OBJECT
public:
    static constexpr int WindowSize = 40;
    static constexpr int MoveStep = 20;

    explicit TPatchStringDialog(TDumpForm& dumpForm, QWidget* parent = nullptr);

    // Designed components.
    QTextEdit* Memo1 = nullptr;
    QLabel* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* LeftButton = nullptr;
    QPushButton* RightButton = nullptr;
    QPushButton* PatchButton = nullptr;
    QPushButton* UndoButton = nullptr;
    QPushButton* QuitButton = nullptr;
    // The buttons' hints are set but not shown.
    bool ShowHint = false;

    std::array<std::uint8_t, WindowSize> WindowBytes{};
    std::int32_t WindowLength = 0;
    std::int32_t WindowAddress = 0;
    bool TextChanged = false;
    std::array<std::uint8_t, WindowSize> UndoBytes{};
    QString ShownText;

    // Event handlers.
    void FormShow() override;
    void FormClose() override;
    void Edit1Change();
    void Edit1Exit();
    void LeftButtonClick();
    void RightButtonClick();
    void PatchButtonClick();
    void UndoButtonClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadWindow();
    void ConfirmPatch();
    void ShowEmptyWindow();
    // Connects a button whose handler must not act once the dialog has been
    // closed under it (by Edit1Exit during the same mouse press).
    void connectAction(QPushButton* button, void (TPatchStringDialog::*handler)());

    TDumpForm& DumpForm;
    // Set when Patch refused a character, so that a move asked for through
    // ConfirmPatch keeps the window and the user's text instead.
    bool patchRefused_ = false;
    bool exiting_ = false;
};

#pragma once

#include "platform/ModalDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDumpForm;

// The "Find" dialog: what to look for, typed as characters or as hexadecimal
// pairs. "Find" accepts only a text that gives 1 to 256 bytes and keeps it as
// the main window's LastSearch, which each showing starts from; the search
// itself is the command's.
class TFindDialog : public ModalDialog {
    Q_OBJECT
public:
    explicit TFindDialog(TDumpForm& dumpForm, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QRadioButton* CharactersButton = nullptr;
    QRadioButton* HexadecimalButton = nullptr;
    QCheckBox* IgnoreCaseBox = nullptr;
    QPushButton* FindButton = nullptr;
    QPushButton* CancelButton = nullptr;

    void FindButtonClick();

protected:
    void FormShow() override;

private:
    void Refuse(const QString& text);

    TDumpForm& DumpForm;
};

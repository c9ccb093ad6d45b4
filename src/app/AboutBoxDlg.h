#pragma once

#include "platform/ModalDialog.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The about dialog: name, version and the warning to the user.
class TAboutBoxDialog : public ModalDialog {
    Q_OBJECT
public:
    explicit TAboutBoxDialog(QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* Version = nullptr;
    QLabel* Ligne2 = nullptr;
    QPushButton* OKButton = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    static const QStringList WarningLines;

private:
    void FormCreate();
};

#pragma once

#include "platform/ModalDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TDumpForm;

// The "Dump to printer" dialog: the address range to print, stored in the
// main window's PrintFrom and PrintTo.
class TPrintDialog : public ModalDialog {
    Q_OBJECT
public:
    explicit TPrintDialog(TDumpForm& dumpForm, QWidget* parent = nullptr);

    QLabel* Panel1 = nullptr;
    QLabel* Panel2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    void OKButtonClick();

protected:
    void FormShow() override;

private:
    void RejectAddress(QLineEdit* field);

    TDumpForm& DumpForm;
};

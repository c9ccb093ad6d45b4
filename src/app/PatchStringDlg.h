#pragma once

#include "ModalDialog.h"

class TDumpForm;

// The "Patch strings" dialog: a window of 40 bytes edited as characters.
class TPatchStringDialog : public ModalDialog {
    Q_OBJECT
public:
    explicit TPatchStringDialog(TDumpForm& dumpForm, QWidget* parent = nullptr);

private:
    TDumpForm& DumpForm;
};

#pragma once

#include "ModalDialog.h"

class TDumpForm;

// The "Edit file" dialog: typed reading and writing of one item at the internal file pointer.
class TPatchDialog : public ModalDialog {
    Q_OBJECT
public:
    explicit TPatchDialog(TDumpForm& dumpForm, QWidget* parent = nullptr);

private:
    TDumpForm& DumpForm;
};

#pragma once

#include "ModalDialog.h"

class TDumpForm;

// The "Dump to printer" dialog: the address range to print.
class TPrintDialog : public ModalDialog {
    Q_OBJECT
public:
    explicit TPrintDialog(TDumpForm& dumpForm, QWidget* parent = nullptr);

private:
    TDumpForm& DumpForm;
};

// The print command: a range of the dump on the line printer.
#include "Dump.h"

#include "PrintDlg.h"

void TDumpForm::IDM_PRINTClick()
{
    if (PrintDialog->ShowModal() != ModalDialog::mrOk) return;
}

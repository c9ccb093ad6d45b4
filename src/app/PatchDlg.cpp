#include "PatchDlg.h"

#include "Dump.h"

TPatchDialog::TPatchDialog(TDumpForm& dumpForm, QWidget* parent)
    : ModalDialog(parent), DumpForm(dumpForm)
{
    setWindowTitle(QStringLiteral("Edit file"));
    setFixedSize(370, 318);
}

#include "PatchStringDlg.h"

#include "Dump.h"

TPatchStringDialog::TPatchStringDialog(TDumpForm& dumpForm, QWidget* parent)
    : ModalDialog(parent), DumpForm(dumpForm)
{
    setWindowTitle(QStringLiteral("Patch strings"));
    setFixedSize(361, 194);
}

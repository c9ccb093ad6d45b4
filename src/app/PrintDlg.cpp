#include "PrintDlg.h"

#include "Dump.h"

TPrintDialog::TPrintDialog(TDumpForm& dumpForm, QWidget* parent)
    : ModalDialog(parent), DumpForm(dumpForm)
{
    setWindowTitle(QStringLiteral("Dump to printer"));
    setFixedSize(177, 127);
}

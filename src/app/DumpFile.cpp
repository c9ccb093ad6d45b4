// Opening the file and moving the internal file pointer.
#include "app/Dump.h"

#include "app/MRUList.h"
#include "platform/Platform.h"
#include "rtl/TextConv.h"
#include "app/Toolset.h"

#include <QMenu>

namespace {

const QString OpenDialogTitle = QStringLiteral("Fichier à traiter");
// "*" rather than "*.*": on Linux a name need not have a dot.
const QString OpenDialogFilter = QStringLiteral("Tous fichiers (*)");

} // namespace

void TDumpForm::ShowSizeText()
{
    const QString sizeText = SizeText(FileSize);
    AddLine(sizeText);
    ShowStatus(sizeText);
    AddLine(QString());
}

void TDumpForm::NameDataFile(const QString& name)
{
    FileName = name.left(255);
    setWindowTitle(FileName.toUpper());
}

void TDumpForm::ShowOpenedFile()
{
    FilePointer = 0;
    EnableFileCommands();
    ShowSizeText();
}

void TDumpForm::IDM_OPENClick()
{
    ReleaseDataFile();
    const auto chosen = CurrentPlatform().openFileName(this, OpenDialogTitle, OpenDialogFilter);
    if (!chosen) return;
    OpenChosenFile(*chosen);
}

void TDumpForm::OpenChosenFile(const QString& name)
{
    NameDataFile(name);
    MRUFileList->AddFile(FileName); // recorded even when the open then fails
    try {
        FileSize = FileSizeOf(FileName);
        DataFile.open(FileName);
    } catch (...) {
        FileName.clear();
        throw;
    }
    ShowOpenedFile();
}

void TDumpForm::IDM_REWINDClick()
{
    if (FileName.isEmpty()) {
        CurrentPlatform().beep(BeepKind::Default);
        return;
    }
    MoveFilePointer(0);
    AddLine(QStringLiteral("** Internal file pointer: 00000000"));
    AddLine(QStringLiteral(" "));
}

void TDumpForm::IDM_SEEKClick()
{
    const auto address = AskSeekAddress(FileSize);
    if (!address) return;
    MoveFilePointer(*address);
    AddLine(QStringLiteral("** Internal file pointer: ") + rtl::IntToHex8(FilePointer));
    AddLine(QString());
}

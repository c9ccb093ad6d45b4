// Opening the file and moving the internal file pointer.
#include "app/Dump.h"

#include "app/FileDrop.h"
#include "app/MRUList.h"
#include "platform/Platform.h"
#include "rtl/TextConv.h"
#include "app/Toolset.h"

#include <QDropEvent>
#include <QMenu>
#include <QTimer>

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
    // Whole: the first 255 characters of a longer name can name another file.
    FileName = name;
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

void TDumpForm::OpenNamedFile(const QString& name)
{
    RunCommand(
        [this, &name] {
            ReleaseDataFile();
            OpenChosenFile(name);
        },
        During::Refused);
}

void TDumpForm::OpenNamedFileLater(const QString& name)
{
    QTimer::singleShot(0, this, [this, name] { OpenNamedFile(name); });
}

std::optional<QString> TDumpForm::takeDrag(QDropEvent* event)
{
    // The file is opened where it lies: never a move, after which the
    // program it comes from would delete it.
    const Qt::DropActions possible = event->possibleActions();
    const Qt::DropAction action = possible.testFlag(Qt::CopyAction)   ? Qt::CopyAction
                                  : possible.testFlag(Qt::LinkAction) ? Qt::LinkAction
                                                                      : Qt::IgnoreAction;
    auto name = DroppedFileName(event->mimeData());
    if (!name || action == Qt::IgnoreAction) {
        event->ignore();
        return std::nullopt;
    }
    event->setDropAction(action);
    event->accept();
    return name;
}

void TDumpForm::dragEnterEvent(QDragEnterEvent* event)
{
    takeDrag(event);
}

void TDumpForm::dragMoveEvent(QDragMoveEvent* event)
{
    takeDrag(event);
}

void TDumpForm::dropEvent(QDropEvent* event)
{
    const auto name = takeDrag(event);
    if (!name) return;
    // Refused as File > Open is: the dump still reads the open file.
    if (DumpRunning()) {
        CurrentPlatform().beep(BeepKind::Default);
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    OpenNamedFileLater(*name);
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

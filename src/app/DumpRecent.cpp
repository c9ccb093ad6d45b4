// The recent-file list at the end of the File menu, and reopening its entries.
#include "app/Dump.h"

#include "app/MRUList.h"
#include "app/Toolset.h"

#include <QMenu>

void TDumpForm::createMRUFileList()
{
    MRUFileList = new TMRUFileList(this);
    MRUFileList->setFileMenu(IDM_FILE);
    MRUFileList->setRemoveOnClick(false);
    MRUFileList->setSubmenuName(QStringLiteral("Reopen"));
    MRUFileList->setAutoSaveName(QStringLiteral("Tolvex.INI"));
    MRUFileList->setAutoSaveKey(QStringLiteral("MRUs"));
    // Reopening replaces the open file, which a running dump still reads.
    MRUFileList->setOnMRUItemClick([this](QObject* sender, const QString& name) {
        RunCommand([&] { MRUFileListMRUItemClick(sender, name); }, During::Refused);
    });
    MRUFileList->Loaded();
}

void TDumpForm::MRUFileListMRUItemClick(QObject* Sender, const QString& AFilename)
{
    Q_UNUSED(Sender);
    ReleaseDataFile();
    NameDataFile(AFilename);
    bool opened = true;
    try {
        DataFile.open(FileName);
        FileSize = DataFile.size();
    } catch (...) {
        opened = false;
    }
    if (!opened) {
        // Whatever went wrong, the file must not stay open without a name.
        if (DataFile.isOpen()) {
            try {
                DataFile.close();
            } catch (...) {
            }
        }
        Alert(QStringLiteral("File not found!"), AlertKind::Error);
        FileName.clear();
        return;
    }
    ShowOpenedFile();
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/main/AppWindows.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares a function of its own, so it cannot be used inside a namespace; this
// wrapper has to stay at global scope.
static void initResources()
{
    Q_INIT_RESOURCE(tolvex);
}

std::unique_ptr<AppWindows> CreateAppWindows()
{
    initResources();
    auto windows = std::make_unique<AppWindows>();
    windows->mainWindow = std::make_unique<MainWindow>();
    OpenFile& file = windows->mainWindow->file();
    windows->aboutDialog = std::make_unique<AboutDialog>();
    windows->printRangeDialog = std::make_unique<PrintRangeDialog>(file);
    windows->editDialog = std::make_unique<EditDialog>(file);
    windows->patchStringsDialog = std::make_unique<PatchStringsDialog>(file);
    windows->findDialog = std::make_unique<FindDialog>();
    windows->historyDialog = std::make_unique<HistoryDialog>(file, *windows->mainWindow);
    // The dialogs go over as plain pointers and AppWindows keeps owning them. They are destroyed
    // before the main window, so its destructor must not use these pointers.
    windows->mainWindow->setDialogs({windows->aboutDialog.get(), windows->printRangeDialog.get(),
                                     windows->editDialog.get(), windows->patchStringsDialog.get(),
                                     windows->findDialog.get(), windows->historyDialog.get()});
    return windows;
}

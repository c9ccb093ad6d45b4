/*
 * Builds the main window first, because four of the dialogs keep a reference to it, then hands it
 * pointers to all five dialogs.
 */
#include "app/TolvexWindows.h"

#include <QtGlobal>

static void initResources()
{
    Q_INIT_RESOURCE(tolvex);
}

std::unique_ptr<TolvexWindows> CreateWindows()
{
    initResources();
    auto windows = std::make_unique<TolvexWindows>();
    windows->DumpForm = std::make_unique<TDumpForm>();
    TDumpForm& form = *windows->DumpForm;
    windows->AboutBoxDialog = std::make_unique<TAboutBoxDialog>();
    windows->PrintDialog = std::make_unique<TPrintDialog>(form);
    windows->PatchDialog = std::make_unique<TPatchDialog>(form);
    windows->PatchStringDialog = std::make_unique<TPatchStringDialog>(form);
    windows->FindDialog = std::make_unique<TFindDialog>(form);
    // These pointers do not own: the dialogs are destroyed before the main window, so its
    // destructor must not follow them.
    form.AboutBoxDialog = windows->AboutBoxDialog.get();
    form.PrintDialog = windows->PrintDialog.get();
    form.PatchDialog = windows->PatchDialog.get();
    form.PatchStringDialog = windows->PatchStringDialog.get();
    form.FindDialog = windows->FindDialog.get();
    return windows;
}

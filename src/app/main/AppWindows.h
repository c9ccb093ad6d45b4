// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "app/edit/EditDialog.h"
#include "app/edit/PatchStringsDialog.h"
#include "app/find/FindDialog.h"
#include "app/history/HistoryDialog.h"
#include "app/main/MainWindow.h"
#include "app/print/PrintRangeDialog.h"
#include "app/ui/AboutDialog.h"

#include <memory>

// The program's windows, created once in this order and kept for the whole
// run; destroyed in the reverse order.
struct AppWindows {
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<AboutDialog> aboutDialog;
    std::unique_ptr<PrintRangeDialog> printRangeDialog;
    std::unique_ptr<EditDialog> editDialog;
    std::unique_ptr<PatchStringsDialog> patchStringsDialog;
    std::unique_ptr<FindDialog> findDialog;
    std::unique_ptr<HistoryDialog> historyDialog;
};

// Needs the platform installed first.
std::unique_ptr<AppWindows> CreateAppWindows();

#pragma once

#include "app/AboutBoxDlg.h"
#include "app/Dump.h"
#include "app/FindDlg.h"
#include "app/PatchDlg.h"
#include "app/PatchStringDlg.h"
#include "app/PrintDlg.h"

#include <memory>

// The program's six windows, created once in this order and kept for the
// whole run; destroyed in the reverse order.
struct TolvexWindows {
    std::unique_ptr<TDumpForm> DumpForm;
    std::unique_ptr<TAboutBoxDialog> AboutBoxDialog;
    std::unique_ptr<TPrintDialog> PrintDialog;
    std::unique_ptr<TPatchDialog> PatchDialog;
    std::unique_ptr<TPatchStringDialog> PatchStringDialog;
    std::unique_ptr<TFindDialog> FindDialog;
};

// Needs the platform installed first.
std::unique_ptr<TolvexWindows> CreateWindows();

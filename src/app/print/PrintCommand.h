// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/dump/DumpFormat.h"

class LogAndStatus;
class LongWork;
class OpenFile;
class PrintRangeDialog;

// File > Print...: asks for a range, then prints the file's name, its size
// and the dump of the range on the printer (a PDF file when none is
// installed; the status bar then says where it went). The pointer ends
// after the range, as after a dump.
void PrintRange(OpenFile& file, LongWork& work, LogAndStatus& screen, PrintRangeDialog& dialog, DumpFormat format);

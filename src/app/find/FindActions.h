// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

class FindDialog;
class LogAndStatus;
class LongWork;
class NextSearchStart;
class OpenFile;

// Dump > Find...: asks what to look for, then looks for it from the pointer
// to the end of the file. A match moves the pointer there and the log says
// "** Found at ..."; otherwise "Not found." and the pointer stays. `next`
// learns where Find next goes on from.
void Find(OpenFile& file, LongWork& work, LogAndStatus& screen, FindDialog& dialog, NextSearchStart& next);

// Dump > Find next: the last search again, from where `next` says (the byte
// after the last match, unless a command jumped since); with no search yet,
// Find.
void FindNext(OpenFile& file, LongWork& work, LogAndStatus& screen, FindDialog& dialog, NextSearchStart& next);

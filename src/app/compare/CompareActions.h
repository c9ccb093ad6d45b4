// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/compare/Comparison.h"
#include "core/compare/DifferenceSteps.h"

#include <optional>

class CompareWindow;
class LogAndStatus;
class LongWork;
class OpenFile;

// Dump > Next difference (Previous difference): the range after (before)
// the current one of the open comparison, looked for as long work, through
// the comparison's own descriptors (Esc stops it). Returns it, for the
// pointer to go there; when there is none the log says so ("** No
// difference after 00001000.") and nothing moves.
std::optional<Difference> FindDifference(OpenFile& file, LongWork& work, LogAndStatus& screen, CompareWindow& window,
                                         Direction direction);

// The Compare window's Save as patch...: every range that differs, the
// whole comparison's (not only the listed ones), in the format of tolvex
// --compare, to a file asked for, as long work (Esc stops it and keeps
// nothing). The log says where it went and how much differs.
void SavePatch(LongWork& work, LogAndStatus& screen, CompareWindow& window);

// The Compare window's Take theirs: the other file's bytes of the selected
// range written over the open file's, as long work (Esc stops it between two
// pieces), the log saying how many; refused with a box in a read-only run or
// for a range over MaxTakenBytes. The window shows what became equal.
void TakeTheirs(OpenFile& file, LongWork& work, LogAndStatus& screen, CompareWindow& window);

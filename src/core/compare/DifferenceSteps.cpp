// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/compare/DifferenceSteps.h"

#include "core/file/OpenFile.h"

// Steps from one difference to the next or previous, remembering the range shown last so that it
// need not be read again. That memory holds only while the file's pointer and jump count both
// match those recorded here; otherwise StepToDifference looks for a range at the pointer.
void ShownDifference::shown(const OpenFile& file, const Difference& range)
{
    range_ = range;
    pointer_ = file.pointer();
    jumps_ = file.jumps();
}

std::optional<Difference> ShownDifference::range(const OpenFile& file) const
{
    if (!range_ || file.pointer() != pointer_ || file.jumps() != jumps_) return std::nullopt;
    return range_;
}

Step StepToDifference(OpenComparison& comparison, const OpenFile& file, const ShownDifference& shown,
                      Direction direction, Progress& progress)
{
    rtl::FileReader& mine = comparison.files->mine();
    rtl::FileReader& theirs = comparison.files->theirs();
    const CompareSpan& span = comparison.span;
    std::optional<Difference> current = shown.range(file);
    if (!current) current = DifferenceAt(mine, theirs, span, file.pointer(), progress);
    Step step;
    step.from = current ? current->address : file.pointer();
    // Next searches from the current range's end, Previous back from its start, so neither finds
    // it again: for 100 to 103, they search from 104 and before 100.
    if (direction == Direction::Next)
        step.found = NextDifference(mine, theirs, span, current ? current->end() : file.pointer(), progress);
    else
        step.found = PreviousDifference(mine, theirs, span, step.from, progress);
    return step;
}

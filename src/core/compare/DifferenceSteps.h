// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/compare/ComparedFiles.h"
#include "core/compare/Comparison.h"

#include <cstdint>
#include <optional>

class OpenFile;
class Progress;

// The range that Next and Previous difference (or a click in the list)
// showed last, for as long as no other command has moved the pointer since.
class ShownDifference {
public:
    // `range` was shown: the pointer went there and the dump followed.
    void shown(const OpenFile& file, const Difference& range);
    void forget() { range_.reset(); }
    // The range shown last, while the pointer is where showing it left it.
    std::optional<Difference> range(const OpenFile& file) const;

private:
    std::optional<Difference> range_;
    std::int64_t pointer_ = 0;  // where the pointer was left
    std::uint64_t jumps_ = 0;   // the file's jumps then
};

enum class Direction { Next, Previous };

// Where a step went from, and what it found.
struct Step {
    std::optional<Difference> found; // nothing: there is none that way, or the search was stopped
    std::int64_t from = 0;           // the current range's first address, or the pointer when there is none
};

// The range after (before) the current one: the one `shown` showed last,
// else the one that holds the pointer, else none, and then the first range
// after (the last before) the pointer itself. Reads as far as it must.
Step StepToDifference(OpenComparison& comparison, const OpenFile& file, const ShownDifference& shown,
                      Direction direction, Progress& progress);

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/compare/Comparison.h"

#include <QString>

#include <cstdint>

// What a comparison is asked for, before the files' ends clip it: the two
// files' sizes, where each one's bytes start, and how many are asked.
struct CompareRequest {
    std::int64_t size = 0;      // the open file's, the old one of a patch
    std::int64_t otherSize = 0; // the other's, the new one
    std::int64_t from = 0;
    std::int64_t otherFrom = 0;
    std::int64_t count = -1; // from `from`; -1: to the end

    // What both files hold of it: what is compared.
    CompareSpan span() const { return CommonSpan(size, otherSize, otherFrom, from, count); }
    // The bytes of the range asked that the open file holds from `from`,
    // and that the other holds from `otherFrom`.
    std::int64_t reach() const;
    std::int64_t otherReach() const;
    // One file ends inside the range asked before the other does: the two
    // differ in size, whatever their bytes.
    bool sizesDiffer() const { return reach() != otherReach(); }
};

// The notes of a patch (its lines after "#"), as the window and the command
// line write them.

// When the sizes differ (sizesDiffer()), what they are and how many bytes
// lie past the shorter one's end: "Sizes differ: the old file has 4096
// bytes, the new one 4100 bytes: 4 bytes of the new one lie past the old
// one's end, not compared." (of files of one size compared from different
// starts: "The files have 256 bytes each, but from where each is compared
// ..."). Empty when they do not.
QString SizesNote(const CompareRequest& request);
// When either file is not compared from its start, where each one is: "The
// new file is compared from 00000100, the old one from 00000000." Empty when
// both are.
QString StartsNote(const CompareRequest& request);
// How much differs, the last note: "3 ranges differ, 42 bytes of the 4096
// compared.", "No byte differs in the 4096 bytes compared.", or how far it
// went when it was stopped.
QString SummaryNote(const CompareRequest& request, const CompareTotals& totals);

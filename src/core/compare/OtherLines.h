// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/compare/ComparedFiles.h"
#include "core/dump/Dumper.h"

#include <cstdint>
#include <vector>

// During a comparison, the other file's line under each dump line that
// holds a differing byte (WriteOtherLine8, WriteOtherLine16); a line whose
// bytes are all equal, or lie outside the span, is followed by nothing. The
// other file is read in blocks, so that a dump to the end costs no read a line.
class OtherLines final : public LineFollower {
public:
    explicit OtherLines(OpenComparison comparison) : comparison_(std::move(comparison)) {}

    void follow(std::int64_t address, const std::uint8_t* bytes, int count, DumpFormat format, int digits,
                LineSink& sink) override;

private:
    // The other file's `count` bytes from `at` (its own address), from the block.
    const std::uint8_t* theirs(std::int64_t at, int count);

    OpenComparison comparison_;
    std::vector<std::uint8_t> block_;
    std::int64_t blockStart_ = 0; // the other file's address of block_[0]
};

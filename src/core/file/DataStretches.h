// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <cstdint>

namespace rtl {
class FileReader;
}

// Where a file read from start to end holds data and where holes (zeros the
// file system keeps no room for), asked of it once a stretch of data rather
// than once a block.
class DataStretches {
public:
    explicit DataStretches(rtl::FileReader& file) : file_(file) {}

    // Whether the file holds a hole at `at`; `n`, the bytes wanted from
    // `at`, is cut to where that holds.
    bool holeAt(std::int64_t at, std::int64_t& n);

private:
    rtl::FileReader& file_;
    std::int64_t dataUntil_ = -1; // where the data known to hold the last `at` ends
};

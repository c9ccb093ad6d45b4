// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/map/CellClass.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace rtl {
class FileReader;
}

// What the map shows of a cell.
struct CellFigure {
    CellClass cellClass = CellClass::Unread;
    float entropy = 0;  // bits a byte
    bool exact = false; // every byte read, not a sample
};

// Reads the cell from `start` to `end` (exclusive) of `file` and tells what
// it holds. Holes are never read: a cell wholly inside one is a Hole, and a
// hole in part counts as zeros. With `sampleBytes` above 0, reads only that
// many bytes of the data, spread over it (all of it when there is no more),
// else every byte. `bytesRead` grows by what was read, as it is read. Stops
// early when `stop` becomes true; the figure is then Unread. Reads with
// pread alone. `buffer` is the caller's to keep between cells, so that it
// is allocated once. Throws the file's error when a read fails.
CellFigure ReadCell(rtl::FileReader& file, std::int64_t start, std::int64_t end, std::int64_t sampleBytes,
                    const std::atomic<bool>& stop, std::atomic<std::int64_t>& bytesRead,
                    std::vector<std::uint8_t>& buffer);

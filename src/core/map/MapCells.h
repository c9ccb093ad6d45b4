// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <cstdint>
#include <utility>

// How the file is cut into the map's cells: equal ranges in address order,
// the last maybe shorter. A cell is never smaller than what a click on it
// dumps (256 bytes), and its size is a multiple of that, so that the dump
// from a cell's first address lines up with the cells.
struct MapCells {
    static constexpr std::int64_t Granule = 256;

    std::int64_t fileSize = 0;
    std::int64_t cellBytes = Granule;
    int count = 0;

    std::int64_t start(int cell) const { return std::int64_t(cell) * cellBytes; }
    std::int64_t end(int cell) const; // one past the cell's last byte
    // The cell that holds `address`; -1 for none (past the end).
    int cellOf(std::int64_t address) const;
    // The first and the last cell that hold the `count` bytes from
    // `address`; {-1, -1} when they do not lie inside the file.
    std::pair<int, int> cellsOf(std::int64_t address, std::int64_t count) const;
};

// At most `maxCells` cells (1 at least) for a file of `fileSize` bytes; none for an empty file.
MapCells CellsFor(std::int64_t fileSize, int maxCells);

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/map/MapCells.h"

#include <algorithm>

std::int64_t MapCells::end(int cell) const
{
    return std::min(fileSize, start(cell) + cellBytes);
}

int MapCells::cellOf(std::int64_t address) const
{
    if (address < 0 || address >= fileSize) return -1;
    return int(address / cellBytes);
}

std::pair<int, int> MapCells::cellsOf(std::int64_t address, std::int64_t count) const
{
    const int first = cellOf(address);
    const int last = count > 0 ? cellOf(address + count - 1) : -1;
    if (first < 0 || last < 0) return {-1, -1};
    return {first, last};
}

MapCells CellsFor(std::int64_t fileSize, int maxCells)
{
    MapCells cells;
    cells.fileSize = std::max<std::int64_t>(fileSize, 0);
    if (cells.fileSize == 0) return cells;
    maxCells = std::max(maxCells, 1);
    // The smallest multiple of the granule that needs no more cells than that.
    const std::int64_t perCell = (cells.fileSize + maxCells - 1) / maxCells;
    cells.cellBytes = std::max<std::int64_t>(MapCells::Granule, (perCell + MapCells::Granule - 1) / MapCells::Granule * MapCells::Granule);
    cells.count = int((cells.fileSize + cells.cellBytes - 1) / cells.cellBytes);
    return cells;
}

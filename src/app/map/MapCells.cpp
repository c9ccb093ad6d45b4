/*
 * Divides a file into cells of equal size, the last one cut at the end of the file, and finds the
 * cell that holds an address.
 */
#include "app/map/MapCells.h"

#include <algorithm>

std::int64_t MapCells::end(int cell) const
{
    return std::min(fileSize, start(cell) + cellBytes);
}

int MapCells::cellOf(std::int64_t address) const
{
    // Also answers for an empty file, before any division.
    if (address < 0 || address >= fileSize) return -1;
    return int(address / cellBytes);
}

MapCells CellsFor(std::int64_t fileSize, int maxCells)
{
    MapCells cells;
    cells.fileSize = std::max<std::int64_t>(fileSize, 0);
    if (cells.fileSize == 0) return cells;
    maxCells = std::max(maxCells, 1);
    // The smallest multiple of the granule that needs no more cells than that.
    const std::int64_t perCell = (cells.fileSize + maxCells - 1) / maxCells;
    // Were the granule 4096, a file of 1000000 bytes and at most 100 cells would need 10000 a
    // cell, rounded up to 12288, which makes 82 cells.
    cells.cellBytes = std::max<std::int64_t>(MapCells::Granule, (perCell + MapCells::Granule - 1) / MapCells::Granule * MapCells::Granule);
    cells.count = int((cells.fileSize + cells.cellBytes - 1) / cells.cellBytes);
    return cells;
}

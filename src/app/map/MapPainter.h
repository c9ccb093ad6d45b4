// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/map/CellReader.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

class QPainter;

// The colour of a class, on the map and in its legend.
QColor CellColour(CellClass cellClass);

// The grid's ground where no cell stands (past the end of the file): a look
// of its own, that no class has, so that it is never taken for a hole.
void PaintPastTheEnd(QPainter& painter, const QRect& area);
inline const QString PastTheEndText = QStringLiteral("Past the end");

// Where the cells lie: squares of `pitch` pixels (a gap of one included), `columns` a row.
struct MapGrid {
    static constexpr int Pitch = 12;
    int columns = 1;
    QPoint origin;

    QRect cellRect(int cell) const;
    // The cell under `point`, or -1 between cells or past `count`.
    int cellAt(QPoint point, int count) const;
    int rows(int count) const { return (count + columns - 1) / columns; }
};

// How many cells fit `size` pixels, and the grid that holds them.
int CellsThatFit(QSize size);
MapGrid GridFor(QSize size);

// The cells, the one that holds the pointer outlined (-1: none) and the
// keyboard's cursor dotted (-1: none); the grid's `places` past the last
// cell with the ground past the end of the file.
void PaintCells(QPainter& painter, const MapGrid& grid, const std::vector<CellFigure>& figures, int pointerCell,
                int cursorCell, int places);

// The map as a picture to save: the file's name and size, the cells, and the legend.
QImage MapPicture(const std::vector<CellFigure>& figures, int columns, const QString& fileName,
                  std::int64_t fileSize, const QString& state);

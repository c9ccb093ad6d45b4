// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/map/MapPainter.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

QColor CellColour(CellClass cellClass)
{
    switch (cellClass) {
    case CellClass::Unread: return QColor(0x40, 0x40, 0x40);
    case CellClass::Hole: return QColor(0x10, 0x10, 0x10);
    case CellClass::Zeros: return QColor(0x80, 0x80, 0x80);
    case CellClass::Erased: return QColor(0xF0, 0xF0, 0xF0);
    case CellClass::Text: return QColor(0x43, 0xA0, 0x47);
    case CellClass::LowEntropy: return QColor(0x1E, 0x88, 0xE5);
    case CellClass::Mixed: return QColor(0xFB, 0x8C, 0x00);
    case CellClass::HighEntropy: return QColor(0xE5, 0x39, 0x35);
    }
    // Reached only by a value that none of the cases names.
    return Qt::black;
}

void PaintPastTheEnd(QPainter& painter, const QRect& area)
{
    painter.fillRect(area, QColor(0x28, 0x2C, 0x3C));
    painter.fillRect(area, QBrush(QColor(0x58, 0x60, 0x78), Qt::BDiagPattern));
}

// Row by row from the origin: with 10 columns, cell 23 is in column 3 of row 2, so 36 pixels right
// and 24 down, and 11 pixels square.
QRect MapGrid::cellRect(int cell) const
{
    return QRect(origin.x() + (cell % columns) * Pitch, origin.y() + (cell / columns) * Pitch, Pitch - 1, Pitch - 1);
}

int MapGrid::cellAt(QPoint point, int count) const
{
    const QPoint at = point - origin;
    // Division rounds towards zero, so a point just left of or above the grid would otherwise
    // count as column or row 0.
    if (at.x() < 0 || at.y() < 0) return -1;
    const int column = at.x() / Pitch;
    // The last pixel of each pitch is the gap: x = 35 gives column 2, remainder 11, so no cell.
    // Without the column test, a point right of the grid would hit a cell of the next row.
    if (column >= columns || at.x() % Pitch == Pitch - 1 || at.y() % Pitch == Pitch - 1) return -1;
    const int cell = (at.y() / Pitch) * columns + column;
    return cell < count ? cell : -1;
}

// Whole cells only, but at least one each way: 100 by 50 pixels give 8 columns and 4 rows, 32
// cells. The columns must be counted as in GridFor(), or the places would not match the grid.
int CellsThatFit(QSize size)
{
    return std::max(1, size.width() / MapGrid::Pitch) * std::max(1, size.height() / MapGrid::Pitch);
}

MapGrid GridFor(QSize size)
{
    MapGrid grid;
    grid.columns = std::max(1, size.width() / MapGrid::Pitch);
    return grid;
}

void PaintCells(QPainter& painter, const MapGrid& grid, const std::vector<CellFigure>& figures, int pointerCell,
                int cursorCell, int places)
{
    // Paints nothing when there are as many figures as places, or more.
    for (int place = int(figures.size()); place < places; ++place) PaintPastTheEnd(painter, grid.cellRect(place));
    for (int cell = 0; cell < int(figures.size()); ++cell)
        painter.fillRect(grid.cellRect(cell), CellColour(figures[std::size_t(cell)].cellClass));
    // The outlines come after all the fills, which would otherwise cover parts of them.
    if (pointerCell >= 0 && pointerCell < int(figures.size())) {
        painter.setPen(QPen(Qt::yellow, 2));
        // drawRect() reaches one pixel past the width and height, so growing the square up and
        // left alone puts the line in the gaps on all sides: at -1 and 11 for a cell at 0.
        painter.drawRect(grid.cellRect(pointerCell).adjusted(-1, -1, 0, 0));
    }
    if (cursorCell >= 0 && cursorCell < int(figures.size())) {
        painter.setPen(QPen(Qt::cyan, 1, Qt::DotLine));
        painter.drawRect(grid.cellRect(cursorCell).adjusted(-1, -1, 0, 0));
    }
}

// Lays out, from the top, two lines of text, the grid and a legend of four entries a row, on an
// image sized to hold them.
QImage MapPicture(const std::vector<CellFigure>& figures, int columns, const QString& fileName,
                  std::int64_t fileSize, const QString& state)
{
    constexpr int Margin = 12;
    constexpr int Line = 18;
    MapGrid grid;
    grid.columns = std::max(1, columns);
    const int gridHeight = grid.rows(int(figures.size())) * MapGrid::Pitch;
    const int legendEntries = CellClassCount + 1; // the classes, then the ground past the end
    // Rounded up: 9 entries take 3 rows.
    const int legendRows = (legendEntries + 3) / 4;
    // Never narrower than the four legend columns: 624 pixels with the margins, while 60 columns
    // of cells need 744.
    const int width = std::max(grid.columns * MapGrid::Pitch, 4 * 150) + 2 * Margin;
    const int height = Margin + 2 * Line + gridHeight + Margin + legendRows * Line + Margin;
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.drawText(QRect(Margin, Margin, width - 2 * Margin, Line), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("%1, %2 bytes").arg(fileName).arg(fileSize));
    painter.drawText(QRect(Margin, Margin + Line, width - 2 * Margin, Line), Qt::AlignLeft | Qt::AlignVCenter, state);
    grid.origin = QPoint(Margin, Margin + 2 * Line);
    // No outlines in a saved picture. The places fill the last row: 10 figures in 4 columns make
    // 12 places, the last 2 painted as past the end.
    PaintCells(painter, grid, figures, -1, -1, grid.rows(int(figures.size())) * grid.columns);
    const int legendTop = grid.origin.y() + gridHeight + Margin;
    for (int k = 0; k < legendEntries; ++k) {
        // The 3 pixels roughly centre the 11-pixel swatch in its 18-pixel line; the text below
        // takes them off again.
        const QRect swatch(Margin + (k % 4) * 150, legendTop + (k / 4) * Line + 3, MapGrid::Pitch - 1, MapGrid::Pitch - 1);
        const bool pastTheEnd = k == CellClassCount;
        if (pastTheEnd)
            PaintPastTheEnd(painter, swatch);
        else
            painter.fillRect(swatch, CellColour(CellClass(k)));
        painter.setPen(Qt::white);
        painter.drawText(QRect(swatch.right() + 6, swatch.top() - 3, 130, Line), Qt::AlignLeft | Qt::AlignVCenter,
                         pastTheEnd ? PastTheEndText : CellClassName(CellClass(k)));
    }
    return image;
}

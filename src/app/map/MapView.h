// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/map/CellReader.h"
#include "core/map/MapCells.h"
#include "app/map/MapPainter.h"

#include <QWidget>
#include <utility>
#include <vector>

// The grid of cells: painted, with the pointer's cell outlined; hovering a
// cell tells its range, class and entropy; a click, or Enter on the
// keyboard's cursor cell (moved with the arrow keys), chooses it.
class MapView : public QWidget {
    Q_OBJECT
public:
    explicit MapView(QWidget* parent = nullptr);

    // A file of `cells`, not read yet.
    void setCells(const MapCells& cells);
    void setFigures(const std::vector<std::pair<int, CellFigure>>& figures);
    // The pointer's cell is outlined; -1 (or an address past the end): none.
    void setPointer(std::int64_t address);

    const MapCells& cells() const { return cells_; }
    const std::vector<CellFigure>& figures() const { return figures_; }
    const MapGrid& grid() const { return grid_; }
    int pointerCell() const { return cells_.cellOf(pointer_); }
    int cursorCell() const { return cursor_; }
    // "00000000-000003FF  Text, 4.52 bits a byte": what hovering shows.
    QString cellText(int cell) const;

signals:
    void cellChosen(int cell);
    void stopRequested();
    void resized();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void moveCursor(int cell);

    MapCells cells_;
    std::vector<CellFigure> figures_;
    MapGrid grid_;
    std::int64_t pointer_ = -1;
    int cursor_ = 0;
};

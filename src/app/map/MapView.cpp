// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/map/MapView.h"

#include "core/file/OpenFile.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

MapView::MapView(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("File map"));
    setMinimumSize(MapGrid::Pitch * 8, MapGrid::Pitch * 4);
    QPalette look = palette();
    look.setColor(QPalette::Window, Qt::black);
    setPalette(look);
    // Qt fills the widget with the palette's black before each paintEvent(), which is what shows
    // in the gaps between cells.
    setAutoFillBackground(true);
    grid_ = GridFor(size());
}

void MapView::setCells(const MapCells& cells)
{
    cells_ = cells;
    figures_.assign(std::size_t(cells.count), CellFigure{});
    // std::clamp() needs an upper bound not below the lower one, hence the max() for a file
    // without cells.
    cursor_ = std::clamp(cursor_, 0, std::max(0, cells.count - 1));
    moveCursor(cursor_);
    update();
}

void MapView::setFigures(const std::vector<std::pair<int, CellFigure>>& figures)
{
    for (const auto& [cell, figure] : figures)
        if (cell >= 0 && cell < int(figures_.size())) {
            figures_[std::size_t(cell)] = figure;
            update(grid_.cellRect(cell));
        }
    if (!figures.empty()) moveCursor(cursor_); // its description may have changed
}

void MapView::setPointer(std::int64_t address)
{
    // The cell is derived from pointer_, so it must be taken before the change; a move within one
    // cell repaints nothing.
    const int before = pointerCell();
    pointer_ = address;
    if (pointerCell() != before) update();
}

QString MapView::cellText(int cell) const
{
    if (cell < 0 || cell >= cells_.count) return {};
    const CellFigure& figure = figures_[std::size_t(cell)];
    QString text = QStringLiteral("%1-%2  %3")
                       .arg(AddressText(cells_.start(cell), cells_.fileSize),
                            AddressText(cells_.end(cell) - 1, cells_.fileSize), CellClassName(figure.cellClass));
    // A cell not read, or a hole, has no entropy worth telling.
    if (figure.cellClass != CellClass::Unread && figure.cellClass != CellClass::Hole)
        text += QStringLiteral(", %1 bits a byte").arg(double(figure.entropy), 0, 'f', 2);
    if (figure.cellClass != CellClass::Unread && !figure.exact) text += QStringLiteral(" (sampled)");
    return text;
}

bool MapView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int cell = grid_.cellAt(help->pos(), cells_.count);
        // The rectangle makes Qt hide the tip once the mouse leaves the cell; in a gap or past the
        // last cell it is hidden at once.
        if (cell >= 0)
            QToolTip::showText(help->globalPos(), cellText(cell), this, grid_.cellRect(cell));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void MapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The cursor shows only while the keyboard's focus is here. Places past the last cell are
    // filled up to what the widget can hold.
    PaintCells(painter, grid_, figures_, pointerCell(), hasFocus() ? cursor_ : -1, CellsThatFit(size()));
}

void MapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the columns follow the new size; the cells and their figures stay until setCells() is
    // called, and `resized` tells listeners of the change.
    grid_ = GridFor(size());
    emit resized();
}

void MapView::mousePressEvent(QMouseEvent* event)
{
    const int cell = grid_.cellAt(event->position().toPoint(), cells_.count);
    if (event->button() != Qt::LeftButton || cell < 0) return;
    moveCursor(cell);
    emit cellChosen(cell);
}

void MapView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left: moveCursor(cursor_ - 1); break;
    case Qt::Key_Right: moveCursor(cursor_ + 1); break;
    // moveCursor() limits the result: with 10 columns, Up from cell 3 asks for -7 and lands on
    // cell 0.
    case Qt::Key_Up: moveCursor(cursor_ - grid_.columns); break;
    case Qt::Key_Down: moveCursor(cursor_ + grid_.columns); break;
    case Qt::Key_Home: moveCursor(0); break;
    case Qt::Key_End: moveCursor(cells_.count - 1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (cells_.count > 0) emit cellChosen(cursor_);
        break;
    case Qt::Key_Escape: emit stopRequested(); break;
    // Other keys go to QWidget, which leaves them for the parent, so they must not reach the
    // accept() below.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void MapView::moveCursor(int cell)
{
    // Without cells the upper bound below would be -1, under the lower one.
    if (cells_.count == 0) return;
    const int before = cursor_;
    cursor_ = std::clamp(cell, 0, cells_.count - 1);
    // What a screen reader says of the map: the cell under the cursor.
    setAccessibleDescription(cellText(cursor_));
    // Callers also pass the present cell just to renew the description, which needs no repaint.
    if (cursor_ != before) update();
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/compare/DifferenceStrip.h"

#include <QColor>
#include <QWidget>

// The picture of a comparison: one strip over the whole compared range, each
// column of pixels coloured by what its bytes are (DifferenceStrip::state).
// Hovering tells a column's addresses and state; a click chooses its first
// address.
class DifferenceStripView : public QWidget {
    Q_OBJECT
public:
    explicit DifferenceStripView(QWidget* parent = nullptr);

    // What it shows, the window's own; nullptr: nothing.
    void setStrip(const DifferenceStrip* strip);
    // The addresses from the column at `x` (of the widget's width) on, and up to the next's.
    std::int64_t addressAt(int x) const;
    // The point whose column starts nearest after `address`, for a click there.
    QPoint pointOf(std::int64_t address) const;
    // "00001000-00001FFF: differ", what hovering at `x` shows.
    QString columnText(int x) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void addressChosen(std::int64_t address);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const DifferenceStrip* strip_ = nullptr;
};

QColor StripColour(StripState state);
QString StripStateName(StripState state);

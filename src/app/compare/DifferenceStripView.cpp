// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/compare/DifferenceStripView.h"

#include "core/file/Address.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

// Draws the states of a comparison as a horizontal bar and turns mouse positions back into
// addresses. Painting, tooltips and clicks all go through addressAt, so a click sends out the same
// first address that the tooltip shows; pointOf goes the other way. States are asked of the strip
// afresh on each paint, so a change in the strip shows only after an update(). Without a strip, or
// with an empty range, only the background is painted and no address is emitted.
DifferenceStripView::DifferenceStripView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("strip"));
    setAccessibleName(QStringLiteral("Where the files differ"));
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DifferenceStripView::setStrip(const DifferenceStrip* strip)
{
    // Only the pointer is kept, so the strip must outlive its use here or be replaced by nullptr
    // first.
    strip_ = strip;
    update();
}

QSize DifferenceStripView::sizeHint() const
{
    return {400, 24};
}

QSize DifferenceStripView::minimumSizeHint() const
{
    return {100, 24};
}

std::int64_t DifferenceStripView::addressAt(int x) const
{
    if (!strip_ || width() <= 0) return 0;
    // A range of 0 to 1000 over 400 pixels puts column 100 at address 250. Fractions are cut off,
    // so neighbouring columns can start at the same address when there are more pixels than bytes.
    const std::int64_t length = strip_->end() - strip_->start();
    // In long double: a length of terabytes times a width overflows 64 bits.
    return strip_->start() + std::int64_t((long double)length * x / width());
}

QPoint DifferenceStripView::pointOf(std::int64_t address) const
{
    if (!strip_ || strip_->end() <= strip_->start()) return {0, height() / 2};
    const long double share = (long double)(address - strip_->start()) / (long double)(strip_->end() - strip_->start());
    // A first guess, which rounding can leave a column off; the loops correct it against
    // addressAt. In that same range, address 251 gives 100, steps on to 101 (start 252), then back
    // to 100 (start 250).
    int x = int(share * width());
    while (x + 1 < width() && addressAt(x) < address) ++x;
    while (x > 0 && addressAt(x) > address) --x;
    return {x, height() / 2};
}

QString DifferenceStripView::columnText(int x) const
{
    if (!strip_ || strip_->end() <= strip_->start()) return {};
    const std::int64_t from = addressAt(x);
    // At least one byte: with 100 bytes over 400 pixels, columns 0 and 1 both start at 0, and the
    // range would otherwise be empty.
    const std::int64_t to = std::max(from + 1, addressAt(x + 1));
    const std::int64_t size = strip_->end();
    // The end is exclusive in the query but inclusive in the text, hence to - 1.
    return QStringLiteral("%1-%2: %3")
        .arg(AddressText(from, size), AddressText(to - 1, size), StripStateName(strip_->state(from, to)));
}

bool DifferenceStripView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = columnText(help->pos().x());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

void DifferenceStripView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!strip_ || strip_->end() <= strip_->start()) return;
    // Columns of one state are painted as one rectangle.
    int runStart = 0;
    StripState runState = strip_->state(addressAt(0), std::max(addressAt(0) + 1, addressAt(1)));
    // Runs one step past the last column, where no state is asked for, so that the final run is
    // painted too. Five columns with states A A B B A give rectangles at 0, 2 and 4, the last one
    // drawn at x = 5.
    for (int x = 1; x <= width(); ++x) {
        const StripState state =
            x < width() ? strip_->state(addressAt(x), std::max(addressAt(x) + 1, addressAt(x + 1))) : runState;
        if (x < width() && state == runState) continue;
        painter.fillRect(QRect(runStart, 0, x - runStart, height()), StripColour(runState));
        runStart = x;
        runState = state;
    }
    // No border over the strip: its first and last columns may be the only
    // ones that show a difference at the file's start or end.
}

void DifferenceStripView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !strip_ || strip_->end() <= strip_->start()) {
        QWidget::mousePressEvent(event);
        return;
    }
    emit addressChosen(addressAt(int(event->position().x())));
}

QColor StripColour(StripState state)
{
    switch (state) {
    case StripState::NotCompared: return QColor(0xE4, 0xE4, 0xE4);
    case StripState::Equal: return QColor(0x8F, 0xC9, 0x8A);
    case StripState::Differs: return QColor(0xD9, 0x3A, 0x2E);
    case StripState::Past: return QColor(0x6E, 0x6E, 0x6E);
    }
    // Reached only by a value outside the enum; the colour is then invalid.
    return {};
}

QString StripStateName(StripState state)
{
    switch (state) {
    case StripState::NotCompared: return QStringLiteral("not compared yet");
    case StripState::Equal: return QStringLiteral("equal");
    case StripState::Differs: return QStringLiteral("differ");
    case StripState::Past: return QStringLiteral("past the shorter file");
    }
    return {};
}

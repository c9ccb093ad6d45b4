// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/map/MapWindow.h"

#include "app/map/MapView.h"
#include "app/ui/Alert.h"
#include "core/file/Address.h"
#include "platform/Platform.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

// Shows the open file as a grid of coloured cells with a legend, a progress line and a button that
// saves the picture. showFile stores the name, identity and size, then startBuild lays out cells
// for the view's present size and hands them to the builder. The builder answers through three
// callbacks: figures go straight to the view, while a phase or a failure is kept in phase_ or
// failure_ and shown by showState. Between those calls a timer polls the builder's byte counts.
// size_ tells the cases apart: below 0 no file is open, 0 is an empty file.
QWidget* legendEntry(CellClass cellClass, QWidget* parent)
{
    auto* entry = new QWidget(parent);
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    auto* swatch = new QLabel(entry);
    swatch->setFixedSize(MapGrid::Pitch, MapGrid::Pitch);
    swatch->setStyleSheet(QStringLiteral("background: %1; border: 1px solid gray;").arg(CellColour(cellClass).name()));
    auto* name = new QLabel(CellClassName(cellClass), entry);
    row->addWidget(swatch);
    row->addWidget(name);
    row->addStretch();
    entry->setAccessibleName(QStringLiteral("Legend: %1").arg(CellClassName(cellClass)));
    return entry;
}

// The grid's ground past the last cell, in the legend as the cells are.
QWidget* pastTheEndEntry(QWidget* parent)
{
    auto* entry = new QWidget(parent);
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    auto* swatch = new QLabel(entry);
    QPixmap ground(MapGrid::Pitch, MapGrid::Pitch);
    QPainter painter(&ground);
    PaintPastTheEnd(painter, ground.rect());
    // The painter has to finish with the pixmap before the label takes it.
    painter.end();
    swatch->setPixmap(ground);
    swatch->setFixedSize(MapGrid::Pitch, MapGrid::Pitch);
    auto* name = new QLabel(PastTheEndText, entry);
    row->addWidget(swatch);
    row->addWidget(name);
    row->addStretch();
    entry->setAccessibleName(QStringLiteral("Legend: %1").arg(PastTheEndText));
    return entry;
}

// Cuts the fraction off instead of rounding, so 999 of 1000 bytes gives 99, not 100, while
// something is still unread. With nothing to read the answer is 100, which also avoids a division
// by zero. Working in double keeps 100 * part from overflowing.
QString percent(std::int64_t part, std::int64_t whole)
{
    return QString::number(whole > 0 ? int(100 * double(part) / double(whole)) : 100);
}

} // namespace

MapWindow::MapWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Map"));
    setAccessibleName(QStringLiteral("Map"));
    resize(640, 480);

    view_ = new MapView(this);
    auto* legend = new QWidget(this);
    legend->setAccessibleName(QStringLiteral("Legend"));
    auto* legendGrid = new QGridLayout(legend);
    legendGrid->setContentsMargins(0, 0, 0, 0);
    // Four entries fill a row: k = 1 goes to row 0, column 0, and k = 5 to row 1, column 0. The
    // past-the-end entry takes the slot that k = CellClassCount would have, directly after the
    // last class.
    for (int k = int(CellClass::Hole); k < CellClassCount; ++k)
        legendGrid->addWidget(legendEntry(CellClass(k), legend), (k - 1) / 4, (k - 1) % 4);
    legendGrid->addWidget(pastTheEndEntry(legend), (CellClassCount - 1) / 4, (CellClassCount - 1) % 4);
    stateLabel_ = new QLabel(this);
    stateLabel_->setObjectName(QStringLiteral("stateLabel"));
    stateLabel_->setAccessibleName(QStringLiteral("Map state"));
    cellLabel_ = new QLabel(this);
    cellLabel_->setObjectName(QStringLiteral("cellLabel"));
    cellLabel_->setAccessibleName(QStringLiteral("Cell size"));
    saveButton_ = new QPushButton(QStringLiteral("Save picture..."), this);
    saveButton_->setObjectName(QStringLiteral("saveButton"));
    saveButton_->setEnabled(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(stateLabel_, 1);
    bottom->addWidget(cellLabel_);
    bottom->addWidget(saveButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addWidget(legend);
    layout->addLayout(bottom);

    // The callbacks use view_ and the labels through this window, so those must exist before a
    // build starts.
    builder_ = std::make_unique<MapBuilder>(
        this, MapBuilder::Callbacks{
                  [this](const MapBuilder::Figures& figures) { view_->setFigures(figures); },
                  [this](MapBuilder::Phase phase) {
                      phase_ = phase;
                      showState();
                  },
                  [this](const QString& why) {
                      // stateText puts failure_ before the phase, so the reason stays on show
                      // until startBuild clears it or the file is closed.
                      failure_ = why;
                      phase_ = MapBuilder::Phase::Failed;
                      showState();
                  },
              });
    connect(view_, &MapView::cellChosen, this, [this](int cell) { emit addressChosen(view_->cells().start(cell)); });
    connect(view_, &MapView::stopRequested, this, &MapWindow::stop);
    connect(saveButton_, &QPushButton::clicked, this, &MapWindow::savePicture);
    // Arriving figures do not refresh the text; this tick does, ten times a second, until
    // showState finds the phase neither Sampling nor Reading.
    stateTimer_.setInterval(100);
    connect(&stateTimer_, &QTimer::timeout, this, &MapWindow::showState);
    // Starting a running timer begins its 200 ms again, so a steady drag of the window edge leads
    // to one check at its end, not to a build per step.
    resizeTimer_.setSingleShot(true);
    resizeTimer_.setInterval(200);
    connect(view_, &MapView::resized, this, [this] { resizeTimer_.start(); });
    connect(&resizeTimer_, &QTimer::timeout, this, [this] {
        // Only a layout with another number of cells is built anew.
        if (size_ >= 0 && CellsFor(size_, CellsThatFit(view_->size())).count != view_->cells().count) startBuild();
        else view_->update();
    });
}

// The builder is stopped while the widgets its callbacks use still exist: the QWidget destructor
// deletes the children after this body has run.
MapWindow::~MapWindow()
{
    builder_->stop();
}

void MapWindow::showFile(const QString& name, rtl::FileIdentity identity, std::int64_t size)
{
    name_ = name;
    identity_ = identity;
    size_ = size;
    startBuild();
}

// The old build stops before the cells are replaced, because its figures carry cell numbers of the
// old layout. A layout without cells starts nothing and leaves the phase Idle. Sampling is set
// before start(), so that showState below does not stop the timer and a phase reported later is
// not overwritten.
void MapWindow::startBuild()
{
    builder_->stop();
    failure_.clear();
    phase_ = MapBuilder::Phase::Idle;
    view_->setCells(CellsFor(size_, CellsThatFit(view_->size())));
    if (view_->cells().count > 0) {
        phase_ = MapBuilder::Phase::Sampling;
        builder_->start(name_, identity_, view_->cells());
        stateTimer_.start();
    }
    saveButton_->setEnabled(true);
    showState();
}

// size_ = -1 is what makes savePicture, the resize check and stateText see no file. The old name
// and identity stay until the next showFile, and a leftover failure_ does no harm, since stateText
// looks at size_ first.
void MapWindow::closeFile()
{
    builder_->stop();
    phase_ = MapBuilder::Phase::Idle;
    stateTimer_.stop();
    size_ = -1;
    view_->setCells(MapCells{});
    saveButton_->setEnabled(false);
    showState();
}

void MapWindow::setPointer(std::int64_t address)
{
    view_->setPointer(address);
}

void MapWindow::written(std::int64_t address, std::int64_t count)
{
    if (builder_->running()) {
        builder_->reread(address, count);
        return;
    }
    // Stopped: the cells no longer show what they hold, and say so.
    const auto [first, last] = view_->cells().cellsOf(address, count);
    // A negative first cell means that the write touches no cell. For cells 3 to 5, the last one
    // included, the loop makes three blank figures.
    if (first < 0) return;
    MapBuilder::Figures unread;
    for (int cell = first; cell <= last; ++cell) unread.emplace_back(cell, CellFigure{});
    view_->setFigures(unread);
}

// Only a build still sampling or reading becomes Stopped. An Exact or Failed one keeps its phase,
// so closing the window afterwards does not relabel it.
void MapWindow::stop()
{
    builder_->stop();
    if (phase_ == MapBuilder::Phase::Sampling || phase_ == MapBuilder::Phase::Reading) phase_ = MapBuilder::Phase::Stopped;
    stateTimer_.stop();
    showState();
}

QString MapWindow::stateText() const
{
    if (size_ < 0) return QStringLiteral("No file is open.");
    if (size_ == 0) return QStringLiteral("The file is empty.");
    if (!failure_.isEmpty()) return QStringLiteral("Stopped: %1").arg(failure_);
    // The share is of the builder's dataBytes(), not of size_: 512 of 2048 gives 25.
    const QString read = percent(builder_->bytesRead(), builder_->dataBytes());
    switch (phase_) {
    case MapBuilder::Phase::Idle: return QStringLiteral("The file is empty.");
    case MapBuilder::Phase::Sampling: return QStringLiteral("Sampling the file...");
    case MapBuilder::Phase::Reading:
        return QStringLiteral("Sampled picture; reading every byte: %1% of the data read.").arg(read);
    case MapBuilder::Phase::Exact: return QStringLiteral("Exact picture: every byte read.");
    case MapBuilder::Phase::Stopped: return QStringLiteral("Stopped: %1% of the data read.").arg(read);
    case MapBuilder::Phase::Failed: return QStringLiteral("Stopped.");
    }
    return {};
}

void MapWindow::showState()
{
    stateLabel_->setText(stateText());
    const MapCells& cells = view_->cells();
    cellLabel_->setText(cells.count > 0 ? QStringLiteral("A cell: %1 bytes (%2)")
                                              .arg(AddressText(cells.cellBytes, size_))
                                              .arg(cells.cellBytes)
                                        : QString());
    if (phase_ != MapBuilder::Phase::Sampling && phase_ != MapBuilder::Phase::Reading) stateTimer_.stop();
}

// Can be used before the build is finished: the figures go in as they stand, and stateText goes
// with them to tell how far the reading got. For /data/disk.img the suggested name is
// disk.img.map.png.
void MapWindow::savePicture()
{
    if (size_ < 0) return;
    const QString suggested = QFileInfo(name_).fileName() + QStringLiteral(".map.png");
    const auto chosen = CurrentPlatform().saveFileName(this, QStringLiteral("Save picture"),
                                                       QStringLiteral("Images PNG (*.png)"), suggested);
    if (!chosen) return;
    const QImage picture = MapPicture(view_->figures(), view_->grid().columns, name_, size_, stateText());
    // Written whole under another name, then renamed: a failure leaves what was there.
    QSaveFile file(*chosen);
    // The chain ends at the first step that fails. Without commit() QSaveFile discards its
    // temporary file, so a picture that could not be written does not replace an older one.
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit())
        Alert(QStringLiteral("The picture could not be saved to \"%1\": %2").arg(*chosen, file.errorString()),
              AlertKind::Error);
}

// A closed window does no more reading, but size_ and the cells stay as they are.
void MapWindow::closeEvent(QCloseEvent* event)
{
    stop();
    QWidget::closeEvent(event);
}

void MapWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        stop();
        return;
    }
    QWidget::keyPressEvent(event);
}

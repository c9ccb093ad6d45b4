// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/map/MapBuilder.h"

#include <QTimer>
#include <QWidget>
#include <memory>

class MapView;
class QLabel;
class QPushButton;

// The "Map" window: the open file as a grid of cells coloured by what they
// hold, built in the background, with its legend and how far it has got.
// Choosing a cell asks the main window to go there; the window never reads
// through the main window's file nor writes.
class MapWindow : public QWidget {
    Q_OBJECT
public:
    explicit MapWindow(QWidget* parent = nullptr);
    ~MapWindow() override;

    // Maps the file named `name`, which must be the file of `identity`, of
    // `size` bytes: the build starts at once.
    void showFile(const QString& name, rtl::FileIdentity identity, std::int64_t size);
    // The file was closed: the work stops, the cells go.
    void closeFile();
    // The internal file pointer moved there: its cell is outlined.
    void setPointer(std::int64_t address);
    // An edit wrote `count` bytes at `address`: their cells are read again.
    void written(std::int64_t address, std::int64_t count);
    // Esc: stops the work at once; the picture stays as far as it got.
    void stop();
    // "Save picture...": the map as a PNG, with its legend and the file's name and size.
    void savePicture();

    MapView* view() const { return view_; }
    const MapBuilder& builder() const { return *builder_; }
    // The phase of the build as far as its figures have reached this window.
    MapBuilder::Phase phase() const { return phase_; }
    // "Sampled picture: 12% of the data read", "Exact: every byte read.", ...
    QString stateText() const;

signals:
    // A cell was chosen: the pointer is to go to its first address.
    void addressChosen(std::int64_t address);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void startBuild();
    void showState();

    MapView* view_ = nullptr;
    QLabel* stateLabel_ = nullptr;
    QLabel* cellLabel_ = nullptr; // how many bytes a cell stands for
    QPushButton* saveButton_ = nullptr;
    std::unique_ptr<MapBuilder> builder_;
    QTimer stateTimer_;  // the progress, while the build runs
    QTimer resizeTimer_; // a new layout once the resizing has settled
    QString name_;
    rtl::FileIdentity identity_;
    std::int64_t size_ = -1; // -1: no file
    QString failure_;
    MapBuilder::Phase phase_ = MapBuilder::Phase::Idle;
};

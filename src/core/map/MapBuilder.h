// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/map/CellReader.h"
#include "core/map/MapCells.h"
#include "rtl/UntypedFile.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Builds the figures of the map's cells in a worker thread, through a
// read-only descriptor of its own of the file: first a sample of every cell
// (a picture of the whole file at once), then every byte, cell after cell,
// with a second thread and descriptor for every other cell. Both run at a
// lower priority than the window's thread.
// Cells that an edit touched are read again before the rest. What it finds
// reaches the receiver on the receiver's thread, by queued calls, a batch at
// a time; it never touches a widget and never writes.
class MapBuilder {
public:
    enum class Phase { Idle, Sampling, Reading, Exact, Stopped, Failed };
    using Figures = std::vector<std::pair<int, CellFigure>>;
    struct Callbacks {
        std::function<void(const Figures&)> figures; // cells and what they hold
        std::function<void(Phase)> phase;            // Exact, Failed and each phase as it starts
        std::function<void(const QString&)> failed; // why it stopped: the file's error
    };

    // The bytes a sampled cell reads.
    static constexpr std::int64_t SampleBytes = 4096;

    MapBuilder(QObject* receiver, Callbacks callbacks);
    ~MapBuilder();
    MapBuilder(const MapBuilder&) = delete;
    MapBuilder& operator=(const MapBuilder&) = delete;

    // Starts on the file named `name`, which must still be the file of
    // `identity`, cut into `cells`; a build already running stops first.
    void start(const QString& name, rtl::FileIdentity identity, const MapCells& cells);
    // Stops the work at once and waits for the thread to end; the figures
    // already handed over stay the receiver's. Nothing of this build reaches
    // the receiver afterwards.
    void stop();
    // The cells that hold the bytes from `address`, `count` of them, are read
    // again, every byte (an edit wrote there).
    void reread(std::int64_t address, std::int64_t count);

    bool running() const { return worker_.joinable(); }
    Phase phase() const { return phase_; }
    // The bytes read so far, of the data the file holds (its holes left out).
    std::int64_t bytesRead() const { return bytesRead_; }
    std::int64_t dataBytes() const { return dataBytes_; }

private:
    void run(QString name, rtl::FileIdentity identity, MapCells cells, unsigned generation);
    // Reads the cells from `first` on, every `step`-th one: sampled, or
    // every byte of those not yet read so; and the cells an edit touched
    // first. Hands the figures over a batch at a time.
    void readCells(rtl::FileReader& file, const MapCells& cells, int first, int step, bool sampled,
                   std::vector<std::atomic<bool>>& exact, unsigned generation);
    // Hands the figures over when `force` or when the last batch left long enough ago.
    void deliver(Figures& batch, std::int64_t& lastDelivery, unsigned generation, bool force);
    void setPhase(Phase phase, unsigned generation);
    bool nextUrgent(int& cell);

    QObject* receiver_; // outlives this: it owns it
    Callbacks callbacks_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::atomic<unsigned> generation_{0};
    std::atomic<Phase> phase_{Phase::Idle};
    std::atomic<std::int64_t> bytesRead_{0};
    std::atomic<std::int64_t> dataBytes_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<int> urgent_; // cells to read again, guarded by mutex_
    MapCells cells_;
};

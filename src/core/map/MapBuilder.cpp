// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/map/MapBuilder.h"

#include "rtl/Errors.h"

#include <QMetaObject>

#include <chrono>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// How often figures reach the window at most: often enough to watch, far
// from a queued call per cell.
constexpr std::int64_t DeliveryMs = 40;
// How much the map's threads give way to the window's (nice, 0 to 19).
constexpr int BackgroundNice = 10;

std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

MapBuilder::MapBuilder(QObject* receiver, Callbacks callbacks) : receiver_(receiver), callbacks_(std::move(callbacks)) {}

MapBuilder::~MapBuilder()
{
    stop();
}

void MapBuilder::start(const QString& name, rtl::FileIdentity identity, const MapCells& cells)
{
    stop();
    stop_ = false;
    bytesRead_ = 0;
    dataBytes_ = 0;
    cells_ = cells;
    phase_ = Phase::Sampling;
    const unsigned generation = ++generation_;
    worker_ = std::thread([this, name, identity, cells, generation] { run(name, identity, cells, generation); });
}

void MapBuilder::stop()
{
    ++generation_; // what is already queued for the receiver is dropped there
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        urgent_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    const Phase now = phase_;
    if (now == Phase::Sampling || now == Phase::Reading) phase_ = Phase::Stopped;
}

void MapBuilder::reread(std::int64_t address, std::int64_t count)
{
    const auto [first, last] = cells_.cellsOf(address, count);
    if (!running() || first < 0) return;
    {
        std::lock_guard lock(mutex_);
        for (int cell = first; cell <= last; ++cell) urgent_.push_back(cell);
    }
    wake_.notify_all();
}

bool MapBuilder::nextUrgent(int& cell)
{
    std::lock_guard lock(mutex_);
    if (urgent_.empty()) return false;
    cell = urgent_.front();
    urgent_.pop_front();
    return true;
}

void MapBuilder::deliver(Figures& batch, std::int64_t& lastDelivery, unsigned generation, bool force)
{
    if (batch.empty() || (!force && nowMs() - lastDelivery < DeliveryMs)) return;
    lastDelivery = nowMs();
    QMetaObject::invokeMethod(
        receiver_,
        [this, figures = std::move(batch), generation] {
            if (generation == generation_ && callbacks_.figures) callbacks_.figures(figures);
        },
        Qt::QueuedConnection);
    batch.clear();
}

void MapBuilder::setPhase(Phase phase, unsigned generation)
{
    phase_ = phase;
    QMetaObject::invokeMethod(
        receiver_,
        [this, phase, generation] {
            if (generation == generation_ && callbacks_.phase) callbacks_.phase(phase);
        },
        Qt::QueuedConnection);
}

void MapBuilder::readCells(rtl::FileReader& file, const MapCells& cells, int first, int step, bool sampled,
                           std::vector<std::atomic<bool>>& exact, unsigned generation)
{
    Figures batch;
    std::int64_t lastDelivery = 0;
    std::vector<std::uint8_t> buffer;
    const auto readCell = [&](int cell, std::int64_t sample) {
        const CellFigure figure = ReadCell(file, cells.start(cell), cells.end(cell), sample, stop_, bytesRead_, buffer);
        if (stop_) return;
        if (figure.exact) exact[std::size_t(cell)] = true;
        batch.emplace_back(cell, figure);
        deliver(batch, lastDelivery, generation, false);
    };
    for (int cell = first; cell < cells.count && !stop_; cell += step) {
        // Cells an edit touched come before the rest.
        for (int touched; !stop_ && nextUrgent(touched);) readCell(touched, 0);
        if (sampled)
            readCell(cell, SampleBytes);
        else if (!exact[std::size_t(cell)])
            readCell(cell, 0);
    }
    if (first >= cells.count)
        for (int touched; !stop_ && nextUrgent(touched);) readCell(touched, 0);
    deliver(batch, lastDelivery, generation, true);
}

void MapBuilder::run(QString name, rtl::FileIdentity identity, MapCells cells, unsigned generation)
{
    // Work in the background: the window's thread comes first for the processors.
    ::setpriority(PRIO_PROCESS, pid_t(::gettid()), BackgroundNice);
    // Which cells were read every byte: both threads read and write it.
    std::vector<std::atomic<bool>> exact(std::size_t(cells.count));
    try {
        const auto openFile = [&](rtl::UntypedFile& file) {
            file.open(name, rtl::FileAccess::ReadOnly);
            if (file.identity() != identity)
                throw rtl::IoError(QStringLiteral("%1 is no longer the file that is open.").arg(name));
        };
        rtl::UntypedFile file;
        openFile(file);

        // The data to read, holes left out: what the progress counts against.
        std::int64_t data = 0;
        for (std::int64_t at = 0; at < cells.fileSize && !stop_;) {
            const std::int64_t from = file.dataFrom(at);
            if (from < 0) break;
            at = file.dataEnd(from);
            data += at - from;
        }
        dataBytes_ = data;

        setPhase(Phase::Sampling, generation);
        readCells(file, cells, 0, 1, true, exact, generation);
        if (stop_) return;
        setPhase(Phase::Reading, generation);
        // Every byte, on two processors: counting the bytes costs more than
        // reading them from the cache. The second reads through a descriptor of its own.
        QString secondFailed;
        std::thread second([&] {
            ::setpriority(PRIO_PROCESS, pid_t(::gettid()), BackgroundNice);
            try {
                rtl::UntypedFile own;
                openFile(own);
                readCells(own, cells, 1, 2, false, exact, generation);
            } catch (const rtl::IoError& error) {
                secondFailed = error.message();
                stop_ = true;
            }
        });
        try {
            readCells(file, cells, 0, 2, false, exact, generation);
        } catch (...) {
            stop_ = true;
            second.join();
            throw;
        }
        second.join();
        if (!secondFailed.isEmpty()) throw rtl::IoError(secondFailed);
        if (stop_) return;
        setPhase(Phase::Exact, generation);
        // Then it waits for edits, until stopped.
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || !urgent_.empty(); });
            }
            if (stop_) return;
            readCells(file, cells, cells.count, 1, false, exact, generation);
        }
    } catch (const rtl::IoError& error) {
        phase_ = Phase::Failed;
        const QString message = error.message();
        QMetaObject::invokeMethod(
            receiver_,
            [this, message, generation] {
                if (generation == generation_ && callbacks_.failed) callbacks_.failed(message);
            },
            Qt::QueuedConnection);
    }
}

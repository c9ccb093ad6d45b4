/*
 * Works out the figures of a file map on a thread of its own and hands them, the phase and any
 * failure to the receiver's thread as queued calls. A run first samples the cells, then reads in
 * full those not yet exact, then sleeps until an edit asks for cells again. The mutex guards the
 * urgent queue, which edits fill and the worker empties. Each queued call carries the generation
 * of its run, and it is dropped on arrival if a later start or stop has raised the number.
 */
#include "app/map/MapBuilder.h"

#include "rtl/Errors.h"

#include <QMetaObject>

#include <chrono>

namespace {

// How often figures reach the window at most: often enough to watch, far
// from a queued call per cell.
constexpr std::int64_t DeliveryMs = 40;

// A steady clock, since only differences are used and a change of the system time must not stretch
// or cut them.
std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

MapBuilder::MapBuilder(QObject* receiver, Callbacks callbacks) : receiver_(receiver), callbacks_(std::move(callbacks)) {}

MapBuilder::~MapBuilder()
{
    // A std::thread destroyed while joinable ends the program, and the worker uses the members
    // until it is joined.
    stop();
}

void MapBuilder::start(const QString& name, rtl::FileIdentity identity, const MapCells& cells)
{
    // Joins any earlier worker first: the fields below are then reset with no run using them, and
    // assigning to a thread still joinable would end the program.
    stop();
    stop_ = false;
    bytesRead_ = 0;
    dataBytes_ = 0;
    cells_ = cells;
    phase_ = Phase::Sampling;
    // If the number was 4, stop() made it 5 and this run gets 6; calls still queued from run 4 no
    // longer match.
    const unsigned generation = ++generation_;
    worker_ = std::thread([this, name, identity, cells, generation] { run(name, identity, cells, generation); });
}

void MapBuilder::stop()
{
    ++generation_; // what is already queued for the receiver is dropped there
    {
        // Set under the mutex so that the worker cannot miss the wake-up between testing its wait
        // condition and falling asleep.
        std::lock_guard lock(mutex_);
        stop_ = true;
        urgent_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    // Read after the join, when the worker can no longer change it. A run that was exact or had
    // failed keeps that phase.
    const Phase now = phase_;
    if (now == Phase::Sampling || now == Phase::Reading) phase_ = Phase::Stopped;
}

void MapBuilder::reread(std::int64_t address, std::int64_t count)
{
    if (!running() || count <= 0) return;
    const int first = cells_.cellOf(address);
    // The last byte touched, not the one after it: with cells of 1024 bytes, 100 bytes at 1000 end
    // at 1099 and queue cells 0 and 1. A range that starts or ends outside the file is ignored
    // whole.
    const int last = cells_.cellOf(address + count - 1);
    if (first < 0 || last < 0) return;
    {
        std::lock_guard lock(mutex_);
        for (int cell = first; cell <= last; ++cell) urgent_.push_back(cell);
    }
    wake_.notify_all();
}

bool MapBuilder::nextUrgent(int& cell)
{
    // Held only to take one cell, so that reread() need not wait while a cell is being read.
    std::lock_guard lock(mutex_);
    if (urgent_.empty()) return false;
    cell = urgent_.front();
    urgent_.pop_front();
    return true;
}

void MapBuilder::deliver(Figures& batch, unsigned generation, bool force)
{
    // A batch held back here is kept and grows until a later call finds the interval over, or
    // forces it out.
    if (batch.empty() || (!force && nowMs() - lastDelivery_ < DeliveryMs)) return;
    lastDelivery_ = nowMs();
    QMetaObject::invokeMethod(
        receiver_,
        [this, figures = std::move(batch), generation] {
            if (generation == generation_ && callbacks_.figures) callbacks_.figures(figures);
        },
        Qt::QueuedConnection);
    // A moved-from vector has unspecified contents; clearing makes it a known empty batch again.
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

void MapBuilder::run(QString name, rtl::FileIdentity identity, MapCells cells, unsigned generation)
{
    Figures batch;
    std::vector<bool> exact(std::size_t(cells.count), false);
    try {
        rtl::UntypedFile file;
        file.open(name, rtl::FileAccess::ReadOnly);
        // The name may by now lead to another file, whose figures would be wrong for the open one.
        if (file.identity() != identity)
            throw rtl::EInOutError(QStringLiteral("%1 is no longer the file that is open.").arg(name));

        // The data to read, holes left out: what the progress counts against.
        std::int64_t data = 0;
        // With data at 0-4095, a hole up to 8191 and data at 8192-9999, this adds 4096 and 1808,
        // giving 5904.
        for (std::int64_t at = 0; at < cells.fileSize && !stop_;) {
            const std::int64_t from = file.dataFrom(at);
            if (from < 0) break;
            at = file.dataEnd(from);
            data += at - from;
        }
        dataBytes_ = data;

        const auto readCell = [&](int cell, std::int64_t sample) {
            const CellFigure figure = ReadCell(file, cells.start(cell), cells.end(cell), sample, stop_, bytesRead_);
            // The reading may have been cut short, so its figure is not passed on.
            if (stop_) return;
            if (figure.exact) exact[std::size_t(cell)] = true;
            batch.emplace_back(cell, figure);
            deliver(batch, generation, false);
        };
        // Cells an edit touched come before the rest, in both passes.
        const auto rereadUrgent = [&] {
            for (int cell; !stop_ && nextUrgent(cell);) readCell(cell, 0);
        };

        setPhase(Phase::Sampling, generation);
        for (int cell = 0; cell < cells.count && !stop_; ++cell) {
            rereadUrgent();
            readCell(cell, SampleBytes);
        }
        // Forced out before the phase changes: queued calls arrive in order, so the receiver has
        // the sampled figures before it hears of the next phase.
        deliver(batch, generation, true);
        if (!stop_) setPhase(Phase::Reading, generation);
        for (int cell = 0; cell < cells.count && !stop_; ++cell) {
            rereadUrgent();
            if (!exact[std::size_t(cell)]) readCell(cell, 0);
        }
        deliver(batch, generation, true);
        if (stop_) return;
        setPhase(Phase::Exact, generation);
        // Then it waits for edits, until stopped.
        for (;;) {
            {
                // The lock ends with this block, because nextUrgent() takes the same mutex.
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || !urgent_.empty(); });
            }
            rereadUrgent();
            deliver(batch, generation, true);
            if (stop_) return;
        }
    } catch (const rtl::EInOutError& error) {
        // Figures read before the failure still go out, ahead of the message. The phase is set
        // directly, so the receiver hears of this through the failed callback alone.
        deliver(batch, generation, true);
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

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/checksum/ChecksumJob.h"

#include "core/work/Progress.h"
#include "rtl/Errors.h"

#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// How much the work gives way to the window's thread (nice, 0 to 19), as the map's does.
constexpr int BackgroundNice = 10;

} // namespace

// What the worker and the receiver's thread share about one run. The flags and the counter are
// atomic because both threads touch them. runs_ holds each run by pointer, so its address stays
// put when the vector grows, and a run is destroyed only after its thread has been joined.
struct ChecksumJob::Run {
    unsigned id = 0;
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    std::atomic<std::int64_t> done{0};
    std::thread thread;
};

namespace {

// The run's counters, which the window reads when it shows the progress:
// reporting costs an atomic store, so it is always due.
class RunProgress final : public Progress {
public:
    RunProgress(std::atomic<std::int64_t>& done, const std::atomic<bool>& stop) : done_(done), stop_(stop) {}
    bool reportDue() const override { return true; }
    void report(std::int64_t done) override { done_ = done; }
    bool stopRequested() const override { return stop_; }

private:
    std::atomic<std::int64_t>& done_;
    const std::atomic<bool>& stop_;
};

} // namespace

ChecksumJob::ChecksumJob(QObject* receiver, Callbacks callbacks)
    : receiver_(receiver), callbacks_(std::move(callbacks))
{
}

ChecksumJob::~ChecksumJob()
{
    // Every run is told to stop before the first join, so that the threads wind down side by side
    // and not one after the other.
    for (auto& run : runs_) run->stop = true;
    for (auto& run : runs_) run->thread.join();
}

void ChecksumJob::start(const QString& name, rtl::FileIdentity identity, ChecksumRange range,
                        std::vector<ChecksumAlgorithm> algorithms)
{
    stop();
    // Joins only what has already ended, so starting never waits for a stopped run still on its
    // block: that one stays in runs_ until a later start or the destructor.
    forgetEnded();
    auto run = std::make_unique<Run>();
    run->id = ++lastId_;
    Run* own = run.get();
    runs_.push_back(std::move(run));
    // The arguments are captured by value, since start() returns while the thread still needs
    // them.
    own->thread = std::thread([this, own, name, identity, range, algorithms = std::move(algorithms)] {
        ::setpriority(PRIO_PROCESS, pid_t(::gettid()), BackgroundNice);
        const unsigned id = own->id;
        try {
            rtl::UntypedFile file;
            file.open(name, rtl::FileAccess::ReadOnly);
            if (file.identity() != identity)
                throw rtl::IoError(QStringLiteral("%1 is no longer the file that is open.").arg(name));
            RunProgress progress(own->done, own->stop);
            // An empty result makes no callback at all.
            if (auto results = ComputeChecksums(file, range.from, range.count, algorithms, progress)) {
                own->done = range.count;
                deliver(id, [this, results = std::move(*results)] { callbacks_.done(results); });
            }
        } catch (const rtl::Exception& error) {
            // The message is taken out here because the error is gone by the time the queued call
            // runs.
            deliver(id, [this, why = error.message()] { callbacks_.failed(why); });
        } catch (const std::exception& error) {
            deliver(id, [this, why = QString::fromLocal8Bit(error.what())] { callbacks_.failed(why); });
        }
        // Comes after any deliver(), as the thread's last touch of the run: forgetEnded() may then
        // join and destroy it.
        own->ended = true;
    });
}

void ChecksumJob::deliver(unsigned id, std::function<void()> call)
{
    // Checked on the receiver's thread, the one that stops and starts runs.
    QMetaObject::invokeMethod(
        receiver_,
        [this, id, call = std::move(call)] {
            // If run 3 queues its results and run 4 starts before they arrive, the last id is 4
            // and the call is dropped. The stop flag covers a stop with no new run after it.
            if (!runs_.empty() && runs_.back()->id == id && !runs_.back()->stop) call();
        },
        Qt::QueuedConnection);
}

void ChecksumJob::stop()
{
    for (auto& run : runs_) run->stop = true;
}

void ChecksumJob::forgetEnded()
{
    // Stable, so that the runs kept remain in the order they were started.
    const auto ended = std::stable_partition(runs_.begin(), runs_.end(), [](const auto& run) { return !run->ended; });
    for (auto it = ended; it != runs_.end(); ++it) (*it)->thread.join();
    runs_.erase(ended, runs_.end());
}

std::int64_t ChecksumJob::bytesDone() const
{
    return runs_.empty() ? 0 : runs_.back()->done.load();
}

bool ChecksumJob::busy() const
{
    return std::any_of(runs_.begin(), runs_.end(), [](const auto& run) { return !run->ended; });
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/checksum/ChecksumJob.h"

#include "core/work/Progress.h"
#include "rtl/Errors.h"

#include <atomic>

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

ChecksumJob::ChecksumJob(QObject* receiver, Callbacks callbacks) : callbacks_(std::move(callbacks)), runs_(receiver)
{
}

void ChecksumJob::start(const QString& name, rtl::FileIdentity identity, ChecksumRange range,
                        std::vector<ChecksumAlgorithm> algorithms)
{
    runs_.start([this, name, identity, range, algorithms = std::move(algorithms)](BackgroundRuns::Run& own) {
        try {
            rtl::UntypedFile file;
            file.open(name, rtl::FileAccess::ReadOnly);
            if (file.identity() != identity)
                throw rtl::IoError(QStringLiteral("%1 is no longer the file that is open.").arg(name));
            RunProgress progress(own.done, own.stop);
            if (auto results = ComputeChecksums(file, range.from, range.count, algorithms, progress)) {
                own.done = range.count;
                runs_.deliver(own, [this, results = std::move(*results)] { callbacks_.done(results); });
            }
        } catch (const rtl::Exception& error) {
            runs_.deliver(own, [this, why = error.message()] { callbacks_.failed(why); });
        } catch (const std::exception& error) {
            runs_.deliver(own, [this, why = QString::fromLocal8Bit(error.what())] { callbacks_.failed(why); });
        }
    });
}

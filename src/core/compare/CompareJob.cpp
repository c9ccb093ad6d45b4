// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/compare/CompareJob.h"

#include "core/work/Progress.h"
#include "rtl/Errors.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace {

// How often a batch reaches the window at most: often enough to watch the
// list grow, far from a queued call per range.
constexpr std::chrono::milliseconds BatchInterval{40};

} // namespace

namespace {

// Gathers what the comparison finds into batches, and hands a batch over
// once the last one left long enough ago.
class Collector final : public DifferenceSink, public Progress {
public:
    // Keeps a reference to the task's strip, so the task must outlive the collector. The clock
    // starts here, so the first batch also waits for the interval.
    Collector(const CompareTask& task, std::atomic<std::int64_t>& done, const std::atomic<bool>& stop,
              std::function<void(CompareBatch&&)> handOver)
        : strip_(task.strip), cap_(task.listCap), done_(done), stop_(stop), handOver_(std::move(handOver)),
          last_(std::chrono::steady_clock::now())
    {
    }

    // One range may arrive in several calls. The first opens a fresh entry, and later ones add to
    // it until rangeEnds closes it.
    void differing(std::int64_t address, const std::uint8_t* mine, const std::uint8_t* theirs,
                   std::size_t count) override
    {
        if (!open_) {
            open_ = true;
            current_ = ListedDifference{};
        }
        // Only the first ListedBytes bytes of a range are kept for the list. The count held
        // carries over from call to call, so a later piece continues where the last one ended.
        for (std::size_t i = 0; i < count && current_.held < ListedBytes; ++i, ++current_.held) {
            current_.mine[std::size_t(current_.held)] = mine[i];
            current_.theirs[std::size_t(current_.held)] = theirs[i];
        }
        // Neighbouring counts for the same part are merged to keep the batch small: 10 bytes and
        // then 5 in part 3 leave one entry of 15.
        strip_.spread(address, std::int64_t(count), [this](int part, std::int64_t n) {
            auto& parts = batch_.partBytes;
            if (!parts.empty() && parts.back().first == part)
                parts.back().second += n;
            else
                parts.emplace_back(part, n);
        });
        bytes_ += std::int64_t(count);
    }

    void rangeEnds(const Difference& range) override
    {
        open_ = false;
        ++ranges_;
        // Past the cap a range is still counted, with its bytes and its parts, but no longer
        // listed.
        if (listed_ < cap_) {
            current_.range = range;
            batch_.listed.push_back(current_);
            ++listed_;
        }
        handOverIfDue();
    }

    bool reportDue() const override { return true; }
    // Also gives a due batch its chance to leave during long stretches without a difference, when
    // rangeEnds is not called.
    void report(std::int64_t done) override
    {
        done_ = done;
        compared_ = done;
        handOverIfDue();
    }
    bool stopRequested() const override { return stop_; }

    // What is left, once the comparison has ended.
    void handOverRest(std::int64_t compared)
    {
        compared_ = compared;
        handOver();
    }

private:
    void handOverIfDue()
    {
        // Runs only when a range ends or progress is reported, so a batch can wait longer than the
        // interval, and the last one needs handOverRest.
        if (std::chrono::steady_clock::now() - last_ >= BatchInterval) handOver();
    }
    void handOver()
    {
        // These three are running totals since the start, while the listed ranges and part bytes
        // are only those found since the last batch. A receiver replaces the former and adds up
        // the latter.
        batch_.ranges = ranges_;
        batch_.bytes = bytes_;
        batch_.compared = compared_;
        handOver_(std::move(batch_));
        // The batch was moved from, so a new one is put in its place before more is gathered.
        batch_ = CompareBatch{};
        last_ = std::chrono::steady_clock::now();
    }

    const DifferenceStrip& strip_;
    std::size_t cap_;
    std::atomic<std::int64_t>& done_;
    const std::atomic<bool>& stop_;
    std::function<void(CompareBatch&&)> handOver_;
    std::chrono::steady_clock::time_point last_;
    CompareBatch batch_;
    ListedDifference current_;
    bool open_ = false;
    // Counted over the whole run, because the batch's own list is emptied at each hand-over and
    // could not be held against the cap.
    std::size_t listed_ = 0;
    std::int64_t ranges_ = 0, bytes_ = 0, compared_ = 0;
};

void openAs(rtl::UntypedFile& file, const QString& name, rtl::FileIdentity identity)
{
    file.open(name, rtl::FileAccess::ReadOnly);
    // Checks the file just opened, not the name, so another file put under that name since is
    // noticed before any byte is compared.
    if (file.identity() != identity)
        throw rtl::IoError(QStringLiteral("%1 is no longer the file being compared.").arg(name));
}

} // namespace

CompareJob::CompareJob(QObject* receiver, Callbacks callbacks) : callbacks_(std::move(callbacks)), runs_(receiver) {}

void CompareJob::start(CompareTask task)
{
    // The closure owns the task for as long as the run lasts, which keeps the strip that Collector
    // refers to alive.
    runs_.start([this, task = std::move(task)](BackgroundRuns::Run& own) { run(own, task); });
}

void CompareJob::run(BackgroundRuns::Run& own, const CompareTask& task)
{
    try {
        rtl::UntypedFile mine, theirs;
        openAs(mine, task.mineName, task.mineIdentity);
        openAs(theirs, task.theirName, task.theirIdentity);
        Collector collector(task, own.done, own.stop, [this, &own](CompareBatch&& batch) {
            // The batch moves into the delivered call, since the collector starts a new one as
            // soon as this returns.
            runs_.deliver(own, [this, batch = std::move(batch)] { callbacks_.batch(batch); });
        });
        // The collector goes in twice, as the sink for differences and as the progress that
        // reports and asks whether to stop.
        const CompareTotals totals = Compare(mine, theirs, task.span, collector, collector);
        // A stopped run delivers neither its last batch nor its totals.
        if (totals.stopped) return;
        own.done = totals.compared;
        // Sent before the totals, so that what was found since the last batch is not left behind
        // when the run is declared done.
        collector.handOverRest(totals.compared);
        runs_.deliver(own, [this, totals] { callbacks_.done(totals); });
    } catch (const rtl::Exception& error) {
        runs_.deliver(own, [this, why = error.message()] { callbacks_.failed(why); });
    } catch (const std::exception& error) {
        runs_.deliver(own, [this, why = QString::fromLocal8Bit(error.what())] { callbacks_.failed(why); });
    }
}

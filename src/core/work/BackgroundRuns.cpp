// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/work/BackgroundRuns.h"

#include <QMetaObject>

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// How much the work gives way to the window's thread (nice, 0 to 19), as the map's does.
constexpr int BackgroundNice = 10;

} // namespace

BackgroundRuns::~BackgroundRuns()
{
    for (auto& run : runs_) run->stop = true;
    for (auto& run : runs_) run->thread.join();
}

void BackgroundRuns::start(std::function<void(Run&)> work)
{
    stop();
    forgetEnded();
    auto run = std::make_unique<Run>();
    run->id = ++lastId_;
    Run* own = run.get();
    // Kept once its thread is made: a run without one would never end.
    runs_.reserve(runs_.size() + 1);
    own->thread = std::thread([own, work = std::move(work)] {
        ::setpriority(PRIO_PROCESS, pid_t(::gettid()), BackgroundNice);
        work(*own);
        own->ended = true;
    });
    runs_.push_back(std::move(run));
}

void BackgroundRuns::stop()
{
    for (auto& run : runs_) run->stop = true;
}

void BackgroundRuns::deliver(const Run& run, std::function<void()> call)
{
    // Checked on the receiver's thread, the one that stops and starts runs.
    QMetaObject::invokeMethod(
        receiver_,
        [this, id = run.id, call = std::move(call)] {
            if (!runs_.empty() && runs_.back()->id == id && !runs_.back()->stop) call();
        },
        Qt::QueuedConnection);
}

void BackgroundRuns::forgetEnded()
{
    const auto ended = std::stable_partition(runs_.begin(), runs_.end(), [](const auto& run) { return !run->ended; });
    for (auto it = ended; it != runs_.end(); ++it) (*it)->thread.join();
    runs_.erase(ended, runs_.end());
}

std::int64_t BackgroundRuns::done() const
{
    return runs_.empty() ? 0 : runs_.back()->done.load();
}

bool BackgroundRuns::busy() const
{
    return std::any_of(runs_.begin(), runs_.end(), [](const auto& run) { return !run->ended; });
}

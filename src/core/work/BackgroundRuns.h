// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// The runs of a job done in the background, each on a thread of its own at a
// lower priority than the window's: only the latest run's results reach the
// receiver, on its thread, by queued calls. Stopping returns at once: a run
// sees its stop between two pieces of its work and ends; its thread is
// joined once it has ended, or when this goes.
class BackgroundRuns {
public:
    struct Run {
        unsigned id = 0;
        std::atomic<bool> stop{false};
        std::atomic<bool> ended{false};
        std::atomic<std::int64_t> done{0}; // how far it has got, in the job's units (bytes)
        std::thread thread;
    };

    explicit BackgroundRuns(QObject* receiver) : receiver_(receiver) {}
    // Stops every run and waits for their threads, which end within a piece.
    ~BackgroundRuns();
    BackgroundRuns(const BackgroundRuns&) = delete;
    BackgroundRuns& operator=(const BackgroundRuns&) = delete;

    // Stops the runs going, then starts `work` on a new thread.
    void start(std::function<void(Run&)> work);
    void stop();
    // Makes `call` on the receiver's thread, unless `run` was stopped or
    // another started by then.
    void deliver(const Run& run, std::function<void()> call);

    // How far the latest run has got.
    std::int64_t done() const;
    // Whether any run's thread has yet to end, a stopped one's included.
    bool busy() const;

private:
    // Joins the threads of the runs that have ended.
    void forgetEnded();

    QObject* receiver_; // outlives this
    std::vector<std::unique_ptr<Run>> runs_; // the latest last; touched on the receiver's thread only
    unsigned lastId_ = 0;
};

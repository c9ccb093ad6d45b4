// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/work/Progress.h"

#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <functional>

class LogAndStatus;
class QProgressBar;

// Long work on the open file: a dump to the end, a search, a print. While it
// runs, pending messages are let through now and then so that the window
// stays alive and Esc can stop it; the status bar says what runs, and once it
// has run for 0.3 s a progress bar shows how far through its range it is.
// The commands that would move, close or replace the open file are refused
// meanwhile (running()), and a close asked for then happens once it has ended.
class LongWork {
public:
    // `closeWindow` runs once the work asked to close has ended.
    LongWork(LogAndStatus& screen, QProgressBar& bar, std::function<void()> closeWindow);

    bool running() const { return depth_ > 0; }
    // Esc: the work stops at its next step.
    void requestStop() { stopRequested_ = true; }
    // Whether the last work was asked to stop; stays so after it has ended.
    bool stopRequested() const { return stopRequested_; }
    // Closing the window during work: stops it, and closes once it has ended.
    void stopThenClose();

    enum class StatusOnFailure { Clear, Keep };

    // One run of long work, for as long as it lives.
    class Run : public Progress {
    public:
        // Shows `status` and prepares the progress over `total` bytes.
        // `onFailure` says whether the status goes when the work fails.
        Run(LongWork& work, const QString& status, std::int64_t total, StatusOnFailure onFailure);
        ~Run() override;
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

        // Whether pending messages are due: at the first step, then every 10 ms.
        bool reportDue() const override;
        // When due: shows `done` bytes of progress and lets pending messages
        // run (Esc among them).
        void report(std::int64_t done) override;
        bool stopRequested() const override { return work_.stopRequested_; }

    private:
        LongWork& work_;
        StatusOnFailure onFailure_;
        int uncaught_;
    };

private:
    void showProgress(std::int64_t done);
    void endProgress();

    LogAndStatus& screen_;
    QProgressBar& bar_;
    std::function<void()> closeWindow_;
    int depth_ = 0;
    bool stopRequested_ = false;
    bool closeWhenDone_ = false;
    QElapsedTimer pumpClock_;
    QElapsedTimer progressClock_; // valid while work runs
    std::int64_t progressTotal_ = 0;
};

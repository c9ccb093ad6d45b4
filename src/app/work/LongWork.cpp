// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/work/LongWork.h"

#include "app/work/LogAndStatus.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <exception>

LongWork::LongWork(LogAndStatus& screen, QProgressBar& bar, std::function<void()> closeWindow)
    : screen_(screen), bar_(bar), closeWindow_(std::move(closeWindow))
{
}

void LongWork::stopThenClose()
{
    stopRequested_ = true;
    closeWhenDone_ = true;
}

LongWork::Run::Run(LongWork& work, const QString& status, std::int64_t total, StatusOnFailure onFailure)
    : work_(work), onFailure_(onFailure), uncaught_(std::uncaught_exceptions())
{
    ++work_.depth_;
    work_.stopRequested_ = false;
    work_.pumpClock_.invalidate();
    work_.screen_.showStatus(status);
    work_.progressTotal_ = total;
    work_.progressClock_.start();
    work_.bar_.setValue(0);
}

LongWork::Run::~Run()
{
    work_.endProgress();
    // A higher count than at construction means an exception is leaving this run. A run created
    // while another exception was already unwinding starts at 1 and is not mistaken for a failure.
    const bool failed = std::uncaught_exceptions() > uncaught_;
    if (!failed || onFailure_ == StatusOnFailure::Clear) work_.screen_.showStatus(QString());
    if (--work_.depth_ == 0 && work_.closeWhenDone_) {
        work_.closeWhenDone_ = false;
        // The close waits for the event loop, so the work's callers have returned before the
        // window goes.
        QTimer::singleShot(0, &work_.bar_, work_.closeWindow_);
    }
}

bool LongWork::Run::reportDue() const
{
    // Pending messages run after the first step and then at a human rate:
    // Esc still stops the work within a few milliseconds, and long work is
    // not slowed down by an event round trip for every line.
    constexpr qint64 PumpIntervalNs = 10'000'000;
    return !work_.pumpClock_.isValid() || work_.pumpClock_.nsecsElapsed() >= PumpIntervalNs;
}

void LongWork::Run::report(std::int64_t done)
{
    if (!reportDue()) return;
    work_.showProgress(done);
    QCoreApplication::processEvents();
    work_.pumpClock_.start();
}

void LongWork::showProgress(std::int64_t done)
{
    constexpr qint64 ShowAfterMs = 300;
    if (!progressClock_.isValid()) return;
    if (bar_.isHidden()) {
        if (progressClock_.elapsed() < ShowAfterMs) return;
        bar_.show();
    }
    // For example, 512 of 2048 bytes gives 250; a count past the total stays at 1000, and a total
    // of 0 gives 0.
    const int permille =
        progressTotal_ > 0 ? int(std::min<std::int64_t>(done, progressTotal_) * 1000 / progressTotal_) : 0;
    if (permille != bar_.value()) bar_.setValue(permille);
}

void LongWork::endProgress()
{
    progressClock_.invalidate();
    bar_.hide();
}

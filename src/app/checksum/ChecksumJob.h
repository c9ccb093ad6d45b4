// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "app/checksum/ChecksumRange.h"
#include "core/checksum/Checksums.h"
#include "rtl/UntypedFile.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// Computes checksums of a range in a worker thread, through a read-only
// descriptor of its own of the file, opened by name and held against the
// open file's identity: it never reads through the window's file and never
// writes. What it finds reaches the receiver on the receiver's thread, by a
// queued call. Stopping returns at once: the thread ends after the block it
// is on, and nothing of a stopped run reaches the receiver.
class ChecksumJob {
public:
    struct Callbacks {
        std::function<void(const std::vector<ChecksumResult>&)> done;
        std::function<void(const QString&)> failed; // the file's error
    };

    ChecksumJob(QObject* receiver, Callbacks callbacks);
    // Stops every run and waits for their threads, which end within a block.
    ~ChecksumJob();
    ChecksumJob(const ChecksumJob&) = delete;
    ChecksumJob& operator=(const ChecksumJob&) = delete;

    // Starts on `range` of the file named `name`, which must still be the
    // file of `identity`; a run already going is stopped first.
    void start(const QString& name, rtl::FileIdentity identity, ChecksumRange range,
               std::vector<ChecksumAlgorithm> algorithms);
    void stop();

    // The bytes the latest run has digested so far.
    std::int64_t bytesDone() const;
    // Whether any run's thread has yet to end, a stopped one's included.
    bool busy() const;

private:
    struct Run;
    // Makes `call` on the receiver's thread, unless the run `id` was stopped
    // or another started by then.
    void deliver(unsigned id, std::function<void()> call);
    // Joins the threads of the runs that have ended.
    void forgetEnded();

    QObject* receiver_; // outlives this: it owns it
    Callbacks callbacks_;
    std::vector<std::unique_ptr<Run>> runs_; // the latest last; touched on the receiver's thread only
    unsigned lastId_ = 0;
};

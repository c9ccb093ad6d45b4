// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/checksum/ChecksumRange.h"
#include "core/checksum/Checksums.h"
#include "core/work/BackgroundRuns.h"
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
    ChecksumJob(const ChecksumJob&) = delete;
    ChecksumJob& operator=(const ChecksumJob&) = delete;

    // Starts on `range` of the file named `name`, which must still be the
    // file of `identity`; a run already going is stopped first.
    void start(const QString& name, rtl::FileIdentity identity, ChecksumRange range,
               std::vector<ChecksumAlgorithm> algorithms);
    void stop() { runs_.stop(); }

    // The bytes the latest run has digested so far.
    std::int64_t bytesDone() const { return runs_.done(); }
    // Whether any run's thread has yet to end, a stopped one's included.
    bool busy() const { return runs_.busy(); }

private:
    Callbacks callbacks_;
    BackgroundRuns runs_; // after the callbacks: its threads end before they go
};

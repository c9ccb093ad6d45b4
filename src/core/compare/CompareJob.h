// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/compare/Comparison.h"
#include "core/compare/DifferenceList.h"
#include "core/compare/DifferenceStrip.h"
#include "core/work/BackgroundRuns.h"
#include "rtl/UntypedFile.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// What a comparison in the background compares.
struct CompareTask {
    QString mineName;              // the open file, which must still be the file of `mineIdentity`
    rtl::FileIdentity mineIdentity;
    QString theirName;             // the other file, which must still be the file of `theirIdentity`
    rtl::FileIdentity theirIdentity;
    CompareSpan span;
    DifferenceStrip strip;          // the parts its differing bytes are counted in
    std::size_t listCap = DifferenceList::DefaultCap; // the ranges listed, at most; all are counted
};

// What a comparison found since its last batch, and how far it has got.
struct CompareBatch {
    std::vector<ListedDifference> listed;                 // new ranges, while the list has room
    std::vector<std::pair<int, std::int64_t>> partBytes;  // new differing bytes, by part of the strip
    std::int64_t ranges = 0, bytes = 0;                   // counted so far, in all
    std::int64_t compared = 0;                            // bytes compared so far, from the span's start
};

// Compares two files in a worker thread, through read-only descriptors of
// its own opened by name and held against the files' identities: it never
// reads through the window's files and never writes. What it finds reaches
// the receiver on the receiver's thread in batches, by queued calls at most
// every few tens of milliseconds, however many ranges differ. Stopping
// returns at once: the thread ends after the block it is on, and nothing of
// a stopped run reaches the receiver.
class CompareJob {
public:
    struct Callbacks {
        std::function<void(const CompareBatch&)> batch;
        std::function<void(const CompareTotals&)> done; // after the last batch
        std::function<void(const QString&)> failed;     // the file's error
    };

    CompareJob(QObject* receiver, Callbacks callbacks);
    CompareJob(const CompareJob&) = delete;
    CompareJob& operator=(const CompareJob&) = delete;

    // Starts a run; one already going is stopped first.
    void start(CompareTask task);
    void stop() { runs_.stop(); }

    // The bytes the latest run has compared so far.
    std::int64_t bytesDone() const { return runs_.done(); }
    // Whether any run's thread has yet to end, a stopped one's included.
    bool busy() const { return runs_.busy(); }

private:
    void run(BackgroundRuns::Run& own, const CompareTask& task);

    Callbacks callbacks_;
    BackgroundRuns runs_; // after the callbacks: its threads end before they go
};

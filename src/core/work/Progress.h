// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <cstdint>

// How long work tells how far it has got and learns that it is to stop: the
// window shows a progress bar and takes Esc, a command without a window does
// neither. Reporting may cost (the window lets pending messages run then),
// so the work asks whether a report is due before it makes one.
class Progress {
public:
    virtual ~Progress() = default;
    virtual bool reportDue() const = 0;
    // `done` of the work's units (bytes) are done.
    virtual void report(std::int64_t done) = 0;
    virtual bool stopRequested() const = 0;
};

// Work that nobody watches or stops.
class NoProgress final : public Progress {
public:
    bool reportDue() const override { return false; }
    void report(std::int64_t) override {}
    bool stopRequested() const override { return false; }
};

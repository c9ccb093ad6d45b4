// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/dump/DumpLine.h"
#include "core/dump/LineSink.h"
#include "app/work/ScreenLog.h"

#include <array>

class LogAndStatus;

// A dump's lines to the screen. The log keeps only its last
// ScreenLog::Capacity lines, so the newest lines wait in a ring set aside
// once, and only those still in it when the log takes them become strings.
class ScreenLines : public LineSink {
public:
    explicit ScreenLines(LogAndStatus& screen) : screen_(screen) {}

    char16_t* room() override { return text_[next_].data(); }
    void keep(int length) override;
    // Adds the lines kept since the last call to the log, oldest first.
    void show() override;

private:
    static constexpr int Size = ScreenLog::Capacity;
    LogAndStatus& screen_;
    std::array<std::array<char16_t, MaxDumpLineLength>, Size> text_;
    std::array<int, Size> length_{};
    int next_ = 0;
    int held_ = 0;
};

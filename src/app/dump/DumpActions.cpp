// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/dump/DumpActions.h"

#include "core/dump/Dumper.h"
#include "app/dump/ScreenLines.h"
#include "core/file/OpenFile.h"
#include "app/ui/Alert.h"
#include "core/Texts.h"
#include "app/work/LogAndStatus.h"
#include "app/work/LongWork.h"
#include "platform/Platform.h"

#include <memory>

namespace {

void DumpToScreen(OpenFile& file, LongWork& work, LogAndStatus& screen, DumpFormat format, std::int64_t count,
                  LineFollower* follower)
{
    const auto lines = std::make_unique<ScreenLines>(screen);
    DumpAsLongWork(file, work, format, count, *lines, follower);
}

} // namespace

void DumpAsLongWork(OpenFile& file, LongWork& work, DumpFormat format, std::int64_t count, LineSink& out,
                    LineFollower* follower)
{
    LongWork::Run run(work, QStringLiteral("Hit the 'Esc' key to stop dump."),
                      DumpedByteCount(format, file.pointer(), count, file.size()), LongWork::StatusOnFailure::Keep);
    Dump(file, run, format, count, out, follower);
}

void DumpNext256(OpenFile& file, LongWork& work, LogAndStatus& screen, DumpFormat format, LineFollower* follower)
{
    if (file.pointer() > file.size()) {
        Alert(BeyondEofText, AlertKind::Warning);
        return;
    }
    const std::int64_t left = file.size() - file.pointer();
    DumpToScreen(file, work, screen, format, left < 256 ? left : 256, follower);
    screen.addLine(QStringLiteral(" "));
    if (file.pointer() >= file.size()) {
        CurrentPlatform().beep(BeepKind::Default);
        screen.addLine(QStringLiteral(" "));
        screen.addLine(QStringLiteral("** END-OF-FILE **"));
        screen.addLine(QStringLiteral(" "));
    }
}

void DumpToEnd(OpenFile& file, LongWork& work, LogAndStatus& screen, DumpFormat format, LineFollower* follower)
{
    const std::int64_t count = file.size() - file.pointer();
    if (count < 0) {
        // No negative count ever reaches the dump: warn as Next 256 bytes does.
        Alert(BeyondEofText, AlertKind::Warning);
        return;
    }
    screen.addLine(QStringLiteral(" "));
    DumpToScreen(file, work, screen, format, count, follower);
    screen.addLine(QStringLiteral(" "));
    screen.addLine(work.stopRequested() ? QStringLiteral("** Dump stopped.") : QStringLiteral("** END-OF-FILE **"));
    screen.addLine(QString());
}

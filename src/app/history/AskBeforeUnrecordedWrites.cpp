// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/history/AskBeforeUnrecordedWrites.h"

#include "core/history/KeepHistories.h"
#include "platform/Platform.h"

void KeepHistoriesAskingUser(OpenFile& file)
{
    KeepHistories(file, [](const QString& why) {
        const QString question =
            QStringLiteral("%1\nWrite to the file all the same, without keeping the bytes it replaces?").arg(why);
        return CurrentPlatform().question(question, Platform::DefaultAnswer::No);
    });
}

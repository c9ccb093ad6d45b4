// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/ui/Alert.h"

void Alert(const QString& text, AlertKind kind)
{
    Platform& platform = CurrentPlatform();
    platform.beep(kind == AlertKind::Error ? BeepKind::Exclamation : BeepKind::Default);
    platform.messageBox(text, kind);
}

void Alert(const WriteRefused& refused)
{
    if (!refused.text.isEmpty()) Alert(refused.text, AlertKind::Warning);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/file/OpenFile.h"
#include "platform/Platform.h"

#include <QString>

// Beeps (the default sound for a warning, the exclamation sound for an
// error), then shows the text in a modal box with one OK button.
void Alert(const QString& text, AlertKind kind = AlertKind::Warning);

// Why a write was refused, as a warning; nothing when a question already said why.
void Alert(const WriteRefused& refused);

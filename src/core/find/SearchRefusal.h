// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "rtl/SearchText.h"

#include <QString>

// Why Find refuses a text read as `read` from `typed`, in the program's
// words, for the Find box and for --find alike; empty when it takes it. An
// empty text gets words too: the box answers it with a beep before asking.
QString SearchRefusal(const rtl::SearchText& read, const QString& typed);

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "cli/Command.h"

// The table's row of `tolvex --at ADDR FILE`: the window opens FILE with the
// pointer at ADDR, as Go to puts it. The address is checked against the file
// once it is open, as the Go to box checks it.
Command OpenAtCommand();

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "cli/Command.h"

#include <vector>

// Every command the command line takes, in the order the help lists them.
// A new command is its own file and one row here.
const std::vector<Command>& Commands();

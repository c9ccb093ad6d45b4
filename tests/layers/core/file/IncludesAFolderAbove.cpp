// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// The layer check must refuse this file: the open file sits below the map,
// and an include from the map would run back up.
#include "core/map/CellClass.h"

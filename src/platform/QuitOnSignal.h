// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

class QWidget;

// Closes the window, as its close box would, when the session ends the
// program with SIGTERM, SIGINT or SIGHUP: a running dump stops and the
// recent-file list is saved instead of being lost to a hard kill.
void CloseOnTerminationSignals(QWidget* window);

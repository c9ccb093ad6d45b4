#pragma once

class QWidget;

// Closes the window, as its close box would, when the session ends the
// program with SIGTERM, SIGINT or SIGHUP: a running dump stops and the
// recent-file list is saved instead of being lost to a hard kill.
void CloseOnTerminationSignals(QWidget* window);

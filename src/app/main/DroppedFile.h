#pragma once

#include <QString>
#include <optional>

class QMimeData;

// The file a drag brings when the main window takes it: exactly one local
// file that is not a folder (a file that does not exist is taken, and its
// open then fails as File > Open's would). Nothing for several files, a
// folder, a URL of another machine or scheme, or no URL at all.
std::optional<QString> DroppedFileName(const QMimeData* data);

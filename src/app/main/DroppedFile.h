// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QString>
#include <optional>

class QMimeData;

// The file a drag brings when the main window takes it: exactly one local
// file by its absolute name ("file:///path" or "file://localhost/path") that
// is not a folder (a file that does not exist is taken, and its open then
// fails as File > Open's would). Nothing for several files, a folder, a
// relative name, a URL of another machine or scheme, a name whose bytes the
// locale cannot decode, or no URL at all.
std::optional<QString> DroppedFileName(const QMimeData* data);

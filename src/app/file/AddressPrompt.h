// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// Asks for a hexadecimal address with the "Go to" input box, read as
// ReadAddress reads it. Returns it when it lies between 0 and fileSize, both
// included; otherwise warns ("Invalid file address!" or "Attempting to read
// beyond EOF...") and returns nothing, as it does when the box is cancelled.
std::optional<std::int64_t> AskAddress(std::int64_t fileSize);

// The same for digits already typed (--at), without the box.
std::optional<std::int64_t> TypedAddress(const QString& typed, std::int64_t fileSize);

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QString>
#include <cstdint>

// Puts the typed characters into `bytes` where they differ from the ones
// shown: a character the user left alone keeps its byte's raw value, since
// "." may stand for any byte the display table cannot show. Compares and
// writes min(typed, shown, count) positions. Returns the position of the
// first changed character that has no Windows-1252 byte, and then leaves
// `bytes` untouched; -1 when all went in.
int ApplyTypedCharacters(const QString& typed, const QString& shown, std::uint8_t* bytes, int count);

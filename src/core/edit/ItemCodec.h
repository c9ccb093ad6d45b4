// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/dump/DumpLine.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// The data types of the "Edit file" dialog as one table: per type its
// caption, size and range, how its bytes read as the text shown, and how a
// typed text becomes its bytes again. The dialog builds its choices from the
// table and only shows and forwards, so a new type is a new row.

// An item as read: the first `size` bytes are the item's own, the others
// what the file held after it (a hexadecimal or character write of fewer
// than 8 bytes writes them back as they were).
using ItemBytes = std::array<std::uint8_t, 8>;

// The dialog's fields that reading and writing use besides the bytes. A
// conversion keeps its value here before the range test or the narrowing
// can fail, so a refused or overflowing text leaves the typed value behind,
// where a later choice of display format finds it.
struct ItemState {
    const DisplayTable& displayTable; // the characters shown for the bytes
    std::uint8_t formatIndex;          // the floating-point display format
    std::int32_t& intValue;            // the integer last shown or converted
    double& floatValue;                // the floating-point value last shown or converted
    QString& shownText;                // the characters last shown
};

struct ItemType {
    const char* caption; // the radio button
    std::int32_t size;   // the bytes read, written and undone: 1 to 8
    const char* bits;    // "Data size (bits)"
    std::int32_t min;    // the integers accepted, integer types only
    std::int32_t max;
    bool floating;       // shown in the chosen display format ("Floating Point")
    // The text shown for the item.
    QString (*read)(const ItemType& type, const ItemBytes& bytes, ItemState& state);
    // Puts the item typed as `text` (untrimmed) into `bytes`, which hold the
    // item as read; or returns the warning that refuses the text, and then
    // leaves `bytes` as they were. Throws OverflowError for a value beyond the
    // range of a floating-point format.
    std::optional<QString> (*write)(const ItemType& type, const QString& text, ItemBytes& bytes, ItemState& state);
};

inline constexpr int ItemTypeCount = 10;

// By index in the dialog's "Data Type" group.
extern const ItemType ItemTypes[ItemTypeCount];

// The integer conversion of typed text: trimmed, then decimal with an
// optional sign, or "$" and hexadecimal. Keeps a value that converts in
// `value`; true when it also lies in min..max, or when min and max are both 0.
bool ParseItemInt(const QString& text, std::int32_t min, std::int32_t max, std::int32_t& value);

// The floating-point conversion of typed text, trimmed, with the user's
// decimal separator. Keeps a value that converts in `value`.
bool ParseItemFloat(const QString& text, double& value);

// A floating-point value as shown in display format `format`, trimmed. "No
// decimals" keeps the rounded integer in `intValue`, and throws InvalidOperationError
// when there is none.
QString FloatItemText(double value, std::uint8_t format, std::int32_t& intValue);

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once
// The "Edit file" dialog's types by name, where the dialog and ItemTypes
// (core/edit/ItemCodec.h) know them by their row, so that a test says which
// type it picks or expects.

#include "core/edit/ItemCodec.h"

#include <array>
#include <ostream>

// In the order of ItemTypes, which is the order of the dialog's "Data Type" group.
enum class EditType { Hexadecimal, Character, Byte, Shortint, Smallint, Word, Integer, Single, Real, Double };

inline constexpr std::array<EditType, 10> EditTypes = {
    EditType::Hexadecimal, EditType::Character, EditType::Byte,   EditType::Shortint, EditType::Smallint,
    EditType::Word,        EditType::Integer,   EditType::Single, EditType::Real,     EditType::Double,
};
static_assert(EditTypes.size() == std::size_t(ItemTypeCount), "every row of ItemTypes has its name here");

// The type's row in ItemTypes and in the dialog's group.
constexpr int RowOf(EditType type) { return int(type); }

inline const ItemType& ItemTypeOf(EditType type) { return ItemTypes[RowOf(type)]; }

// A failing check names the type by its caption.
inline void PrintTo(EditType type, std::ostream* os)
{
    const int row = RowOf(type);
    if (row >= 0 && row < ItemTypeCount)
        *os << ItemTypes[row].caption;
    else
        *os << "row " << row;
}

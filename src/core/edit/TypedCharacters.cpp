// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/edit/TypedCharacters.h"

#include "rtl/Cp1252.h"

#include <algorithm>
#include <vector>

int ApplyTypedCharacters(const QString& typed, const QString& shown, std::uint8_t* bytes, int count)
{
    const int n = int(std::min<qsizetype>({typed.size(), shown.size(), qsizetype(count)}));
    std::vector<std::uint8_t> changed(bytes, bytes + n);
    for (int i = 0; i < n; ++i) {
        if (typed.at(i) == shown.at(i)) continue;
        const auto code = rtl::CharToCp1252(typed.at(i));
        if (!code) return i;
        changed[std::size_t(i)] = *code;
    }
    std::copy(changed.begin(), changed.end(), bytes);
    return -1;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/file/DataStretches.h"

#include "rtl/UntypedFile.h"

#include <algorithm>

bool DataStretches::holeAt(std::int64_t at, std::int64_t& n)
{
    if (at < dataUntil_) {
        n = std::min(n, dataUntil_ - at);
        return false;
    }
    const std::int64_t data = file_.dataFrom(at);
    if (data < 0 || data > at) {
        if (data > at) n = std::min(n, data - at);
        return true;
    }
    dataUntil_ = file_.dataEnd(at);
    n = std::min(n, dataUntil_ - at);
    return false;
}

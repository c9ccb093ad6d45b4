// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/compare/ComparedFiles.h"

#include "rtl/Errors.h"

ComparedFiles::ComparedFiles(const QString& mineName, rtl::FileIdentity mineIdentity, const QString& theirName)
{
    theirs_.open(theirName, rtl::FileAccess::ReadOnly);
    theirSize_ = theirs_.size();
    mine_.open(mineName, rtl::FileAccess::ReadOnly);
    if (mine_.identity() != mineIdentity)
        throw rtl::IoError(QStringLiteral("%1 is no longer the file that is open.").arg(mineName));
    mineSize_ = mine_.size();
}

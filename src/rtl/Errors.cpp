// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "rtl/Errors.h"

namespace rtl {

Exception::Exception(QString message)
    : message_(std::move(message)), utf8_(message_.toUtf8())
{
}

OverflowError::OverflowError()
    : Exception(QStringLiteral("Débordement de virgule flottante"))
{
}

InvalidOperationError::InvalidOperationError()
    : Exception(QStringLiteral("Opération de virgule flottante incorrecte"))
{
}

} // namespace rtl

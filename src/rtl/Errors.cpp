/*
 * Stores each message as a QString and as the UTF-8 bytes that what() points into.
 */
#include "rtl/Errors.h"

namespace rtl {

Exception::Exception(QString message)
    : message_(std::move(message)), utf8_(message_.toUtf8())
{
}

EOverflow::EOverflow()
    : Exception(QStringLiteral("Débordement de virgule flottante"))
{
}

EInvalidOp::EInvalidOp()
    : Exception(QStringLiteral("Opération de virgule flottante incorrecte"))
{
}

} // namespace rtl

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

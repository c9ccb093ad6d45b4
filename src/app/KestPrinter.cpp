#include "Toolset.h"

KestPrinter::~KestPrinter() = default;

void KestPrinter::PrintLine(const QString&)
{
}

// Must be refused in the lowest layer: a widget header under its module folder.
#include "rtl/TextConv.h"
#include <QtWidgets/QLabel>

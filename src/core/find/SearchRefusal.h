#pragma once

#include "rtl/SearchText.h"

#include <QString>

// Why Find refuses a text read as `read` from `typed`, in the program's
// words, for the Find box and for --find alike; empty when it takes it. An
// empty text gets words too: the box answers it with a beep before asking.
QString SearchRefusal(const rtl::SearchText& read, const QString& typed);

#pragma once

#include "app/dump/DumpFormat.h"

class LogAndStatus;
class LongWork;
class OpenFile;

// Dump > Next 256 bytes: the next 256 bytes from the pointer (fewer at the
// end, then "** END-OF-FILE **"); a pointer beyond the end is warned about.
void DumpNext256(OpenFile& file, LongWork& work, LogAndStatus& screen, DumpFormat format);

// Dump > To EOF: everything from the pointer to the end, or until Esc.
void DumpToEnd(OpenFile& file, LongWork& work, LogAndStatus& screen, DumpFormat format);

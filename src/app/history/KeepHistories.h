#pragma once

#include "app/file/OpenFile.h"

// Records every write to the files that `file` opens in their histories,
// first; when a history cannot be written, the user is asked (default: no)
// whether to write without it.
void KeepHistories(OpenFile& file);

// The same, with `ask` answering in the user's place: a command without a
// window, which has nobody to ask.
void KeepHistories(OpenFile& file, OpenFile::UnrecordedWriteQuestion ask);

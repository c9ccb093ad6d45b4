#pragma once

#include "cli/DumpOptions.h"

#include <cstdio>

// `tolvex --dump`, without a window: the lines the log would show for the
// range asked, written to `out` as UTF-8, one per line. Returns the exit
// code: 0 when done (or when `out` is a pipe closed by its reader), 1 when
// the file cannot be opened or read or `out` cannot be written (one line on
// `err`, after the lines already written), 2 when the range asks for
// nothing the file holds (one line on `err`). SIGPIPE is the caller's to
// ignore, so that a closed pipe shows here as EPIPE.
int RunDump(const DumpOptions& options, std::FILE* out, std::FILE* err);

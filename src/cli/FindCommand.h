#pragma once

#include "cli/FindOptions.h"

#include <cstdio>

// `tolvex --find`, without a window: the address of the first match (or of
// every match, with `all`) written to `out`, one a line, as the log writes
// addresses. Returns the exit code: 0 when found, 1 when not (nothing
// written), 1 when the file cannot be opened or read or `out` cannot be
// written (one line on `err`, after the addresses already written), 2 when
// the text is one Find refuses or the start lies past the end (one line on
// `err`). SIGPIPE is the caller's to ignore, so that a closed pipe shows here
// as EPIPE and ends the search quietly.
int RunFind(const FindOptions& options, std::FILE* out, std::FILE* err);

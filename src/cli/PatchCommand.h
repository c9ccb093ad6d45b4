#pragma once

#include "cli/PatchOptions.h"

#include <cstdio>

// `tolvex --patch`, without a window: the bytes written at the address, in
// place, recorded in the file's history first, and one line on `out` saying
// what was written ("00000010  41 42  ->  58 59"). Returns the exit code: 0
// when written; 1 when the file cannot be opened or written, the run is
// read-only, the history cannot be written, or the bytes there are not the
// ones --expect names (those found go to `err`); 2 when the address is none
// of the file's or the bytes do not lie wholly inside it. Nothing is written
// unless it returns 0.
int RunPatch(const PatchOptions& options, std::FILE* out, std::FILE* err);

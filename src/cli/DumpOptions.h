#pragma once

#include <QString>

// What `tolvex --dump` is asked for, as the command line gives it. The
// numbers stay as typed digits (the "0x" taken off): how many digits they may
// have depends on the file's size, known only once the file is open.
struct DumpOptions {
    QString file;   // absolute
    QString from;   // first byte dumped; empty: from 0
    QString length; // bytes dumped; empty: to the end (or to `to`)
    QString to;     // last byte dumped, inclusive; empty: to the end (or `length`)
    bool words = false;   // the 16-bit format instead of the 8-bit one
    bool squeeze = false; // runs of identical lines as one "*"
};

#pragma once

#include <QString>

// What `tolvex --put-back` is asked for, as the command line gives it.
struct PutBackOptions {
    QString file;   // absolute
    int count = 1;  // the newest writes put back
    bool readOnly = false;   // --read-only: the run writes nothing
    bool keepHistory = true; // not with --no-history
};

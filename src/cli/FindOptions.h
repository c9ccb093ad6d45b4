#pragma once

#include <QString>

// What `tolvex --find` is asked for, as the command line gives it. The text
// and the start stay as typed: the text is read by Find's own rules, and how
// many digits the start may have depends on the file's size, known only once
// the file is open.
struct FindOptions {
    QString file;             // absolute
    QString text;             // as typed: characters, or hexadecimal pairs with --hex
    bool hexadecimal = false; // --hex
    bool ignoreCase = false;  // --ignore-case: A-Z and a-z only
    QString from;             // where the search starts, "0x" taken off; empty: from 0
    bool all = false;         // every match, not only the first
};

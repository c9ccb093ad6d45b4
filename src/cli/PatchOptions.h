#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// What `tolvex --patch` is asked for, as the command line gives it: the
// bytes already read from their hexadecimal pairs, the address as typed
// digits ("0x" taken off), since how many it may have depends on the file's
// size, known only once the file is open.
struct PatchOptions {
    QString file;    // absolute
    QString address; // where the bytes go
    QByteArray bytes; // 1 to WriteRecord::MaxBytes: one patch is one write of the history
    std::optional<QByteArray> expect; // --expect: the bytes that must stand there, as many
    bool readOnly = false;   // --read-only: the run writes nothing
    bool keepHistory = true; // not with --no-history
};

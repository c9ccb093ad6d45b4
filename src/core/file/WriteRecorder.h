// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// One write to the open file, as it is recorded before it is made.
struct WriteRecord {
    // No record holds more bytes: a longer write is recorded in several.
    static constexpr int MaxBytes = 1024;

    std::int64_t address = 0; // where the bytes are written
    QByteArray before;        // the bytes the write replaces
    QByteArray after;         // the bytes it writes, as many
    QString command;          // what writes: one word, e.g. "Edit", "Put-back"
};

// Where the open file's writes are recorded, synced, before they are made,
// so that each can be put back after a restart or a crash.
class WriteRecorder {
public:
    virtual ~WriteRecorder() = default;
    // Records the write and syncs it before returning; throws
    // rtl::IoError, saying why, when it cannot (then the write is not
    // made unless the user says so).
    virtual void record(const WriteRecord& write) = 0;
    // Records the writes, in their order, all synced before returning: a
    // recorder that can append them together syncs once. Throws as record().
    virtual void recordAll(const std::vector<WriteRecord>& writes)
    {
        for (const WriteRecord& write : writes) record(write);
    }
};

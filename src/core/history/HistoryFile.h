// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/file/WriteRecorder.h"
#include "core/history/HistoryEntry.h"
#include "core/history/HistoryStore.h"
#include "rtl/UntypedFile.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// The history of one file: every write to it, kept so that it can be put
// back after a restart or a crash. One file of plain text per edited file,
// one entry a line, made only by its first write, in the private store
// (HistoryStore). It is found by the file's stable identity, whatever name
// reaches the file (a rename, a move, a remount); the names the file had are
// kept for showing. The history is bounded: the oldest entries go first.
// Every append and every compaction holds the history's lock, so that
// writers in several processes lose no entry.
class HistoryFile : public WriteRecorder {
public:
    static constexpr int MaxEntries = 10000;
    // The most a history is ever read: its bound of entries (with the slack
    // of compaction) at the longest line. What a larger one holds past it is
    // damaged, never loaded.
    static constexpr qint64 MaxBytes = qint64(MaxEntries + 1000) * (MaxHistoryLineBytes + 1);

    // The history of the file `fileName` whose stable identity is
    // `stableIdentity` (rtl::StableIdentityOf). `legacy`, its device and
    // inode, finds a history that an earlier version kept under its name.
    HistoryFile(QString fileName, QByteArray stableIdentity, std::optional<rtl::FileIdentity> legacy = std::nullopt);
    // The history of an open file; throws rtl::IoError when the file
    // cannot be identified.
    static HistoryFile Of(const QString& fileName, const rtl::FileReader& file);
    HistoryFile(HistoryFile&&) = default;

    // Where the history is kept.
    QString path() const;
    // Records the write, now, with append().
    void record(const WriteRecord& write) override;
    // Records the writes, now, with appendAll(): one sync for them all.
    void recordAll(const std::vector<WriteRecord>& writes) override;
    // Appends the entry and syncs it to the disk before returning. Throws
    // rtl::IoError when it cannot (no room, no permission, a store that
    // cannot be trusted); then the file must not be written.
    void append(const HistoryEntry& entry);
    // Appends the entries, in their order, as append() does one, with one
    // sync for every BatchEntries of them, so that many writes cost few
    // syncs. Throws as append(); then none of the writes may be made, though
    // the entries of a batch synced before it stay (as writes never made).
    void appendAll(const std::vector<HistoryEntry>& entries);
    // The most entries appended under one sync: no more than compaction
    // leaves room for, so that the history never holds more than MaxEntries.
    static constexpr int BatchEntries = 1000;
    // The entries that can be read, oldest first; none when there is no
    // history. Throws rtl::IoError when the store cannot be trusted.
    std::vector<HistoryEntry> entries() const;

private:
    // Appends `count` entries from `entries`, at most BatchEntries, with one sync.
    void appendBatch(const HistoryEntry* entries, std::size_t count);
    // The history under its name, opened, locked, checked to still be under
    // its name, and read; made when missing.
    struct Opened;
    Opened openForAppend(const HistoryStore& store);
    // Moves a history of an earlier version, kept under the file's name,
    // to the identity's name.
    void adoptLegacy(const HistoryStore& store);
    // Keeps the newest entries only, with every other line, by writing the
    // history anew and renaming it over the old one; the new one, locked.
    void compact(const HistoryStore& store, Opened& opened);

    QString fileName_;
    QByteArray stableIdentity_;
    std::optional<rtl::FileIdentity> legacy_;
    QString name_;       // the history's name in the store's folder
    QString legacyName_; // the name an earlier version gave it
    // What the last append left on the disk, so that the next one need not
    // open and read the history again: read anew when the file under the
    // history's name is not as it was left.
    std::optional<HistoryStore> store_;
    rtl::Descriptor kept_;
    struct Tail {
        std::int64_t size = 0;
        int entries = 0;
    };
    std::optional<Tail> tail_;
};

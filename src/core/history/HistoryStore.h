// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "rtl/Descriptor.h"

#include <QByteArray>
#include <QString>

// The folder of the histories: $XDG_STATE_HOME/tolvex/history, else
// ~/.local/state/tolvex/history.
QString HistoryFolder();

// What the store is opened for: the texts of its refusals say which.
enum class HistoryAccess { Read, Write };

// The private store of the histories, which trusts nothing it did not make.
// Its folders tolvex/ and tolvex/history/ must be real folders (never a
// symbolic link) owned by the effective user; one of the user's own with
// group or other bits is tightened to 0700. Each history is opened relative
// to the folder's descriptor, never through a link, never blocking, and
// checked once open: a regular file of the effective user's, with no group
// or other bits and one name. Whatever is refused throws rtl::IoError
// naming the folder or the file and why; nothing refused is followed,
// truncated, read or written.
class HistoryStore {
public:
    // The store, its folders made (0700, synced into their parents) when
    // missing and `access` is Write; for reading, a missing folder is an
    // empty store.
    explicit HistoryStore(HistoryAccess access);

    // Whether the folder exists: an empty store has no histories.
    bool exists() const { return bool(folder_); }
    int folder() const { return folder_.get(); }

    // The history `name` of the folder, checked; none when it does not
    // exist. For writing it is opened to append.
    rtl::Descriptor open(const QString& name) const;
    // Makes the history `name`, which must not exist yet, and syncs the
    // folder; none when it exists already (another program made it first).
    rtl::Descriptor create(const QString& name) const;
    // A new file in the folder under a name nobody can have taken, for a
    // history written anew; its name in `name`.
    rtl::Descriptor createUnique(const QString& prefix, QString& name) const;
    // Renames `from` over `to`, then syncs the folder.
    void replace(const QString& from, const QString& to) const;
    // Renames `from` to `to` only where `to` does not exist, then syncs the
    // folder; false when it does.
    bool renameNew(const QString& from, const QString& to) const;
    // Throws the refusal of `name` for `why`, to end a sentence.
    [[noreturn]] void refuse(const QString& name, const QString& why) const;
    [[noreturn]] void refuseError(const QString& name, int error) const;
    void syncFolder() const;

private:
    // Refuses the history unless it is one the store made.
    void check(int fd, const QString& name) const;

    HistoryAccess access_;
    rtl::Descriptor folder_;
};

// Holds the history's lock (flock) from construction to destruction: one
// writer at a time, across processes. Waits a few seconds for another
// writer, then refuses.
class HistoryLock {
public:
    HistoryLock(const HistoryStore& store, int fd, const QString& name);
    ~HistoryLock();
    HistoryLock(const HistoryLock&) = delete;
    HistoryLock& operator=(const HistoryLock&) = delete;

private:
    int fd_;
};

// Whether `fd` is still the file under `name` in the store's folder: a
// history renamed over (compacted) or removed since it was opened is not.
bool IsUnderName(const HistoryStore& store, int fd, const QString& name);

// Reads the history from its start, at most `limit` bytes; `tooLarge` says
// whether it holds more, which is never loaded.
QByteArray ReadHistoryBytes(const HistoryStore& store, int fd, const QString& name, qint64 limit, bool& tooLarge);
// Writes all of `bytes` at the history's end and syncs them, through the
// calls that tests can make fail.
void AppendHistoryBytes(const HistoryStore& store, int fd, const QString& name, const QByteArray& bytes);

#pragma once

#include "rtl/UntypedFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// One write to a file, as its history keeps it.
struct HistoryEntry {
    QDateTime time;            // when, in UTC, to the millisecond
    std::int64_t address = 0;  // where the bytes were written
    QByteArray before;         // the bytes the write replaced
    QByteArray after;          // the bytes it wrote, as many
    QString command;           // what wrote: one word, e.g. "Edit", "Patch-strings-Undo", "Put-back"
    bool operator==(const HistoryEntry&) const = default;
};

// The line of a history file that holds the entry, without its line feed:
// "2026-12-16T14:30:05.123Z 00000000000003F0 4142 5858 Edit".
QByteArray FormatHistoryEntry(const HistoryEntry& entry);
// The entry a line holds, or nothing when it is not one.
std::optional<HistoryEntry> ParseHistoryEntry(const QByteArray& line);
// When the entry was written, as the user reads it: local time, to the second.
QString EntryTimeText(const HistoryEntry& entry);

// What a history file holds, as far as it can be read. Lines that are not
// entries (a comment, garbage) are skipped; a last line with no line feed,
// which a crash may have cut short, is ignored.
struct HistoryContents {
    QString fileName;              // the edited file's whole name, from the header
    std::optional<rtl::FileIdentity> identity; // the edited file's identity, from the header
    std::vector<HistoryEntry> entries; // oldest first
    int skippedLines = 0;
    bool cutLastLine = false;
};
HistoryContents ReadHistoryText(const QByteArray& text);

// The folder of the histories: $XDG_STATE_HOME/tolvex/history, else
// ~/.local/state/tolvex/history.
QString HistoryFolder();

// The history of one file: every write to it, kept so that it can be put
// back after a restart or a crash. One file of plain text per edited file
// (its name and identity), one entry a line, made only by its first write.
// The history is bounded: the oldest entries go first.
class WriteHistory {
public:
    static constexpr int MaxEntries = 10000;

    WriteHistory(QString fileName, rtl::FileIdentity identity);
    ~WriteHistory();
    WriteHistory(const WriteHistory&) = delete;
    WriteHistory& operator=(const WriteHistory&) = delete;

    // Where the history is kept.
    const QString& path() const { return path_; }
    // Appends the entry and syncs it to the disk before returning. Throws
    // rtl::EInOutError when it cannot (no room, no permission); then the
    // file must not be written.
    void append(const HistoryEntry& entry);
    // The entries that can be read, oldest first; none when there is no
    // history, or it is another file's.
    std::vector<HistoryEntry> entries() const;

private:
    // Keeps the newest entries only, with every other line, by writing the
    // history anew and renaming it over the old one.
    void compact(const QByteArray& text, const HistoryContents& contents);
    QByteArray header() const;
    void closeKept();

    QString fileName_;
    rtl::FileIdentity identity_;
    QString path_;
    // What the last append left on the disk, so that the next one need not
    // open and read the history again: read anew when the file under the
    // history's name is not as it was left.
    int keptFd_ = -1;
    struct Tail {
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        int entries = 0;
    };
    std::optional<Tail> tail_;
};

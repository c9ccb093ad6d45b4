// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/file/WriteRecorder.h"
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
    // The file's name when it was written, as the history's "# file" line
    // before it says; not part of the entry's line.
    QString fileName;
    bool operator==(const HistoryEntry&) const = default;
};

// The longest line of an entry: a record's bytes twice, in hexadecimal,
// with the time, the address, the command and the checksum.
constexpr int MaxHistoryLineBytes = 4 * WriteRecord::MaxBytes + 128;

// The line of a history file that holds the entry, without its line feed,
// ending with the CRC-32 of what stands before it:
// "2026-12-16T14:30:05.123Z 00000000000003F0 4142 5858 Edit 1F5A18D9".
QByteArray FormatHistoryEntry(const HistoryEntry& entry);
// The entry a line holds, or nothing when it is not one: damaged (its
// checksum does not match), or out of any file's range. Lines without a
// checksum, as earlier versions wrote them, are read too.
std::optional<HistoryEntry> ParseHistoryEntry(const QByteArray& line);
// When the entry was written, as the user reads it: local time, to the second.
QString EntryTimeText(const HistoryEntry& entry);
// An entry's bytes as the user reads them: "41 42 FF".
QString BytesText(const QByteArray& bytes);

// What a history file holds, as far as it can be read. Lines that are not
// entries (a comment, garbage, a damaged entry) are skipped; a last line
// with no line feed, which a crash may have cut short, is ignored.
struct HistoryContents {
    QString fileName;              // the edited file's name, from the last "# file" line
    QByteArray stableIdentity;     // the edited file's identity, from the header
    std::optional<rtl::FileIdentity> legacyIdentity; // device and inode, in histories of earlier versions
    std::vector<HistoryEntry> entries; // oldest first
    int skippedLines = 0;
    bool cutLastLine = false;
};
HistoryContents ReadHistoryText(const QByteArray& text);

// The header lines of a history.
QByteArray HistoryHeader(const QString& fileName, const QByteArray& stableIdentity);
// The line that gives the edited file's identity.
QByteArray HistoryIdentityLine(const QByteArray& stableIdentity);
// The line that says under which name the entries after it were written.
QByteArray HistoryFileNameLine(const QString& fileName);

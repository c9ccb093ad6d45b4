// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/file/Address.h"
#include "core/file/WriteRecorder.h"
#include "rtl/UntypedFile.h"

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Why the door for writing wrote nothing, in the program's words.
struct WriteRefused {
    enum class Reason {
        OutsideTheFile,  // the bytes do not lie wholly inside the file, which never changes size
        ReadOnly,        // the file is open for reading only
        HistoryDeclined, // the history could not be written, and the answer was not to write without it
    };
    Reason reason;
    QString text; // for a box or a line on standard error; empty when a question already said why
};

// The file being edited: its name, its size, the internal file pointer from
// which dumps read and the dialogs edit, and the file of bytes itself. The
// pointer and the file's position move together through this object, so
// that the next dump reads from where the pointer says.
class OpenFile {
public:
    // Opens `name` for reading and writing (or for reading only) and takes
    // its size from that same descriptor, so the size is the size of the file
    // opened even when the name comes to mean another file meanwhile. The
    // pointer goes to 0. On failure nothing is open and the file's error is
    // thrown.
    void open(const QString& name, rtl::FileAccess access = rtl::FileAccess::ReadWrite);
    // Forgets the name, then closes the file: no file counts as open
    // afterwards even when closing reports an error.
    void close();

    // Whether a file is open: the commands that need one check this first.
    bool isOpen() const { return !name_.isEmpty(); }
    // Throws the file's own "file not open" error when no file is open, so a
    // command fails with it before doing anything else.
    void requireOpen() const;

    const QString& name() const { return name_; }
    std::int64_t size() const { return size_; }
    std::int64_t pointer() const { return pointer_; }
    // Opened for reading only: every command that would write refuses.
    bool isReadOnly() const { return file_.isReadOnly(); }
    // How many hexadecimal digits an address of this file is shown with: 8
    // below 4 GiB, as many as the size needs above, so the columns line up.
    int addressDigits() const { return AddressDigits(size_); }
    // An address of this file as shown: upper-case, addressDigits() digits.
    QString addressText(std::int64_t address) const;

    // Moves the pointer and the file's position together; the pointer stays
    // where it was when the seek fails.
    void movePointer(std::int64_t position);
    // The same for a command that jumps (Go to, Rewind, a click in the map),
    // as opening does: what follows starts from there, not from where the
    // last search left off.
    void jumpTo(std::int64_t position);
    // How many jumps there have been, opening included: a search tells from
    // it whether the pointer jumped since.
    std::uint64_t jumps() const { return jumps_; }
    // Sets the pointer alone, for a place the file's position cannot take
    // (beyond the end); restorePosition() follows before the next read.
    void setPointer(std::int64_t position) { pointer_ = position; }
    // The bytes at the pointer were read or written: the pointer follows the
    // file's position past them.
    void advancePointer(std::int64_t count) { pointer_ += count; }
    // Seeks the file back to the pointer after a command failed midway.
    void restorePosition() noexcept;

    // Makes the recorder of the file just opened, from its name and the
    // file; throws rtl::IoError when it cannot.
    using RecorderMaker = std::function<std::unique_ptr<WriteRecorder>(const QString& name, const rtl::FileReader& file)>;
    // Asked when a write cannot be recorded, with why: true writes it all the same.
    using UnrecordedWriteQuestion = std::function<bool(const QString& why)>;
    // Where the writes of every file opened from now on are recorded, and
    // who is asked when they cannot be. Without it a write is refused, unless
    // writes are not to be recorded at all.
    void setRecording(RecorderMaker make, UnrecordedWriteQuestion ask);
    // Whether writes are recorded (not with --no-history).
    void setKeepHistory(bool keep) { keepHistory_ = keep; }
    bool keepsHistory() const { return keepHistory_; }

    // Whether this file refuses every write (open for reading only), for a
    // command that must say so before it asks for anything else; nothing
    // when it may be written.
    std::optional<WriteRefused> refusesWrites() const;
    // Whether a write of `count` bytes at `address` would be refused before
    // anything is read or recorded: outside the file, or read-only.
    std::optional<WriteRefused> refusesWrite(std::int64_t address, std::int32_t count) const;

    // Writes `count` bytes at `address`, the one way the file is written:
    // first the bytes they replace are recorded, synced, so that the write
    // can be put back even after a crash; a write longer than a record holds
    // is recorded in several. When it cannot be recorded, asks (once per
    // opened file) whether to write without it. Returns why nothing was
    // written (refusesWrite's reasons, or the answer no), nothing when
    // written; a failure of the file itself is thrown. The file's position
    // ends after the bytes, the pointer stays.
    std::optional<WriteRefused> writeAt(std::int64_t address, const void* bytes, std::int32_t count,
                                        const QString& command);

    // One write of those a command records ahead: `bytes` at `address`.
    struct PlannedWrite {
        std::int64_t address = 0;
        QByteArray bytes;
    };
    // For a command that makes many writes: records them in the history
    // together, synced once, before any is made, as writeAt() records one;
    // writeAt() then makes each, in the same order, and records it no more.
    // A writeAt() of anything else drops those left (recorded but never
    // made, as after a crash: the history tells them apart). Returns why
    // nothing was recorded (refusesWrite's reasons for any of them, or the
    // answer no), nothing when recorded or when no history is kept; a
    // failure to read the bytes they replace is thrown.
    std::optional<WriteRefused> recordAhead(const std::vector<PlannedWrite>& writes, const QString& command);

    // Told of every write, after it is made: what shows the file's bytes elsewhere (the map).
    using WriteListener = std::function<void(std::int64_t address, std::int32_t count)>;
    void setWriteListener(WriteListener listener) { writeListener_ = std::move(listener); }

    // The file of bytes, for reading at its position: it is written through
    // writeAt() alone.
    rtl::FileReader& bytes() { return file_; }
    const rtl::FileReader& bytes() const { return file_; }

private:
    QString name_;
    std::int64_t size_ = 0;
    std::int64_t pointer_ = 0;
    std::uint64_t jumps_ = 0;
    rtl::UntypedFile file_;
    // Records the write before it is made; false when it could not be and
    // the user said not to write without it.
    bool record(std::int64_t address, const void* bytes, std::int32_t count, const QString& command);
    // Throws unless writes have somewhere to be recorded.
    void requireRecording() const;
    // The records of a write, in pieces a record holds, with the bytes it replaces.
    void addRecords(std::int64_t address, const char* bytes, std::int32_t count, const QString& command,
                    std::vector<WriteRecord>& records);
    // Records them, synced; false when they could not be and the user said not to write without them.
    bool keep(const std::vector<WriteRecord>& records);
    // Whether the write is the next of those recorded ahead, which it takes.
    bool takeRecordedAhead(std::int64_t address, const void* bytes, std::int32_t count);

    bool keepHistory_ = true;
    RecorderMaker makeRecorder_;
    UnrecordedWriteQuestion askUnrecorded_;
    std::unique_ptr<WriteRecorder> recorder_; // made at the first write of the opened file
    bool writeUnrecorded_ = false;            // the user said so, for this opened file
    std::deque<PlannedWrite> recordedAhead_;  // recorded, still to be made, in order
    WriteListener writeListener_;
};

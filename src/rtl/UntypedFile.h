// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <sys/types.h>

struct stat;
#include <vector>

namespace rtl {

// The system calls through which every UntypedFile reads, writes, syncs and
// looks for the holes of a sparse file. Each behaves as its POSIX namesake,
// errno included. Tests install their own to make a call fail part-way or
// answer what a faulty file system would; the program never replaces them.
class FileSystemCalls {
public:
    virtual ~FileSystemCalls() = default;
    virtual ssize_t pread(int fd, void* buffer, std::size_t count, off_t offset);
    virtual ssize_t pwrite(int fd, const void* buffer, std::size_t count, off_t offset);
    virtual int fdatasync(int fd);
    virtual int close(int fd);
    virtual off_t lseek(int fd, off_t offset, int whence);
};

// Installs the calls that every UntypedFile makes from now on; nullptr puts
// the system's own back. Returns the calls that were installed.
FileSystemCalls* InstallFileSystemCalls(FileSystemCalls* calls);
// The calls installed now.
FileSystemCalls& CurrentFileSystemCalls();

// The same for the write histories, apart, so that a test can make the
// history fail and not the file, or the file and not its history.
FileSystemCalls* InstallHistoryFileSystemCalls(FileSystemCalls* calls);
FileSystemCalls& CurrentHistoryFileSystemCalls();

// What makes a file the same file under its name: its device and inode, or
// for a block device its own device number (and no inode).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file that `st` describes.
FileIdentity FileIdentityOf(const struct stat& st);

// How a file is opened: for reading and writing, or for reading only, when
// the kernel itself then refuses every write.
enum class FileAccess { ReadWrite, ReadOnly };

// A file of bytes addressed by 64-bit positions, over POSIX calls, as far
// as reading goes: what an open file hands to those who only read it. Every
// failure throws IoError with a French text.
//
// The file is the one that was opened, not whatever its name comes to mean:
// before each read from the disk and before each write, the name must still
// lead to the same file (device and inode; for a block device, the device
// number). A file deleted, renamed or replaced by another program (saving by
// rename) is refused, rather than read or written as an orphan nobody will
// see again.
//
// Sequential reads of a few bytes are served from a small read-ahead buffer
// so that they cost no system call each; any seek, write or
// discardReadAhead() drops it, so a read after a seek is fresh. A read that
// fails leaves the position where it was.
class FileReader {
public:
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    bool isReadOnly() const { return readOnly_; }
    bool isBlockDevice() const { return blockDevice_; }
    const QString& name() const { return name_; }
    FileIdentity identity() const { return identity_; }

    void seek(std::int64_t position);
    std::int64_t position() const;
    std::int64_t size() const;

    // Reads exactly count bytes; fewer is an error.
    void read(void* buffer, std::int32_t count);
    // Reads 1 to count bytes, for a long sequential read that takes what
    // comes: what the read-ahead holds at the position, else one read from
    // the disk straight into `buffer`. At the end of the file, and on every
    // other failure, it fails as read does.
    std::int32_t readSome(void* buffer, std::int32_t count);

    void discardReadAhead();

    // Reads exactly count bytes at `position`, past the read-ahead, leaving
    // the position and the read-ahead as they are: for long scans that must
    // not disturb where the next dump reads. Fails as read does.
    void readAt(std::int64_t position, void* buffer, std::int32_t count);
    // One read from the disk at `position`, past the read-ahead, of 1 to
    // `count` bytes: what comes, so that a read cut short by a failure
    // still gives the bytes before it. Fails as read does, at the end too.
    std::int32_t readSomeAt(std::int64_t position, void* buffer, std::int32_t count);

    // Where the file holds data from `at` on, as the file system knows it
    // (SEEK_DATA, SEEK_HOLE): the first byte of data at or after `at` and
    // before the size, or -1 when only a hole of zero bytes follows; and the
    // end of the data that holds `at`, after `at` and at most the size, for
    // an `at` before the size. Where the file system cannot tell, or answers
    // against itself, all is data: neither sends a caller back nor keeps it
    // where it stands.
    std::int64_t dataFrom(std::int64_t at) const;
    std::int64_t dataEnd(std::int64_t at) const;

    // What identifies the file, or the medium under a block device, for as
    // long as it exists, whatever name reaches it (StableIdentityOf); empty
    // when it cannot be had.
    QByteArray stableIdentity() const;

protected:
    FileReader() = default;
    ~FileReader() = default;

    void requireOpen() const;
    [[noreturn]] void fail(int error) const;
    // Throws unless the name still leads to the file that was opened.
    void requireSameFile(const QString& refused) const;
    // One read from the disk at `at`, of 1 to `size` bytes; reading nothing,
    // at the end of the file, is an error.
    std::size_t readFromDisk(unsigned char* buffer, std::size_t size, std::int64_t at) const;

    int fd_ = -1;
    QString name_;
    QByteArray nativeName_;
    FileIdentity identity_;
    bool blockDevice_ = false;
    bool readOnly_ = false;
    std::int64_t position_ = 0;
    std::vector<unsigned char> ahead_;
    std::int64_t aheadStart_ = 0;
    std::size_t aheadLength_ = 0;
};

// The file of bytes itself: opened, written and closed. It opens only an
// existing regular file or block device (a whole disk, a partition, a loop
// device) and never creates, extends or truncates it.
//
// A block device opened for writing is opened exclusively (O_EXCL): one that
// is mounted, holds a mounted partition or is held by another program is
// refused as in use. Its size is the device's (BLKGETSIZE64). Each write is
// followed by fdatasync, and a failed sync is a failed write.
class UntypedFile : public FileReader {
public:
    UntypedFile() = default;
    ~UntypedFile();

    // Refuses a missing file, a folder, a FIFO, a character device or a
    // socket; for writing, also a file without any write permission bit
    // (read-only for everyone, root too) and a block device in use.
    void open(const QString& path, FileAccess access = FileAccess::ReadWrite);
    void close();

    // Writes count bytes inside the file and syncs them to the disk. A write
    // that would make the file longer is refused. A write that fails after
    // some of its bytes went out says how many did; the position then stands
    // after them.
    void write(const void* buffer, std::int32_t count);

    // Throws as write would before writing anything: the file open
    // read-only, or no longer the file that was opened.
    void requireWritable() const;
};

} // namespace rtl

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "rtl/Errors.h"
#include "rtl/UntypedFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <unistd.h>

// The file layer's system calls, failing on request. Installed for its
// lifetime; each fault is armed once and hits the next call of its kind.
// They stand for the opened files' calls, or for the write histories' alone
// (InstallHistoryFileSystemCalls), so that a history can fail while its file
// is written, and the other way round.
class InjectedFaults : public rtl::FileSystemCalls {
public:
    enum class Seam { Files, Histories };
    explicit InjectedFaults(Seam seam = Seam::Files) : seam_(seam), previous_(install(seam, this)) {}
    ~InjectedFaults() override { install(seam_, previous_); }
    InjectedFaults(const InjectedFaults&) = delete;
    InjectedFaults& operator=(const InjectedFaults&) = delete;

    // Writing fails with `error` once `bytes` more bytes have gone out.
    void failWriteAfter(int bytes, int error = EIO)
    {
        writeBudget_ = bytes;
        writeError_ = error;
    }
    // Every write fails with `error` until disarm(), as on a full disk that
    // stays full.
    void failWrites(int error = ENOSPC) { lastingWriteError_ = error; }
    // The next sync fails with `error`; what was written stays written.
    void failSync(int error = EIO) { syncError_ = error; }
    // The next read from the disk fails with `error`.
    void failRead(int error = EIO) { readError_ = error; }
    // The next close reports `error`; the descriptor is released all the
    // same, as the system does.
    void failClose(int error = EIO) { closeError_ = error; }
    // Every read from the disk returns at most `bytes` bytes, as reads from
    // a pipe or a network file system may; 0 lifts the limit.
    void shortenReads(std::size_t bytes) { readLimit_ = bytes; }
    // Every lseek for `whence` (SEEK_DATA or SEEK_HOLE) fails with `error`,
    // or answers `position` whatever it was asked, until disarm(): a file
    // system that cannot tell, or one that contradicts itself.
    void failSeeks(int whence, int error) { seekFault(whence) = {error, -1}; }
    void answerSeeks(int whence, off_t position) { seekFault(whence) = {0, position}; }
    // The lseeks after the next `calls` throw, so that a search that would
    // never end fails instead.
    void limitSeeks(int calls) { seekLimit_ = seeks + calls; }

    void disarm()
    {
        writeBudget_ = -1;
        lastingWriteError_ = 0;
        syncError_ = 0;
        readError_ = 0;
        closeError_ = 0;
        readLimit_ = 0;
        dataSeek_ = {};
        holeSeek_ = {};
        seekLimit_ = -1;
    }
    bool armed() const
    {
        return writeBudget_ >= 0 || lastingWriteError_ != 0 || syncError_ != 0 || readError_ != 0 || closeError_ != 0
               || dataSeek_.armed() || holeSeek_.armed();
    }

    // Calls seen, faulty or not.
    int reads = 0;
    int writes = 0;
    int syncs = 0;
    int closes = 0;
    int seeks = 0;

    ssize_t pread(int fd, void* buffer, std::size_t count, off_t offset) override
    {
        ++reads;
        if (readError_ != 0) {
            errno = std::exchange(readError_, 0);
            return -1;
        }
        return FileSystemCalls::pread(fd, buffer, readLimit_ > 0 ? std::min(count, readLimit_) : count, offset);
    }

    ssize_t pwrite(int fd, const void* buffer, std::size_t count, off_t offset) override
    {
        ++writes;
        if (lastingWriteError_ != 0) {
            errno = lastingWriteError_;
            return -1;
        }
        if (writeBudget_ < 0) return FileSystemCalls::pwrite(fd, buffer, count, offset);
        if (writeBudget_ == 0) {
            writeBudget_ = -1;
            errno = writeError_;
            return -1;
        }
        const std::size_t n = std::min(count, static_cast<std::size_t>(writeBudget_));
        const ssize_t put = FileSystemCalls::pwrite(fd, buffer, n, offset);
        if (put > 0) writeBudget_ -= static_cast<int>(put);
        return put;
    }

    int fdatasync(int fd) override
    {
        ++syncs;
        if (syncError_ != 0) {
            errno = std::exchange(syncError_, 0);
            return -1;
        }
        return FileSystemCalls::fdatasync(fd);
    }

    int close(int fd) override
    {
        ++closes;
        const int result = FileSystemCalls::close(fd);
        if (closeError_ != 0) {
            errno = std::exchange(closeError_, 0);
            return -1;
        }
        return result;
    }

    off_t lseek(int fd, off_t offset, int whence) override
    {
        if (seekLimit_ >= 0 && seeks >= seekLimit_) throw rtl::IoError(QStringLiteral("Too many lseek calls."));
        ++seeks;
        const SeekFault fault = whence == SEEK_DATA ? dataSeek_ : whence == SEEK_HOLE ? holeSeek_ : SeekFault{};
        if (fault.error != 0) {
            errno = fault.error;
            return -1;
        }
        return fault.position >= 0 ? fault.position : FileSystemCalls::lseek(fd, offset, whence);
    }

private:
    struct SeekFault {
        int error = 0;
        off_t position = -1; // the answer, when 0 or more
        bool armed() const { return error != 0 || position >= 0; }
    };

    SeekFault& seekFault(int whence) { return whence == SEEK_DATA ? dataSeek_ : holeSeek_; }

    static rtl::FileSystemCalls* install(Seam seam, rtl::FileSystemCalls* calls)
    {
        return seam == Seam::Files ? rtl::InstallFileSystemCalls(calls) : rtl::InstallHistoryFileSystemCalls(calls);
    }

    Seam seam_;
    rtl::FileSystemCalls* previous_;
    int writeBudget_ = -1;
    int writeError_ = EIO;
    int lastingWriteError_ = 0;
    int syncError_ = 0;
    int readError_ = 0;
    int closeError_ = 0;
    std::size_t readLimit_ = 0;
    SeekFault dataSeek_;
    SeekFault holeSeek_;
    int seekLimit_ = -1;
};

// The faults of the write histories alone.
class InjectedHistoryFaults : public InjectedFaults {
public:
    InjectedHistoryFaults() : InjectedFaults(Seam::Histories) {}
};

// The data file's calls, with a write that kills the process before any
// byte goes out: a crash, or a power cut, between the history's sync and
// the file's write. For a child process only.
class KillOnDataWrite : public rtl::FileSystemCalls {
public:
    KillOnDataWrite() : previous_(rtl::InstallFileSystemCalls(this)) {}
    ~KillOnDataWrite() override { rtl::InstallFileSystemCalls(previous_); }
    KillOnDataWrite(const KillOnDataWrite&) = delete;
    KillOnDataWrite& operator=(const KillOnDataWrite&) = delete;

    ssize_t pwrite(int, const void*, std::size_t, off_t) override
    {
        ::raise(SIGKILL);
        errno = EIO; // never reached: SIGKILL cannot be caught
        return -1;
    }

private:
    rtl::FileSystemCalls* previous_;
};

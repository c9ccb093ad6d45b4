// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "rtl/UntypedFile.h"

#include "rtl/Errors.h"
#include "rtl/StableIdentity.h"
#include "rtl/TextConv.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace rtl {

namespace {

// The read-ahead starts small, so that one dump line of a big file reads
// little, and doubles while the reads go on in sequence.
constexpr std::size_t MinReadAhead = 4 * 1024;
// The cap on the doubling: with full reads, a sequential run loads 4, 8, 16, 32 and then 64 KiB at
// each refill.
constexpr std::size_t MaxReadAhead = 64 * 1024;

// The way to look at a file that cannot be opened for writing.
const QString ReadOnlyHint = QStringLiteral(" Pour le consulter sans le modifier : tolvex --read-only.");

QString errorText(int error, const QString& name)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Fichier introuvable : %1.").arg(QuotedName(name));
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("Accès refusé : %1.").arg(QuotedName(name));
    case ETXTBSY:
    case EBUSY:
        return QStringLiteral("Fichier utilisé par un autre processus : %1.").arg(QuotedName(name));
    case ENAMETOOLONG:
        return QStringLiteral("Nom de fichier trop long : %1.").arg(QuotedName(name));
    case EISDIR:
        return QStringLiteral("%1 est un dossier, pas un fichier.").arg(QuotedName(name));
    case ENOSPC:
        return QStringLiteral("Disque plein : %1.").arg(QuotedName(name));
    case EIO:
        return QStringLiteral("Erreur d'entrée/sortie sur %1.").arg(QuotedName(name));
    case EBADF:
        return QStringLiteral("Fichier non ouvert.");
    default:
        return QStringLiteral("Erreur d'entrée/sortie %1 sur %2.").arg(error).arg(QuotedName(name));
    }
}

// Why a write or a sync failed, to end a sentence.
QString writeReason(int error)
{
    // These are fragments in lower case without a full stop, since blockWrite puts them after a
    // colon and closes the sentence itself: "Échec de l'écriture dans X : disque plein. Rien n'a
    // été écrit."
    switch (error) {
    case ENOSPC: return QStringLiteral("disque plein");
    case EDQUOT: return QStringLiteral("quota d'espace disque dépassé");
    case EFBIG: return QStringLiteral("fichier trop grand pour le système");
    case EROFS: return QStringLiteral("système de fichiers en lecture seule");
    case EACCES:
    case EPERM: return QStringLiteral("accès refusé");
    case EIO: return QStringLiteral("erreur d'entrée/sortie");
    default: return QStringLiteral("erreur d'entrée/sortie %1").arg(error);
    }
}

FileSystemCalls systemCalls;
// Neither pointer is null at any time, because both install functions turn null into &systemCalls;
// the code below therefore calls through them unchecked. The object is not owned: whoever installs
// one must keep it alive until another takes its place.
FileSystemCalls* installedCalls = &systemCalls;
FileSystemCalls* installedHistoryCalls = &systemCalls;

} // namespace

ssize_t FileSystemCalls::pread(int fd, void* buffer, std::size_t count, off_t offset)
{
    return ::pread(fd, buffer, count, offset);
}

ssize_t FileSystemCalls::pwrite(int fd, const void* buffer, std::size_t count, off_t offset)
{
    return ::pwrite(fd, buffer, count, offset);
}

int FileSystemCalls::fdatasync(int fd)
{
    return ::fdatasync(fd);
}

int FileSystemCalls::close(int fd)
{
    return ::close(fd);
}

off_t FileSystemCalls::lseek(int fd, off_t offset, int whence)
{
    return ::lseek(fd, offset, whence);
}

FileSystemCalls* InstallFileSystemCalls(FileSystemCalls* calls)
{
    // The former pointer is handed back so that a caller can restore it afterwards, whether it was
    // the system's calls or another replacement.
    return std::exchange(installedCalls, calls ? calls : &systemCalls);
}

FileSystemCalls& CurrentFileSystemCalls()
{
    return *installedCalls;
}

FileSystemCalls* InstallHistoryFileSystemCalls(FileSystemCalls* calls)
{
    return std::exchange(installedHistoryCalls, calls ? calls : &systemCalls);
}

FileSystemCalls& CurrentHistoryFileSystemCalls()
{
    return *installedHistoryCalls;
}

FileIdentity FileIdentityOf(const struct stat& st)
{
    // For a block device, st_dev and st_ino describe the node that names it, so two nodes for one
    // disk would differ; st_rdev is the number of the disk itself.
    if (S_ISBLK(st.st_mode)) return {std::uint64_t(st.st_rdev), 0};
    return {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
}

UntypedFile::~UntypedFile()
{
    // A destructor must not throw, so the result of this close is dropped. A caller who needs to
    // hear of a failed close has to call close() first.
    if (fd_ >= 0) ::close(fd_);
}

void FileReader::fail(int error) const
{
    throw IoError(errorText(error, name_));
}

void FileReader::requireOpen() const
{
    if (fd_ < 0) throw IoError(QStringLiteral("Fichier non ouvert."));
}

void FileReader::requireSameFile(const QString& refused) const
{
    struct stat st {};
    if (::stat(nativeName_.constData(), &st) == 0) {
        if (S_ISBLK(st.st_mode) == blockDevice_ && FileIdentityOf(st) == identity_) return;
    }
    throw IoError(QStringLiteral("%1 : %2 a été supprimé, renommé ou remplacé par un autre programme "
                                     "depuis son ouverture. Ouvrez-le de nouveau.")
                          .arg(refused, QuotedName(name_)));
}

void UntypedFile::open(const QString& path, FileAccess access)
{
    if (fd_ >= 0) close();
    name_ = path;
    const QByteArray native = path.toLocal8Bit();
    nativeName_ = native;
    if (native.isEmpty()) fail(ENOENT);
    const bool forWriting = access == FileAccess::ReadWrite;

    // Look before opening, so that a FIFO or a character device is never opened at all.
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) fail(errno);
    if (S_ISDIR(st.st_mode)) fail(EISDIR);
    const bool device = S_ISBLK(st.st_mode);
    if (!S_ISREG(st.st_mode) && !device)
        throw IoError(QStringLiteral("%1 n'est pas un fichier ordinaire.").arg(QuotedName(path)));
    if (forWriting && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throw IoError(QStringLiteral("Accès refusé : %1 est en lecture seule.").arg(QuotedName(path)) + ReadOnlyHint);

    // O_NONBLOCK keeps a file swapped for a FIFO in the meantime from hanging
    // us. A device opened for writing is opened exclusively: the kernel then
    // refuses one that is mounted or held by another program.
    int flags = (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (device && forWriting) flags |= O_EXCL;
    const int fd = ::open(native.constData(), flags);
    if (fd < 0) {
        const int error = errno;
        if (device && error == EBUSY)
            throw IoError(QStringLiteral("Périphérique utilisé : %1 est monté ou ouvert par un autre programme.")
                                  .arg(QuotedName(path)) + (forWriting ? ReadOnlyHint : QString()));
        if (forWriting && (error == EACCES || error == EPERM || error == EROFS) && ::access(native.constData(), R_OK) == 0)
            throw IoError(errorText(error, path) + ReadOnlyHint);
        fail(error);
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || (device ? !S_ISBLK(opened.st_mode) || opened.st_rdev != st.st_rdev
                                             : !S_ISREG(opened.st_mode))) {
        ::close(fd);
        throw IoError(QStringLiteral("%1 n'est pas un fichier ordinaire.").arg(QuotedName(path)));
    }
    // A device the kernel holds read-only (a write-protected card, a loop
    // device attached read-only) opens for writing all the same, and refuses
    // each write: it is as read-only as a file without a write permission bit.
    int kernelReadOnly = 0;
    if (device && forWriting && ::ioctl(fd, BLKROGET, &kernelReadOnly) == 0 && kernelReadOnly != 0) {
        ::close(fd);
        throw IoError(QStringLiteral("Accès refusé : %1 est en lecture seule.").arg(QuotedName(path)) + ReadOnlyHint);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    identity_ = FileIdentityOf(opened);
    blockDevice_ = device;
    readOnly_ = !forWriting;
    position_ = 0;
    discardReadAhead();
}

void UntypedFile::close()
{
    requireOpen();
    const int fd = fd_;
    // Cleared before the close is tried: Linux gives the descriptor up even when close reports an
    // error, and closing the number again could hit a file opened since.
    fd_ = -1;
    discardReadAhead();
    if (installedCalls->close(fd) != 0) fail(errno);
}

void FileReader::seek(std::int64_t position)
{
    requireOpen();
    if (position < 0) throw IoError(QStringLiteral("Position incorrecte dans %1.").arg(QuotedName(name_)));
    position_ = position;
    discardReadAhead();
}

std::int64_t FileReader::position() const
{
    requireOpen();
    return position_;
}

std::int64_t FileReader::size() const
{
    requireOpen();
    // Linux reports st_size as 0 for a block device, so its size has to be asked of the driver.
    if (blockDevice_) {
        std::uint64_t bytes = 0;
        if (::ioctl(fd_, BLKGETSIZE64, &bytes) != 0) fail(errno);
        return static_cast<std::int64_t>(bytes);
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) fail(errno);
    return static_cast<std::int64_t>(st.st_size);
}

std::int64_t FileReader::dataFrom(std::int64_t at) const
{
    requireOpen();
    // Some file systems answer against themselves: data that starts before
    // `at` or past the end would send a search back or past bytes that may
    // be data, so such an answer, like none at all, means all is data.
    const std::int64_t end = size();
    if (at >= end) return -1;
    // This moves the kernel's own file offset, which has no effect on reads and writes here
    // because pread and pwrite carry their offset with them.
    const off_t found = installedCalls->lseek(fd_, at, SEEK_DATA);
    // With a size of 1000 and `at` 300, an answer of 512 is taken, while 200 or 1000 is replaced
    // by 300.
    if (found >= 0) return found >= at && found < end ? std::int64_t(found) : at;
    // Nothing but a hole from `at` to the end, unless SEEK_HOLE sees data there.
    if (errno == ENXIO && installedCalls->lseek(fd_, at, SEEK_HOLE) <= at) return -1;
    return at;
}

std::int64_t FileReader::dataEnd(std::int64_t at) const
{
    requireOpen();
    // A hole at or before `at` would keep a search where it stands; that,
    // one past the end or none at all, and the rest is data.
    const std::int64_t end = size();
    const off_t found = installedCalls->lseek(fd_, at, SEEK_HOLE);
    // With a size of 1000 and `at` 300, a hole at 512 gives 512, while 300, 1000 or a failure
    // gives 1000. For an `at` below the size the result is therefore beyond it, and a scan
    // alternating with dataFrom moves on.
    return found > at && found < end ? std::int64_t(found) : end;
}

QByteArray FileReader::stableIdentity() const
{
    requireOpen();
    return StableIdentityOf(fd_);
}

void FileReader::discardReadAhead()
{
    // A zero length is enough to void the window: no position falls inside it, and the next refill
    // no longer counts as sequential and starts again at 4 KiB. The vector keeps its memory.
    aheadLength_ = 0;
    aheadStart_ = 0;
}

void FileReader::read(void* buffer, std::int32_t count)
{
    requireOpen();
    if (count < 0) throw IoError(QStringLiteral("Lecture incorrecte dans %1.").arg(QuotedName(name_)));
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t wanted = static_cast<std::size_t>(count);
    // A failed read leaves the position where it was: the dump labels its
    // lines with the pointer and reads on from the position.
    const std::int64_t start = position_;
    try {
        while (wanted > 0) {
            const bool inAhead = position_ >= aheadStart_
                && position_ < aheadStart_ + static_cast<std::int64_t>(aheadLength_);
            if (inAhead) {
                const std::size_t offset = static_cast<std::size_t>(position_ - aheadStart_);
                const std::size_t n = std::min(wanted, aheadLength_ - offset);
                std::memcpy(out, ahead_.data() + offset, n);
                out += n;
                wanted -= n;
                position_ += static_cast<std::int64_t>(n);
                continue;
            }
            const bool sequential = aheadLength_ > 0
                && position_ == aheadStart_ + static_cast<std::int64_t>(aheadLength_);
            const std::size_t size = sequential ? std::min(2 * aheadLength_, MaxReadAhead) : MinReadAhead;
            if (ahead_.size() < size) ahead_.resize(size);
            discardReadAhead();
            aheadLength_ = readFromDisk(ahead_.data(), size, position_);
            aheadStart_ = position_;
        }
    } catch (...) {
        position_ = start;
        throw;
    }
}

void FileReader::readAt(std::int64_t position, void* buffer, std::int32_t count)
{
    requireOpen();
    if (count < 0 || position < 0) throw IoError(QStringLiteral("Lecture incorrecte dans %1.").arg(QuotedName(name_)));
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t wanted = static_cast<std::size_t>(count);
    std::int64_t at = position;
    while (wanted > 0) {
        const std::size_t got = readFromDisk(out, wanted, at);
        out += got;
        wanted -= got;
        at += static_cast<std::int64_t>(got);
    }
}

std::int32_t FileReader::readSomeAt(std::int64_t position, void* buffer, std::int32_t count)
{
    requireOpen();
    if (count <= 0 || position < 0) throw IoError(QStringLiteral("Lecture incorrecte dans %1.").arg(QuotedName(name_)));
    return static_cast<std::int32_t>(readFromDisk(static_cast<unsigned char*>(buffer), static_cast<std::size_t>(count), position));
}

std::int32_t FileReader::readSome(void* buffer, std::int32_t count)
{
    requireOpen();
    if (count <= 0) throw IoError(QStringLiteral("Lecture incorrecte dans %1.").arg(QuotedName(name_)));
    auto* out = static_cast<unsigned char*>(buffer);
    const bool inAhead = position_ >= aheadStart_ && position_ < aheadStart_ + static_cast<std::int64_t>(aheadLength_);
    std::size_t got;
    if (inAhead) {
        const std::size_t offset = static_cast<std::size_t>(position_ - aheadStart_);
        got = std::min(static_cast<std::size_t>(count), aheadLength_ - offset);
        std::memcpy(out, ahead_.data() + offset, got);
    } else {
        discardReadAhead();
        got = readFromDisk(out, static_cast<std::size_t>(count), position_);
    }
    position_ += static_cast<std::int64_t>(got);
    return static_cast<std::int32_t>(got);
}

std::size_t FileReader::readFromDisk(unsigned char* buffer, std::size_t size, std::int64_t at) const
{
    requireSameFile(QStringLiteral("Lecture refusée"));
    ssize_t got;
    do {
        got = installedCalls->pread(fd_, buffer, size, at);
    } while (got < 0 && errno == EINTR);
    if (got < 0) fail(errno);
    if (got == 0) throw IoError(QStringLiteral("Lecture au-delà de la fin du fichier %1.").arg(QuotedName(name_)));
    return static_cast<std::size_t>(got);
}

void UntypedFile::requireWritable() const
{
    requireOpen();
    if (readOnly_)
        throw IoError(QStringLiteral("Écriture refusée : %1 est ouvert en lecture seule.").arg(QuotedName(name_)));
    requireSameFile(QStringLiteral("Écriture refusée"));
}

void UntypedFile::write(const void* buffer, std::int32_t count)
{
    requireOpen();
    discardReadAhead();
    if (count < 0) throw IoError(QStringLiteral("Écriture incorrecte dans %1.").arg(QuotedName(name_)));
    requireWritable();
    if (position_ + count > size())
        throw IoError(QStringLiteral("Écriture refusée : elle allongerait le fichier %1.").arg(QuotedName(name_)));

    const auto* in = static_cast<const unsigned char*>(buffer);
    std::size_t left = static_cast<std::size_t>(count);
    while (left > 0) {
        const ssize_t put = installedCalls->pwrite(fd_, in, left, position_);
        if (put <= 0) {
            const int error = put < 0 ? errno : EIO;
            if (put < 0 && error == EINTR) continue;
            const std::size_t done = static_cast<std::size_t>(count) - left;
            if (done == 0)
                throw IoError(QStringLiteral("Échec de l'écriture dans %1 : %2. Rien n'a été écrit.")
                                      .arg(QuotedName(name_), writeReason(error)));
            const QString written = done == 1 ? QStringLiteral("Seul 1 octet sur %1 a été écrit.").arg(count)
                                              : QStringLiteral("Seuls %1 octets sur %2 ont été écrits.").arg(done).arg(count);
            throw IoError(QStringLiteral("Écriture interrompue dans %1 : %2. %3")
                                  .arg(QuotedName(name_), writeReason(error), written));
        }
        in += put;
        left -= static_cast<std::size_t>(put);
        position_ += put;
    }
    // Once: a sync that failed has dropped its error, and a second one would
    // succeed over bytes that never reached the disk.
    if (count > 0 && installedCalls->fdatasync(fd_) != 0) {
        const int error = errno;
        throw IoError(QStringLiteral("Écriture non confirmée dans %1 : %2. "
                                         "Les octets écrits n'ont peut-être pas atteint le disque.")
                              .arg(QuotedName(name_), writeReason(error)));
    }
}

} // namespace rtl

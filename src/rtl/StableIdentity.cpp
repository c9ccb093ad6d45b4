// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "rtl/StableIdentity.h"

#include "rtl/Descriptor.h"

#include <QCryptographicHash>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/loop.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace rtl {

namespace {

// sysfs attributes fit in a page; a udev record in a few. A longer file is
// nothing this code looks for.
constexpr qsizetype MaxSysfsText = 4096;
constexpr qsizetype MaxUdevText = 8192;
// A loop over a partition over a disk, or a loop over a loop over a file.
constexpr int MaxDepth = 3;
constexpr int MaxValue = 80;
constexpr unsigned LoopMajor = 7;

// A small file of sysfs or udev, whole, or nothing when it is missing, no
// regular file, or longer than `limit`. Never a FIFO: it is opened
// non-blocking and refused by its type before any read.
std::optional<QByteArray> readSmallFile(const QByteArray& path, qsizetype limit)
{
    const Descriptor file(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    QByteArray text(limit + 1, '\0');
    qsizetype length = 0;
    while (length < text.size()) {
        const ssize_t got = ::read(file.get(), text.data() + length, std::size_t(text.size() - length));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        length += got;
    }
    if (length > limit) return std::nullopt;
    text.truncate(length);
    return text;
}

// A sysfs attribute without the blanks and line feed around it; empty when
// missing.
QByteArray sysfsValue(const QByteArray& path)
{
    const std::optional<QByteArray> text = readSmallFile(path, MaxSysfsText);
    return text ? text->trimmed() : QByteArray();
}

std::optional<std::uint64_t> sysfsNumber(const QByteArray& path)
{
    const QByteArray text = sysfsValue(path);
    bool ok = false;
    const std::uint64_t value = text.toULongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

QByteArray majorMinor(dev_t device, char separator)
{
    return QByteArray::number(::major(device)) + separator + QByteArray::number(::minor(device));
}

QByteArray sysfsFolder(dev_t device)
{
    return "/sys/dev/block/" + majorMinor(device, ':');
}

// A value of udev's record of a block device (E:<name>=<value>); empty when
// udev keeps none. Only whole lines count.
QByteArray udevValue(dev_t device, const QByteArray& name)
{
    const std::optional<QByteArray> record = readSmallFile("/run/udev/data/b" + majorMinor(device, ':'), MaxUdevText);
    if (!record) return {};
    const QByteArray prefix = "E:" + name + '=';
    qsizetype at = 0;
    while (at < record->size()) {
        const qsizetype end = record->indexOf('\n', at);
        if (end < 0) break;
        if (record->mid(at, prefix.size()) == prefix) return record->mid(at + prefix.size(), end - at - prefix.size());
        at = end + 1;
    }
    return {};
}

// Foreign text made a field of the key: what is outside [A-Za-z0-9._-]
// written %XX, and a long value replaced by its hash so that the key stays
// short.
QByteArray field(const QByteArray& value)
{
    QByteArray out;
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' || u == '_' ||
            u == '-') {
            out += c;
        } else {
            out += '%';
            out += QByteArray::number(u, 16).rightJustified(2, '0').toUpper();
        }
    }
    if (out.size() > MaxValue) return "sha256-" + QCryptographicHash::hash(out, QCryptographicHash::Sha256).toHex();
    return out;
}

// The file system that holds the file open as `fd`, under the first name
// of it that can be had.
QByteArray fileSystemOf(int fd, dev_t device)
{
    // Major 0 is an anonymous device (btrfs, tmpfs, NFS): udev knows nothing of it.
    if (::major(device) != 0) {
        const QByteArray uuid = udevValue(device, "ID_FS_UUID");
        if (!uuid.isEmpty()) return "uuid-" + field(uuid);
    }
    struct statfs fs {};
    if (::fstatfs(fd, &fs) == 0 && (fs.f_fsid.__val[0] != 0 || fs.f_fsid.__val[1] != 0)) {
        QByteArray fsid;
        for (const int half : fs.f_fsid.__val)
            fsid += QByteArray::number(static_cast<unsigned>(half), 16).rightJustified(8, '0');
        return "fsid-" + fsid;
    }
    return "dev-" + majorMinor(device, '.');
}

// The file handle, which tells an inode from a later one at the same number.
QByteArray fileHandleOf(int fd)
{
    alignas(file_handle) unsigned char buffer[sizeof(file_handle) + MAX_HANDLE_SZ];
    auto* handle = reinterpret_cast<file_handle*>(buffer);
    handle->handle_bytes = MAX_HANDLE_SZ;
    int mountId = 0;
    if (::name_to_handle_at(fd, "", handle, &mountId, AT_EMPTY_PATH) != 0) return "none";
    const QByteArray bytes(reinterpret_cast<const char*>(handle->f_handle), qsizetype(handle->handle_bytes));
    return QByteArray::number(handle->handle_type) + '.' + field(bytes.toHex());
}

// The key of the regular file `fd` refers to; `fd` may be an O_PATH one.
QByteArray fileKey(int fd)
{
    struct statx st {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_INO | STATX_BTIME, &st) != 0)
        return {};
    if (!(st.stx_mask & STATX_TYPE) || !(st.stx_mask & STATX_INO) || !S_ISREG(st.stx_mode)) return {};
    const QByteArray btime = (st.stx_mask & STATX_BTIME)
                                 ? QByteArray::number(qint64(st.stx_btime.tv_sec)) + '.' +
                                       QByteArray::number(st.stx_btime.tv_nsec).rightJustified(9, '0')
                                 : QByteArray("none");
    return "file:fs=" + fileSystemOf(fd, ::makedev(st.stx_dev_major, st.stx_dev_minor)) +
           ":ino=" + QByteArray::number(quint64(st.stx_ino)) + ":btime=" + btime + ":fh=" + fileHandleOf(fd);
}

QByteArray mediumOf(dev_t device, int depth, int loopFd);

// What sysfs names as the loop device's backing file, when it is there and
// is the file the loop device holds. `loopFd`, when not -1, is the loop
// device itself, whose own word on the file's device and inode settles it;
// without it a file deleted since the attach is refused by the mark the
// kernel puts after its name.
QByteArray loopMedium(dev_t device, int depth, int loopFd)
{
    const QByteArray folder = sysfsFolder(device) + "/loop/";
    const std::optional<QByteArray> named = readSmallFile(folder + "backing_file", MaxSysfsText);
    if (!named) return {};
    QByteArray path = *named;
    if (path.endsWith('\n')) path.chop(1);
    if (path.isEmpty()) return {};

    std::optional<loop_info64> held;
    if (loopFd >= 0) {
        loop_info64 info {};
        if (::ioctl(loopFd, LOOP_GET_STATUS64, &info) != 0) return {};
        held = info;
    } else if (path.endsWith(" (deleted)")) {
        return {};
    }

    const Descriptor backing(::open(path.constData(), O_PATH | O_CLOEXEC | O_NOFOLLOW));
    if (backing.get() < 0) return {};
    struct stat st {};
    if (::fstat(backing.get(), &st) != 0) return {};
    if (held && (std::uint64_t(st.st_dev) != held->lo_device || std::uint64_t(st.st_ino) != held->lo_inode))
        return {};

    QByteArray backingKey;
    if (S_ISREG(st.st_mode))
        backingKey = fileKey(backing.get());
    else if (S_ISBLK(st.st_mode))
        backingKey = mediumOf(st.st_rdev, depth + 1, -1);
    if (backingKey.isEmpty()) return {};

    const std::optional<std::uint64_t> offset = held ? std::optional<std::uint64_t>(held->lo_offset)
                                                     : sysfsNumber(folder + "offset");
    if (!offset) return {};
    return "loop:backing=" + backingKey + ":offset=" + QByteArray::number(quint64(*offset));
}

QByteArray partitionMedium(dev_t device, int depth)
{
    const QByteArray uuid = udevValue(device, "ID_PART_ENTRY_UUID");
    if (!uuid.isEmpty()) return "part:uuid=" + field(uuid);
    const QByteArray folder = sysfsFolder(device);
    // The folder's parent in sysfs is the whole disk.
    const QByteArray parent = sysfsValue(folder + "/../dev");
    const qsizetype colon = parent.indexOf(':');
    bool majorOk = false, minorOk = false;
    const unsigned parentMajor = parent.left(colon).toUInt(&majorOk);
    const unsigned parentMinor = parent.mid(colon + 1).toUInt(&minorOk);
    const std::optional<std::uint64_t> start = sysfsNumber(folder + "/start");
    if (colon < 0 || !majorOk || !minorOk || !start) return {};
    const QByteArray disk = mediumOf(::makedev(parentMajor, parentMinor), depth + 1, -1);
    if (disk.isEmpty()) return {};
    return "part:disk=" + disk + ":start=" + QByteArray::number(quint64(*start));
}

// The medium under the block device `device`, without its size. `loopFd` is
// the device itself when open here, else -1.
QByteArray mediumOf(dev_t device, int depth, int loopFd)
{
    if (depth > MaxDepth) return {};
    const QByteArray folder = sysfsFolder(device);
    struct stat st {};
    if (::stat((folder + "/partition").constData(), &st) == 0) return partitionMedium(device, depth);
    if (::major(device) == LoopMajor || ::stat((folder + "/loop").constData(), &st) == 0)
        return loopMedium(device, depth, loopFd);

    if (const QByteArray uuid = sysfsValue(folder + "/dm/uuid"); !uuid.isEmpty()) return "dm:uuid=" + field(uuid);

    if (const QByteArray wwn = udevValue(device, "ID_WWN"); !wwn.isEmpty()) return "disk:wwn=" + field(wwn);
    if (const QByteArray serial = udevValue(device, "ID_SERIAL"); !serial.isEmpty())
        return "disk:serial=" + field(serial);
    for (const char* wwidFile : {"/wwid", "/device/wwid"}) {
        if (const QByteArray wwid = sysfsValue(folder + wwidFile); !wwid.isEmpty()) return "disk:wwid=" + field(wwid);
    }
    if (const QByteArray serial = sysfsValue(folder + "/device/serial"); !serial.isEmpty())
        return "disk:hwserial=" + field(serial);

    return "dev:" + majorMinor(device, '.');
}

QByteArray blockKey(int fd, dev_t device)
{
    std::uint64_t size = 0;
    if (::ioctl(fd, BLKGETSIZE64, &size) != 0) return {};
    const QByteArray medium = mediumOf(device, 0, fd);
    if (medium.isEmpty()) return {};
    return medium + ":size=" + QByteArray::number(quint64(size));
}

} // namespace

QByteArray StableIdentityOf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) return {};
    QByteArray key;
    if (S_ISREG(st.st_mode))
        key = fileKey(fd);
    else if (S_ISBLK(st.st_mode))
        key = blockKey(fd, st.st_rdev);
    // Nested loops and partitions could in theory add up past the bound;
    // no key at all is safer than a cut one that might match another.
    if (key.size() > MaxStableIdentity) return {};
    return key;
}

} // namespace rtl

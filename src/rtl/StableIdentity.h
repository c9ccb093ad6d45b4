// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QByteArray>

namespace rtl {

// The longest key StableIdentityOf gives.
inline constexpr int MaxStableIdentity = 400;

// What identifies a file, or the medium under a block device, for as long as
// it exists, whatever name reaches it: the key a write history is found by.
// One line of printable ASCII without blanks, at most MaxStableIdentity
// characters. Every value taken from the system is kept to [A-Za-z0-9._-],
// anything else in it written %XX, and one longer than 80 characters so
// written becomes "sha256-" and its SHA-256 in hexadecimal; so ':' and '='
// only ever separate the fields below.
//
// Empty when it cannot be had, and then the caller refuses what needs it:
// `fd` neither a regular file nor a block device, a loop device with no
// backing file or whose backing file was deleted, a failed system call.
//
// A regular file:
//   file:fs=<FS>:ino=<inode>:btime=<seconds>.<nanoseconds>:fh=<type>.<hex>
// Its name plays no part: a rename or a move within its file system, or a
// symlinked folder on the way, leaves the key as it was. <FS> is the first
// of these that can be had:
//   uuid-<UUID>   the file system's UUID from udev's database
//                 (/run/udev/data/b<major>:<minor>, E:ID_FS_UUID=), read
//                 without opening the device: outlives a remount, a replug,
//                 another device number;
//   fsid-<16 hex> fstatfs's f_fsid when not zero: ext4 and btrfs derive it
//                 from their UUID (btrfs per subvolume), so it outlives a
//                 remount; others (xfs, vfat) from the device number, and
//                 then it is no better than st_dev;
//   dev-<major>.<minor> st_dev: lost on a remount at another number.
// A machine where udev's database comes or goes therefore changes the key of
// the same file (uuid- against fsid-): its history is then not found, but no
// other file's is. btime=none where the file system keeps no birth time.
// fh is the file handle (name_to_handle_at), which holds the inode's
// generation where the file system has one: a file deleted and made again at
// once may get the same inode and, the clock being coarse, the same birth
// time, but not the same generation. fh=none where the file system gives no
// handle.
//
// A block device: the medium's identity, then :size=<bytes> (BLKGETSIZE64).
// The medium is the first rule that applies:
//   a partition (sysfs has its `partition` file):
//     part:uuid=<partition UUID>  (udev E:ID_PART_ENTRY_UUID=), else
//     part:disk=<the whole disk's medium>:start=<first sector>
//   a loop device:
//     loop:backing=<backing file's key>:offset=<bytes>
//     The backing file is named by sysfs (loop/backing_file), looked at
//     through an O_PATH descriptor (never opened for reading: no FIFO can
//     hang the call) and must be the very file the loop device holds
//     (LOOP_GET_STATUS64's device and inode). A backing block device gives
//     its medium instead of a file key.
//   a device-mapper device with a UUID (LVM, LUKS):  dm:uuid=<sysfs dm/uuid>
//   a disk, from what names the hardware:
//     disk:wwn=<udev E:ID_WWN=>, else disk:serial=<udev E:ID_SERIAL=>, else
//     disk:wwid=<sysfs wwid, else device/wwid>, else
//     disk:hwserial=<sysfs device/serial>
//     A card reader or an optical drive may give its own serial, not the
//     card's or the disc's: media changed in it of the same size share a key.
//   anything else: dev:<major>.<minor>. Such a device cannot be told from
//     another medium later found at the same number with the same size.
QByteArray StableIdentityOf(int fd);

} // namespace rtl

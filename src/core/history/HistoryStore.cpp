// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/history/HistoryStore.h"

#include "rtl/Errors.h"
#include "rtl/TextConv.h"
#include "rtl/UntypedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long an append waits for another writer of the same history.
constexpr int LockWaitMs = 10000;

// Why the history cannot be used, to end a sentence.
QString reason(int error)
{
    // The text has no capital and no full stop, since the callers set it inside a longer sentence.
    // Errors not listed fall back to the system's own wording.
    switch (error) {
    case ENOSPC: return QStringLiteral("disque plein");
    case EDQUOT: return QStringLiteral("quota d'espace disque dépassé");
    case EACCES:
    case EPERM: return QStringLiteral("accès refusé");
    case EROFS: return QStringLiteral("système de fichiers en lecture seule");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString verb(HistoryAccess access)
{
    return access == HistoryAccess::Write ? QStringLiteral("écrit") : QStringLiteral("lu");
}

// It does not return, so code after a failed check can count on the check having passed.
[[noreturn]] void refuseFolder(HistoryAccess access, const QString& folder, const QString& why)
{
    throw rtl::IoError(QStringLiteral("L'historique ne peut pas être %1 : le dossier %2 %3.")
                               .arg(verb(access), rtl::QuotedName(folder), why));
}

QByteArray native(const QString& name)
{
    // The bytes live only as long as the returned array: constData() of a temporary is good within
    // the same call, not after it.
    return QFile::encodeName(name);
}

// Makes the folder and those above it that are missing, readable by the
// user alone, each synced into its parent so that it outlives a crash.
void makeFolders(HistoryAccess access, const QString& folder)
{
    struct stat st {};
    // Whatever already stands under the name ends the climb. With only /home/u there,
    // /home/u/.local/state first makes .local, then state.
    if (::stat(native(folder).constData(), &st) == 0) return;
    const QString parent = QFileInfo(folder).path();
    // The root is its own parent; without this test the recursion would not end there.
    if (parent != folder) makeFolders(access, parent);
    if (::mkdir(native(folder).constData(), 0700) != 0) {
        // Another program made the folder between the look and the mkdir, which serves as well.
        if (errno == EEXIST) return;
        refuseFolder(access, folder, QStringLiteral("ne peut pas être créé : %1").arg(reason(errno)));
    }
    // A new folder's name is stored in its parent, so it is the parent that must be synced.
    const rtl::Descriptor above(::open(native(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!above || ::fsync(above.get()) != 0)
        refuseFolder(access, parent, QStringLiteral("n'a pas pu être synchronisé : %1").arg(reason(errno)));
}

// The folder `leaf` of `parent`, made when missing and asked for; none when
// it is missing and only read. Refused unless it is a real folder of the
// effective user's; tightened to 0700 when others may look into it.
rtl::Descriptor openOwnFolder(HistoryAccess access, int parent, const char* leaf, const QString& path)
{
    // The folder is opened relative to its parent's descriptor and without following a link, so a
    // path renamed meanwhile cannot lead elsewhere.
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    rtl::Descriptor folder(::openat(parent, leaf, flags));
    if (!folder && errno == ENOENT && access == HistoryAccess::Write) {
        if (::mkdirat(parent, leaf, 0700) == 0) {
            if (::fsync(parent) != 0)
                refuseFolder(access, path, QStringLiteral("n'a pas pu être synchronisé : %1").arg(reason(errno)));
        } else if (errno != EEXIST) {
            refuseFolder(access, path, QStringLiteral("ne peut pas être créé : %1").arg(reason(errno)));
        }
        // Opened again whether this program or another one made it; either way it goes through the
        // same checks below.
        folder.reset(::openat(parent, leaf, flags));
    }
    if (!folder) {
        // Saved because fstatat below may change errno.
        const int error = errno;
        if (error == ENOENT && access == HistoryAccess::Read) return {};
        struct stat st {};
        // A link can fail the open with either error, so the name itself is looked at to tell a
        // link from a plain file.
        if ((error == ELOOP || error == ENOTDIR) && ::fstatat(parent, leaf, &st, AT_SYMLINK_NOFOLLOW) == 0)
            refuseFolder(access, path,
                         S_ISLNK(st.st_mode) ? QStringLiteral("est un lien symbolique, qui n'est pas suivi")
                                             : QStringLiteral("n'est pas un dossier"));
        refuseFolder(access, path, QStringLiteral("ne peut pas être ouvert : %1").arg(reason(error)));
    }
    // These checks look at the open descriptor, so they hold for the very folder that is used from
    // here on.
    struct stat st {};
    if (::fstat(folder.get(), &st) != 0) refuseFolder(access, path, reason(errno));
    if (!S_ISDIR(st.st_mode)) refuseFolder(access, path, QStringLiteral("n'est pas un dossier"));
    if (st.st_uid != ::geteuid()) refuseFolder(access, path, QStringLiteral("appartient à un autre utilisateur"));
    // The mask covers the group's and the others' rights: 0755 leaves 055, so the folder is set to
    // 0700, while 0700 leaves nothing and stays untouched. A history file with such rights is
    // refused instead, by untrusted().
    if ((st.st_mode & 077) != 0 && ::fchmod(folder.get(), 0700) != 0)
        refuseFolder(access, path, QStringLiteral("est ouvert à d'autres utilisateurs et ne peut pas être fermé : %1")
                                       .arg(reason(errno)));
    return folder;
}

const QString SymbolicLinkText = QStringLiteral("c'est un lien symbolique, qui n'est pas suivi");

// Why a history with these attributes is not one the store made; empty when it is.
QString untrusted(const struct stat& st)
{
    // Only attributes read without following links can show one; those of an open descriptor
    // describe the file itself.
    if (S_ISLNK(st.st_mode)) return SymbolicLinkText;
    if (!S_ISREG(st.st_mode)) return QStringLiteral("ce n'est pas un fichier ordinaire");
    if (st.st_uid != ::geteuid()) return QStringLiteral("il appartient à un autre utilisateur");
    // Mode 0644 leaves 044 under the mask, so it is refused and shown as "0644".
    if ((st.st_mode & 077) != 0)
        return QStringLiteral("d'autres utilisateurs peuvent y accéder (mode %1)")
            .arg(QString::number(st.st_mode & 07777, 8).rightJustified(4, u'0'));
    // With a second hard link, the same bytes could be reached and changed through a name outside
    // the store.
    if (st.st_nlink != 1) return QStringLiteral("il porte d'autres noms (liens physiques)");
    return {};
}

} // namespace

QString HistoryFolder()
{
    // A relative path in the variable is ignored, as the XDG specification asks. "/s" gives
    // "/s/tolvex/history"; unset or relative, it is ".local/state" in the home folder that is
    // used.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !state.startsWith(u'/')) state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/tolvex/history");
}

// Opens the store from the state folder down, each folder through the descriptor of the one above.
// For reading, a missing folder leaves folder_ empty and nothing is made; for writing, the
// constructor either ends with an open folder or throws.
HistoryStore::HistoryStore(HistoryAccess access) : access_(access)
{
    const QString folder = HistoryFolder();
    const QString tolvex = QFileInfo(folder).path();
    // The state folder is the user's own, wherever it leads; from it on the
    // store trusts only the folders it checked.
    const QString state = QFileInfo(tolvex).path();
    // No O_NOFOLLOW here: the state folder may be a link, unlike the two folders below it.
    rtl::Descriptor parent(::open(native(state).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent) {
        // Nothing can be kept where a plain file stands on the way: for reading, no history.
        if (access == HistoryAccess::Read && (errno == ENOENT || errno == ENOTDIR)) return;
        if (errno != ENOENT) refuseFolder(access, state, QStringLiteral("ne peut pas être ouvert : %1").arg(reason(errno)));
        makeFolders(access, state);
        parent.reset(::open(native(state).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!parent) refuseFolder(access, state, QStringLiteral("ne peut pas être ouvert : %1").arg(reason(errno)));
    }
    const rtl::Descriptor mine = openOwnFolder(access, parent.get(), "tolvex", tolvex);
    if (!mine) return;
    // The descriptor stays good after those of the folders above it close on return.
    folder_ = openOwnFolder(access, mine.get(), "history", folder);
}

void HistoryStore::refuse(const QString& name, const QString& why) const
{
    throw rtl::IoError(QStringLiteral("L'historique %1 ne peut pas être %2 : %3.")
                               .arg(rtl::QuotedName(HistoryFolder() + u'/' + name), verb(access_), why));
}

// Takes the error as an argument, so that errno is read at the failing call, before the message is
// built.
void HistoryStore::refuseError(const QString& name, int error) const
{
    refuse(name, reason(error));
}

void HistoryStore::check(int fd, const QString& name) const
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) refuseError(name, errno);
    if (const QString why = untrusted(st); !why.isEmpty()) refuse(name, why);
}

// Returns an empty descriptor when there is no such history, which a reader takes as nothing to
// show and a writer as a file to create. Anything in the way that is not a private, ordinary file
// throws instead.
rtl::Descriptor HistoryStore::open(const QString& name) const
{
    if (!folder_) return {};
    const QByteArray leaf = native(name);
    // Looked at before opening, so that a FIFO or a device is never opened at all.
    struct stat st {};
    if (::fstatat(folder_.get(), leaf.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return {};
        refuseError(name, errno);
    }
    if (const QString why = untrusted(st); !why.isEmpty()) refuse(name, why);
    // With O_APPEND each write lands at the end of the file, which AppendHistoryBytes relies on.
    const int mode = access_ == HistoryAccess::Write ? O_RDWR | O_APPEND : O_RDONLY;
    // The name may have changed hands since it was looked at: O_NONBLOCK keeps the open from
    // hanging on a FIFO, and O_NOFOLLOW refuses a link.
    rtl::Descriptor fd(::openat(folder_.get(), leaf.constData(), mode | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
        // Removed or renamed since the look above: the same as missing.
        if (errno == ENOENT) return {};
        if (errno == ELOOP) refuse(name, SymbolicLinkText);
        refuseError(name, errno);
    }
    check(fd.get(), name); // what was opened, which may not be what was looked at
    return fd;
}

// Needs an open folder, so a store opened for writing. O_EXCL lets just one of several programs
// make the file; the others get an empty descriptor and open the one that was made.
rtl::Descriptor HistoryStore::create(const QString& name) const
{
    rtl::Descriptor fd(::openat(folder_.get(), native(name).constData(),
                                O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
    if (!fd) {
        if (errno == EEXIST) return {};
        refuseError(name, errno);
    }
    check(fd.get(), name);
    // Syncing the file's data later would not be sure to save its name, so the folder is synced
    // now.
    syncFolder();
    return fd;
}

// Makes the file that compaction fills before it takes the history's name, and gives that name
// back in `name`. The folder is not synced here: the name is passing, and replace() syncs once the
// final one stands.
rtl::Descriptor HistoryStore::createUnique(const QString& prefix, QString& name) const
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = prefix + QStringLiteral(".new-") + QString::number(QRandomGenerator::system()->generate64(), 16);
        rtl::Descriptor fd(::openat(folder_.get(), native(name).constData(),
                                    O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
        if (fd) return fd;
        // Only a name already taken is worth another draw; other errors would come back.
        if (errno != EEXIST) refuseError(name, errno);
    }
    refuseError(name, EEXIST);
}

// The rename is atomic: whoever opens the history finds the old one or the new one, whole. The new
// bytes must be synced before the call, or a crash could leave the name on an incomplete file.
// Descriptors of the old file keep pointing to it, which is why writers check with IsUnderName.
void HistoryStore::replace(const QString& from, const QString& to) const
{
    if (::renameat(folder_.get(), native(from).constData(), folder_.get(), native(to).constData()) != 0)
        refuseError(to, errno);
    syncFolder();
}

// Unlike replace(), never overwrites: when the name is taken it returns false and leaves both
// files as they were. So two programs that adopt the same earlier history cannot destroy one that
// is already in use.
bool HistoryStore::renameNew(const QString& from, const QString& to) const
{
    if (::renameat2(folder_.get(), native(from).constData(), folder_.get(), native(to).constData(), RENAME_NOREPLACE)
        != 0) {
        if (errno == EEXIST) return false;
        refuseError(to, errno);
    }
    syncFolder();
    return true;
}

void HistoryStore::syncFolder() const
{
    if (::fsync(folder_.get()) != 0)
        refuseFolder(access_, HistoryFolder(), QStringLiteral("n'a pas pu être synchronisé : %1").arg(reason(errno)));
}

// The lock belongs to the open file and not to the process, so two separate opens in one program
// also exclude each other. The descriptor is only borrowed and must stay open until the lock is
// released.
HistoryLock::HistoryLock(const HistoryStore& store, int fd, const QString& name) : fd_(fd)
{
    for (int waited = 0;; waited += 10) {
        // Tried without blocking, so that the wait has an end: a nap of 10 ms between tries, up to
        // 10000 ms, is about a thousand tries before the history is refused.
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) store.refuseError(name, errno);
        if (waited >= LockWaitMs) store.refuse(name, QStringLiteral("un autre programme le garde verrouillé"));
        QThread::msleep(10);
    }
}

HistoryLock::~HistoryLock()
{
    ::flock(fd_, LOCK_UN);
}

// To be asked while the lock is held: a writer that waited may have locked a file which compaction
// has since replaced, and entries added to that one would be lost. Device and inode together
// identify the file; a missing name gives false.
bool IsUnderName(const HistoryStore& store, int fd, const QString& name)
{
    struct stat named {}, opened {};
    return ::fstatat(store.folder(), native(name).constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
           && ::fstat(fd, &opened) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

QByteArray ReadHistoryBytes(const HistoryStore& store, int fd, const QString& name, qint64 limit, bool& tooLarge)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) store.refuseError(name, errno);
    // Judged by the size at this moment. With a limit of 100, a file of 130 bytes gives its first
    // 100 and sets the flag; whether that is an error is left to the caller.
    tooLarge = st.st_size > limit;
    QByteArray bytes(qsizetype(std::min<qint64>(st.st_size, limit)), '\0');
    rtl::FileSystemCalls& calls = rtl::CurrentHistoryFileSystemCalls();
    qsizetype done = 0;
    while (done < bytes.size()) {
        // One call may give fewer bytes than asked, so reading goes on from where it stopped.
        const ssize_t got = calls.pread(fd, bytes.data() + done, std::size_t(bytes.size() - done), off_t(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) store.refuseError(name, errno);
        if (got == 0) break; // cut meanwhile: what was read is what there is
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

// Returns only once all the bytes are written and synced. When it throws, part of them may already
// be in the file, so the caller must no longer count on the size it knew.
void AppendHistoryBytes(const HistoryStore& store, int fd, const QString& name, const QByteArray& bytes)
{
    rtl::FileSystemCalls& calls = rtl::CurrentHistoryFileSystemCalls();
    qsizetype done = 0;
    while (done < bytes.size()) {
        // Opened to append: the offset is not looked at.
        const ssize_t put = calls.pwrite(fd, bytes.constData() + done, std::size_t(bytes.size() - done), off_t(done));
        if (put < 0 && errno == EINTR) continue;
        // A write that takes nothing sets no errno and would repeat forever, so it counts as an
        // input/output error.
        if (put <= 0) store.refuseError(name, put < 0 ? errno : EIO);
        // After a short write only the rest is sent: of 300 bytes with 200 taken, the next call
        // sends the last 100.
        done += put;
    }
    // fdatasync also saves the new file size, without which the added bytes could not be read back
    // after a crash.
    if (calls.fdatasync(fd) != 0) store.refuseError(name, errno);
}

#include "app/history/WriteHistory.h"

#include "rtl/Errors.h"
#include "rtl/TextConv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// When the history is full it keeps this many fewer entries than its bound,
// so that it is not written anew at every write.
constexpr int CompactSlack = 1000;
// No write of the program is longer; a longer "entry" is garbage.
constexpr int MaxEntryBytes = 4096;

const QByteArray FileTag = "# file ";
const QByteArray IdentityTag = "# identity ";

// Why the history cannot be written, to end a sentence.
QString reason(int error)
{
    switch (error) {
    case ENOSPC: return QStringLiteral("disque plein");
    case EDQUOT: return QStringLiteral("quota d'espace disque dépassé");
    case EACCES:
    case EPERM: return QStringLiteral("accès refusé");
    case EROFS: return QStringLiteral("système de fichiers en lecture seule");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

[[noreturn]] void fail(const QString& path, int error)
{
    throw rtl::EInOutError(
        QStringLiteral("L'historique %1 ne peut pas être écrit : %2.").arg(rtl::QuotedName(path), reason(error)));
}

bool isHex(const QByteArray& text)
{
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Makes the folder and those above it that are missing, readable by the
// user alone: the histories hold copies of the files' bytes.
void makeFolder(const QString& folder)
{
    const QByteArray native = QFile::encodeName(folder);
    struct stat st {};
    if (::stat(native.constData(), &st) == 0) return;
    const QString parent = QFileInfo(folder).path();
    if (parent != folder) makeFolder(parent);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) fail(folder, errno);
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Writes all of `bytes` to `fd` and syncs them, through the calls that tests
// can make fail.
void writeAndSync(int fd, const QByteArray& bytes, const QString& path)
{
    rtl::FileSystemCalls& calls = rtl::CurrentHistoryFileSystemCalls();
    qsizetype done = 0;
    while (done < bytes.size()) {
        // At `done`: the history itself is opened to append, where the offset is not looked at.
        const ssize_t put = calls.pwrite(fd, bytes.constData() + done, std::size_t(bytes.size() - done), off_t(done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) fail(path, put < 0 ? errno : EIO);
        done += put;
    }
    if (calls.fdatasync(fd) != 0) fail(path, errno);
}

} // namespace

QByteArray FormatHistoryEntry(const HistoryEntry& entry)
{
    return entry.time.toUTC().toString(Qt::ISODateWithMs).toLatin1() + ' '
           + rtl::IntToHex(std::uint64_t(entry.address), 16).toLatin1() + ' ' + entry.before.toHex().toUpper() + ' '
           + entry.after.toHex().toUpper() + ' ' + entry.command.toLatin1();
}

std::optional<HistoryEntry> ParseHistoryEntry(const QByteArray& line)
{
    if (line.size() > MaxEntryBytes) return std::nullopt;
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() != 5) return std::nullopt;
    HistoryEntry entry;
    entry.time = QDateTime::fromString(QString::fromLatin1(fields[0]), Qt::ISODateWithMs);
    if (!entry.time.isValid() || entry.time.timeSpec() != Qt::UTC || !fields[0].endsWith('Z')) return std::nullopt;
    const auto address = rtl::HexToUInt64(QString::fromLatin1(fields[1]));
    if (fields[1].size() != 16 || !address || *address > std::uint64_t(INT64_MAX)) return std::nullopt;
    entry.address = std::int64_t(*address);
    for (const auto& [field, bytes] : {std::pair{&fields[2], &entry.before}, std::pair{&fields[3], &entry.after}}) {
        if (field->isEmpty() || field->size() % 2 != 0 || !isHex(*field)) return std::nullopt;
        *bytes = QByteArray::fromHex(*field);
    }
    if (entry.before.size() != entry.after.size()) return std::nullopt;
    static const QRegularExpression word(QStringLiteral("^[A-Za-z][A-Za-z-]{0,63}$"));
    entry.command = QString::fromLatin1(fields[4]);
    if (!word.match(entry.command).hasMatch()) return std::nullopt;
    // Written back, the line must be the same: one text for one entry.
    if (FormatHistoryEntry(entry) != line) return std::nullopt;
    return entry;
}

QString EntryTimeText(const HistoryEntry& entry)
{
    return entry.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

HistoryContents ReadHistoryText(const QByteArray& text)
{
    HistoryContents contents;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype end = text.indexOf('\n', at);
        if (end < 0) {
            contents.cutLastLine = true; // a crash may have cut it short: never trusted
            break;
        }
        const QByteArray line = text.mid(at, end - at);
        at = end + 1;
        if (line.startsWith(FileTag)) {
            contents.fileName = QUrl::fromPercentEncoding(line.mid(FileTag.size()));
            continue;
        }
        if (line.startsWith(IdentityTag)) {
            const QList<QByteArray> numbers = line.mid(IdentityTag.size()).split(' ');
            bool deviceOk = false, inodeOk = false;
            if (numbers.size() == 2) {
                const rtl::FileIdentity identity{numbers[0].toULongLong(&deviceOk), numbers[1].toULongLong(&inodeOk)};
                if (deviceOk && inodeOk) contents.identity = identity;
            }
            continue;
        }
        if (line.startsWith('#')) continue;
        if (auto entry = ParseHistoryEntry(line))
            contents.entries.push_back(std::move(*entry));
        else
            ++contents.skippedLines;
    }
    return contents;
}

QString HistoryFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !state.startsWith(u'/')) state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/tolvex/history");
}

WriteHistory::WriteHistory(QString fileName, rtl::FileIdentity identity)
    : fileName_(std::move(fileName)), identity_(identity)
{
    // Named after the file, for a person looking in the folder, and told
    // apart by its whole name and identity: a file that later takes the name
    // gets a history of its own.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    QString base = QFileInfo(fileName_).fileName().replace(unsafe, QStringLiteral("_")).left(64);
    if (base.isEmpty() || base.startsWith(u'.')) base.prepend(u'f');
    const QByteArray key = QFile::encodeName(fileName_) + '\0' + QByteArray::number(identity_.device) + ':'
                           + QByteArray::number(identity_.inode);
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16);
    path_ = HistoryFolder() + u'/' + base + u'-' + QString::fromLatin1(hash) + QStringLiteral(".history");
}

QByteArray WriteHistory::header() const
{
    return "# Tolvex history: the bytes each write replaced, oldest first (man tolvex).\n" + FileTag
           + QUrl::toPercentEncoding(fileName_, "/") + '\n' + IdentityTag + QByteArray::number(identity_.device) + ' '
           + QByteArray::number(identity_.inode) + '\n';
}

std::vector<HistoryEntry> WriteHistory::entries() const
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return {};
    HistoryContents contents = ReadHistoryText(file.readAll());
    if (contents.identity != identity_) return {};
    return std::move(contents.entries);
}

WriteHistory::~WriteHistory()
{
    closeKept();
}

void WriteHistory::closeKept()
{
    if (keptFd_ >= 0) ::close(keptFd_);
    keptFd_ = -1;
    tail_.reset();
}

void WriteHistory::append(const HistoryEntry& entry)
{
    const QByteArray native = QFile::encodeName(path_);
    const QByteArray entryLine = FormatHistoryEntry(entry) + '\n';
    // Writes and syncs the lines, then keeps the history open and remembers
    // where it ends, for the next append.
    const auto put = [&](int fd, const QByteArray& lines, int entries) {
        tail_.reset(); // a failed write may leave part of a line behind
        try {
            writeAndSync(fd, lines, path_);
        } catch (...) {
            if (fd == keptFd_) keptFd_ = -1;
            ::close(fd);
            throw;
        }
        struct stat st {};
        if (fd != keptFd_) {
            if (keptFd_ >= 0) ::close(keptFd_);
            keptFd_ = fd;
        }
        if (::fstat(fd, &st) == 0) tail_ = Tail{std::uint64_t(st.st_ino), std::int64_t(st.st_size), entries};
    };

    // The history as the last append left it, still under its name: only the
    // entry to add, through the descriptor kept open.
    if (tail_ && keptFd_ >= 0 && tail_->entries < MaxEntries) {
        struct stat st {};
        if (::stat(native.constData(), &st) == 0 && std::uint64_t(st.st_ino) == tail_->inode
            && std::int64_t(st.st_size) == tail_->size) {
            put(keptFd_, entryLine, tail_->entries + 1);
            return;
        }
    }
    closeKept();
    makeFolder(HistoryFolder());

    // Otherwise, as another program may have left it: read it all.
    QByteArray text;
    {
        QFile existing(path_);
        if (existing.open(QIODevice::ReadOnly)) text = existing.readAll();
    }
    HistoryContents contents = ReadHistoryText(text);
    if (!text.isEmpty() && contents.identity && *contents.identity != identity_)
        fail(path_, EEXIST); // not this file's: never written over
    if (int(contents.entries.size()) >= MaxEntries) {
        compact(text, contents);
        text.clear();
        QFile again(path_);
        if (again.open(QIODevice::ReadOnly)) text = again.readAll();
        contents.entries = ReadHistoryText(text).entries;
    }

    const bool created = text.isEmpty();
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) fail(path_, errno);
    QByteArray lines;
    if (!created && !text.endsWith('\n')) lines = "\n"; // a line cut by a crash stays alone on its line
    // A header cut short (a full disk at the first write) is written again:
    // without its identity the entries would never be listed.
    if (!contents.identity) lines += header();
    lines += entryLine;
    put(fd, lines, int(contents.entries.size()) + 1);
    if (created) syncFolder(HistoryFolder());
}

void WriteHistory::compact(const QByteArray& text, const HistoryContents& contents)
{
    // Every line but the oldest entries, in the order they stand.
    qsizetype drop = qsizetype(contents.entries.size()) - (MaxEntries - CompactSlack);
    QByteArray kept;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0) end = text.size() - 1; // the cut last line stays as it is
        const QByteArray line = text.mid(at, end - at + 1);
        at = end + 1;
        if (drop > 0 && !line.startsWith('#') && ParseHistoryEntry(line.chopped(line.endsWith('\n') ? 1 : 0))) {
            --drop;
            continue;
        }
        kept += line;
    }
    const QString temporary = path_ + QStringLiteral(".new");
    const QByteArray native = QFile::encodeName(temporary);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) fail(temporary, errno);
    try {
        writeAndSync(fd, kept, temporary);
    } catch (...) {
        ::close(fd);
        ::unlink(native.constData());
        throw;
    }
    ::close(fd);
    if (::rename(native.constData(), QFile::encodeName(path_).constData()) != 0) {
        const int error = errno;
        ::unlink(native.constData());
        fail(path_, error);
    }
    syncFolder(HistoryFolder());
}

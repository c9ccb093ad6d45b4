// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/history/HistoryFile.h"

#include "rtl/Errors.h"
#include "rtl/TextConv.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// When the history is full it keeps this many fewer entries than its bound,
// so that it is not written anew at every write.
constexpr int CompactSlack = 1000;

// The name an earlier version gave the history of a file: named after the
// file, told apart by its whole name, device and inode.
QString legacyNameOf(const QString& fileName, rtl::FileIdentity identity)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    QString base = QFileInfo(fileName).fileName().replace(unsafe, QStringLiteral("_")).left(64);
    if (base.isEmpty() || base.startsWith(u'.')) base.prepend(u'f');
    const QByteArray key = QFile::encodeName(fileName) + '\0' + QByteArray::number(identity.device) + ':'
                           + QByteArray::number(identity.inode);
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16);
    return base + u'-' + QString::fromLatin1(hash) + QStringLiteral(".history");
}

// An identity that can stand on a line of the history: printable, no blank.
bool isIdentityText(const QByteArray& identity)
{
    if (identity.isEmpty() || identity.size() > 1024) return false;
    for (char c : identity)
        if (c <= ' ' || c > '~') return false;
    return true;
}

} // namespace

struct HistoryFile::Opened {
    rtl::Descriptor fd;
    std::unique_ptr<HistoryLock> lock; // released before the descriptor closes
    QByteArray text;
    HistoryContents contents;
};

HistoryFile::HistoryFile(QString fileName, QByteArray stableIdentity, std::optional<rtl::FileIdentity> legacy)
    : fileName_(std::move(fileName)), stableIdentity_(std::move(stableIdentity)), legacy_(legacy)
{
    // Named after the identity alone, so that every name of the file finds it.
    name_ = QString::fromLatin1(QCryptographicHash::hash(stableIdentity_, QCryptographicHash::Sha256).toHex().left(32))
            + QStringLiteral(".history");
    if (legacy_) legacyName_ = legacyNameOf(fileName_, *legacy_);
}

HistoryFile HistoryFile::Of(const QString& fileName, const rtl::FileReader& file)
{
    // A device's number tells no medium from another: only a file's history
    // of an earlier version is taken over.
    return HistoryFile(fileName, file.stableIdentity(),
                       file.isBlockDevice() ? std::nullopt : std::optional(file.identity()));
}

QString HistoryFile::path() const
{
    return HistoryFolder() + u'/' + name_;
}

namespace {

HistoryEntry entryOf(const WriteRecord& write)
{
    HistoryEntry entry;
    entry.time = QDateTime::currentDateTimeUtc();
    entry.address = write.address;
    entry.before = write.before;
    entry.after = write.after;
    entry.command = write.command;
    return entry;
}

} // namespace

void HistoryFile::record(const WriteRecord& write)
{
    append(entryOf(write));
}

void HistoryFile::recordAll(const std::vector<WriteRecord>& writes)
{
    std::vector<HistoryEntry> entries;
    entries.reserve(writes.size());
    for (const WriteRecord& write : writes) entries.push_back(entryOf(write));
    appendAll(entries);
}

void HistoryFile::append(const HistoryEntry& entry)
{
    appendBatch(&entry, 1);
}

void HistoryFile::appendAll(const std::vector<HistoryEntry>& entries)
{
    for (std::size_t at = 0; at < entries.size(); at += BatchEntries)
        appendBatch(entries.data() + at, std::min(entries.size() - at, std::size_t(BatchEntries)));
}

void HistoryFile::appendBatch(const HistoryEntry* entries, std::size_t count)
{
    static_assert(BatchEntries <= CompactSlack, "a batch must fit in the room compaction leaves");
    if (!isIdentityText(stableIdentity_))
        throw rtl::IoError(QStringLiteral("L'historique ne peut pas être écrit : le fichier %1 ne peut pas être "
                                              "reconnu d'un autre.")
                                   .arg(rtl::QuotedName(fileName_)));
    QByteArray entryLines;
    for (std::size_t i = 0; i < count; ++i) entryLines += FormatHistoryEntry(entries[i]) + '\n';
    const int added = int(count);

    // The history as the last append left it, still under its name: only the
    // entries to add, through the descriptor kept open.
    if (kept_ && tail_ && tail_->entries + added <= MaxEntries) {
        const HistoryLock lock(*store_, kept_.get(), name_);
        struct stat st {};
        if (IsUnderName(*store_, kept_.get(), name_) && ::fstat(kept_.get(), &st) == 0 && st.st_size == tail_->size) {
            const Tail was = *std::exchange(tail_, std::nullopt); // a failed write may leave part of a line behind
            AppendHistoryBytes(*store_, kept_.get(), name_, entryLines);
            tail_ = Tail{was.size + entryLines.size(), was.entries + added};
            return;
        }
    }
    tail_.reset();
    kept_.reset();
    store_.reset();

    // Otherwise, as another program may have left it: read it all.
    HistoryStore store(HistoryAccess::Write);
    adoptLegacy(store);
    Opened opened = openForAppend(store);
    if (int(opened.contents.entries.size()) + added > MaxEntries) compact(store, opened);

    QByteArray lines;
    if (!opened.text.isEmpty() && !opened.text.endsWith('\n')) lines = "\n"; // a line cut by a crash stays alone on its line
    // A header cut short (a full disk at the first write) is written again:
    // without its identity the entries would never be listed.
    if (opened.contents.stableIdentity.isEmpty())
        lines += HistoryHeader(fileName_, stableIdentity_);
    else if (opened.contents.fileName != fileName_)
        lines += HistoryFileNameLine(fileName_); // the entries from here on were written under this name
    lines += entryLines;
    AppendHistoryBytes(store, opened.fd.get(), name_, lines);

    struct stat st {};
    if (::fstat(opened.fd.get(), &st) == 0)
        tail_ = Tail{std::int64_t(st.st_size), int(opened.contents.entries.size()) + added};
    opened.lock.reset();
    kept_ = std::move(opened.fd);
    store_.emplace(std::move(store));
}

HistoryFile::Opened HistoryFile::openForAppend(const HistoryStore& store)
{
    Opened opened;
    // Another writer may compact it, renaming a new history over the one
    // opened: then the one under the name is opened again.
    for (int attempt = 0;; ++attempt) {
        if (attempt == 100) store.refuse(name_, QStringLiteral("un autre programme le remplace sans cesse"));
        opened.fd = store.open(name_);
        if (!opened.fd) opened.fd = store.create(name_);
        if (!opened.fd) continue; // made by another program meanwhile
        opened.lock = std::make_unique<HistoryLock>(store, opened.fd.get(), name_);
        if (IsUnderName(store, opened.fd.get(), name_)) break;
        opened.lock.reset();
    }
    bool tooLarge = false;
    opened.text = ReadHistoryBytes(store, opened.fd.get(), name_, MaxBytes, tooLarge);
    if (tooLarge) store.refuse(name_, QStringLiteral("il est plus grand qu'un historique ne peut l'être"));
    opened.contents = ReadHistoryText(opened.text);
    if (!opened.contents.stableIdentity.isEmpty() && opened.contents.stableIdentity != stableIdentity_)
        store.refuse(name_, QStringLiteral("il est celui d'un autre fichier")); // never written over
    return opened;
}

void HistoryFile::adoptLegacy(const HistoryStore& store)
{
    if (legacyName_.isEmpty() || store.open(name_)) return;
    const rtl::Descriptor fd = store.open(legacyName_);
    if (!fd) return;
    const HistoryLock lock(store, fd.get(), legacyName_);
    if (!IsUnderName(store, fd.get(), legacyName_)) return;
    bool tooLarge = false;
    const QByteArray text = ReadHistoryBytes(store, fd.get(), legacyName_, MaxBytes, tooLarge);
    const HistoryContents contents = ReadHistoryText(text);
    if (tooLarge || contents.legacyIdentity != legacy_ || !contents.stableIdentity.isEmpty()) return; // not this file's
    // Its identity first, so that it is this file's under its new name too.
    QByteArray line = text.isEmpty() || text.endsWith('\n') ? QByteArray() : QByteArray("\n");
    line += HistoryIdentityLine(stableIdentity_);
    AppendHistoryBytes(store, fd.get(), legacyName_, line);
    store.renameNew(legacyName_, name_);
}

void HistoryFile::compact(const HistoryStore& store, Opened& opened)
{
    // Every line but the oldest entries, in the order they stand.
    qsizetype drop = qsizetype(opened.contents.entries.size()) - (MaxEntries - CompactSlack);
    QByteArray kept;
    const QByteArray& text = opened.text;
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
    // A new file that nobody else can have made, locked before it takes the
    // name, so that a writer waiting for the old one finds it in use.
    QString temporary;
    rtl::Descriptor fd = store.createUnique(name_, temporary);
    auto lock = std::make_unique<HistoryLock>(store, fd.get(), temporary);
    try {
        AppendHistoryBytes(store, fd.get(), temporary, kept);
        store.replace(temporary, name_);
    } catch (...) {
        ::unlinkat(store.folder(), QFile::encodeName(temporary).constData(), 0);
        throw;
    }
    opened.lock = std::move(lock); // the old history's lock goes only now
    opened.fd = std::move(fd);
    opened.text = kept;
    opened.contents = ReadHistoryText(kept);
}

std::vector<HistoryEntry> HistoryFile::entries() const
{
    if (!isIdentityText(stableIdentity_)) return {};
    const HistoryStore store(HistoryAccess::Read);
    if (!store.exists()) return {};
    rtl::Descriptor fd = store.open(name_);
    const bool legacy = !fd && !legacyName_.isEmpty();
    if (legacy) fd = store.open(legacyName_);
    if (!fd) return {};
    bool tooLarge = false; // what lies past the bound is damaged: only what comes before is read
    HistoryContents contents = ReadHistoryText(ReadHistoryBytes(store, fd.get(), legacy ? legacyName_ : name_, MaxBytes, tooLarge));
    const bool mine = legacy ? contents.legacyIdentity == legacy_ && contents.stableIdentity.isEmpty()
                             : contents.stableIdentity == stableIdentity_;
    if (!mine) return {};
    return std::move(contents.entries);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/history/HistoryEntry.h"

#include "rtl/TextConv.h"

#include <QRegularExpression>
#include <QUrl>

#include <cctype>
#include <zlib.h>

namespace {

// Every tag starts with '#', which keeps its line out of the entries: compaction drops only lines
// without it.
const QByteArray FileTag = "# file ";
const QByteArray StableIdentityTag = "# stable-identity ";
const QByteArray LegacyIdentityTag = "# identity ";

// An empty text passes, so the caller tests for that itself. The cast matters because isxdigit is
// undefined for a negative char.
bool isHex(const QByteArray& text)
{
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

QByteArray checksumOf(QByteArrayView fields)
{
    const auto crc = crc32_z(0, reinterpret_cast<const Bytef*>(fields.data()), std::size_t(fields.size()));
    return rtl::IntToHex(std::uint64_t(crc), 8).toLatin1();
}

// The one place that lays out an entry's text: FormatHistoryEntry writes it and ParseHistoryEntry
// compares against it, so a change here makes older lines unreadable. A single space parts the
// fields, so none may hold one.
QByteArray fieldsOf(const HistoryEntry& entry)
{
    return entry.time.toUTC().toString(Qt::ISODateWithMs).toLatin1() + ' '
           + rtl::IntToHex(std::uint64_t(entry.address), 16).toLatin1() + ' ' + entry.before.toHex().toUpper() + ' '
           + entry.after.toHex().toUpper() + ' ' + entry.command.toLatin1();
}

} // namespace

QByteArray FormatHistoryEntry(const HistoryEntry& entry)
{
    const QByteArray fields = fieldsOf(entry);
    return fields + ' ' + checksumOf(fields);
}

std::optional<HistoryEntry> ParseHistoryEntry(const QByteArray& line)
{
    if (line.size() > MaxHistoryLineBytes) return std::nullopt;
    QList<QByteArray> fields = line.split(' ');
    // Six fields are an entry with its checksum, five one without.
    const bool checked = fields.size() == 6;
    if (!checked && fields.size() != 5) return std::nullopt;
    // The checksum covers the line up to the space before it: with "1F5A18D9" at the end, the last
    // nine bytes are left out.
    if (checked && fields[5] != checksumOf(QByteArrayView(line).chopped(fields[5].size() + 1))) return std::nullopt;
    HistoryEntry entry;
    entry.time = QDateTime::fromString(QString::fromLatin1(fields[0]), Qt::ISODateWithMs);
    if (!entry.time.isValid() || entry.time.timeSpec() != Qt::UTC || !fields[0].endsWith('Z')) return std::nullopt;
    const auto address = rtl::HexToUInt64(QString::fromLatin1(fields[1]));
    // Sixteen digits can exceed a signed offset: 8000000000000000 would turn negative in the cast
    // below, so it is refused here.
    if (fields[1].size() != 16 || !address || *address > std::uint64_t(INT64_MAX)) return std::nullopt;
    entry.address = std::int64_t(*address);
    for (const auto& [field, bytes] : {std::pair{&fields[2], &entry.before}, std::pair{&fields[3], &entry.after}}) {
        // fromHex skips characters that are not hexadecimal instead of failing, so the digits are
        // checked first.
        if (field->isEmpty() || field->size() % 2 != 0 || !isHex(*field)) return std::nullopt;
        *bytes = QByteArray::fromHex(*field);
    }
    // A write replaces bytes in place, so both sides have the same length.
    if (entry.before.size() != entry.after.size()) return std::nullopt;
    // The bytes must lie where a file can hold them: the address plus the
    // length fits a file offset.
    if (entry.address > INT64_MAX - entry.after.size()) return std::nullopt;
    static const QRegularExpression word(QStringLiteral("^[A-Za-z][A-Za-z-]{0,63}$"));
    entry.command = QString::fromLatin1(fields[4]);
    if (!word.match(entry.command).hasMatch()) return std::nullopt;
    // Written back, the line must be the same: one text for one entry.
    if ((checked ? FormatHistoryEntry(entry) : fieldsOf(entry)) != line) return std::nullopt;
    return entry;
}

QString EntryTimeText(const HistoryEntry& entry)
{
    return entry.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString BytesText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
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
        // The position moves past the line feed before the line is looked at, so each "continue"
        // below goes on with the next line.
        const QByteArray line = text.mid(at, end - at);
        at = end + 1;
        if (line.startsWith(FileTag)) {
            contents.fileName = QUrl::fromPercentEncoding(line.mid(FileTag.size()));
            continue;
        }
        if (line.startsWith(StableIdentityTag)) {
            contents.stableIdentity = line.mid(StableIdentityTag.size());
            continue;
        }
        if (line.startsWith(LegacyIdentityTag)) {
            // "# identity 2049 131" gives device 2049 and inode 131. A malformed line leaves the
            // identity as it was.
            const QList<QByteArray> numbers = line.mid(LegacyIdentityTag.size()).split(' ');
            bool deviceOk = false, inodeOk = false;
            if (numbers.size() == 2) {
                const rtl::FileIdentity identity{numbers[0].toULongLong(&deviceOk), numbers[1].toULongLong(&inodeOk)};
                if (deviceOk && inodeOk) contents.legacyIdentity = identity;
            }
            continue;
        }
        // Other comments are passed over without counting as skipped lines.
        if (line.startsWith('#')) continue;
        if (auto entry = ParseHistoryEntry(line)) {
            // An entry takes the name from the nearest "# file" line above it, so a renamed file's
            // older entries keep the older name.
            entry->fileName = contents.fileName;
            contents.entries.push_back(std::move(*entry));
        } else {
            ++contents.skippedLines;
        }
    }
    return contents;
}

QByteArray HistoryFileNameLine(const QString& fileName)
{
    // Percent-encoding keeps a name with a line feed on one line: "/a b" is written "/a%20b", and
    // the slashes stay readable. ReadHistoryText decodes it.
    return FileTag + QUrl::toPercentEncoding(fileName, "/") + '\n';
}

QByteArray HistoryIdentityLine(const QByteArray& stableIdentity)
{
    // The identity is written as it is, so it must hold no line feed; HistoryFile checks that
    // before it appends.
    return StableIdentityTag + stableIdentity + '\n';
}

QByteArray HistoryHeader(const QString& fileName, const QByteArray& stableIdentity)
{
    return "# Tolvex history: the bytes each write replaced, oldest first (man tolvex).\n"
           + HistoryFileNameLine(fileName) + HistoryIdentityLine(stableIdentity);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// The write history's reader on arbitrary text, and its writer's lines read
// back among hostile ones: any bytes read without a crash, as the format
// says; entries written under a real header read back the same, in order,
// each with the name of the "# file" line before it; a line damaged in any
// byte, reaching past any file's end or too long is skipped and every other
// kept; a last line without its line feed (a write cut short by a crash) is
// never read.

#include "FuzzSupport.h"
#include "core/history/HistoryFile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTime>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <vector>

namespace {

constexpr int MaxItems = 64;
constexpr std::int64_t MaxOffset = std::numeric_limits<std::int64_t>::max();

// A history's first lines, as the writer makes them for a file, with what
// they name.
struct Header {
    QByteArray text;
    QString fileName;
    QByteArray identity;
};
std::vector<Header> headers;

const std::array<const char*, 5> Commands = {"Edit", "Edit-Undo", "Patch-strings", "Patch-strings-Undo", "Put-back"};

const QByteArray FileTag = "# file ";
const QByteArray IdentityTag = "# stable-identity ";
const QByteArray LegacyTag = "# identity ";

QString show(const QByteArray& line)
{
    return QString::fromLatin1(line.left(300));
}

QString show(const HistoryEntry& entry)
{
    return show(FormatHistoryEntry(entry)) + QStringLiteral(" under ") + entry.fileName;
}

// The CRC-32 of zlib and PNG (reflected polynomial 04C11DB7, all ones in
// and out), kept here so that a wrong table in the program cannot hide
// behind the same wrong table in its check.
std::uint32_t crc32Of(QByteArrayView bytes)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char b : bytes) crc = table[(crc ^ std::uint8_t(b)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

QByteArray upperHex(std::uint64_t value, int digits)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QByteArray text(digits, '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) text[i] = hex[value & 15];
    return text;
}

QByteArray checksumOf(QByteArrayView fields)
{
    return upperHex(crc32Of(fields), 8);
}

bool isUpperHex(const QByteArray& text)
{
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

bool isDigits(const QByteArray& text)
{
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return !text.isEmpty();
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// The line's text of a time: "YYYY-MM-DDTHH:MM:SS.mmmZ", in UTC.
QByteArray timeText(const QDateTime& time)
{
    const QDateTime utc = time.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             t.second(), t.msec())
        .toLatin1();
}

// An entry's fields as a line lays them out; the address as its 16 digits,
// whatever it is, so that lines no writer makes can be made too.
QByteArray fieldsText(const QByteArray& time, std::uint64_t address, const QByteArray& before, const QByteArray& after,
                      const QByteArray& command)
{
    return time + ' ' + upperHex(address, 16) + ' ' + before.toHex().toUpper() + ' ' + after.toHex().toUpper() + ' '
           + command;
}

QByteArray withChecksum(const QByteArray& fields)
{
    return fields + ' ' + checksumOf(fields);
}

// The line of an entry, with its checksum, or as earlier versions wrote it.
QByteArray lineOf(const HistoryEntry& entry, bool checked)
{
    const QByteArray fields = fieldsText(timeText(entry.time), std::uint64_t(entry.address), entry.before, entry.after,
                                         entry.command.toLatin1());
    return checked ? withChecksum(fields) : fields;
}

// The entry a line holds by the documented format, written independently of
// the reader: "YYYY-MM-DDTHH:MM:SS.mmmZ", 16 upper-case hexadecimal digits of
// an address below 2^63, the bytes before and after as upper-case pairs (as
// many, at least one), a command of a letter and up to 63 letters or
// hyphens, and the CRC-32 of all that as 8 upper-case hexadecimal digits;
// one space between fields, at most MaxHistoryLineBytes in all. Lines of
// earlier versions have no checksum. The bytes must end within a file's
// reach: the address plus their count is at most 2^63 - 1.
std::optional<HistoryEntry> expectedEntry(const QByteArray& line)
{
    if (line.size() > MaxHistoryLineBytes) return std::nullopt;
    QList<QByteArray> f = line.split(' ');
    if (f.size() == 6) {
        if (f[5] != checksumOf(QByteArrayView(line).first(line.size() - f[5].size() - 1))) return std::nullopt;
        f.removeLast();
    }
    if (f.size() != 5) return std::nullopt;

    const QByteArray& t = f[0];
    if (t.size() != 24 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' || t[19] != '.'
        || t[23] != 'Z')
        return std::nullopt;
    const auto number = [&](int at, int n) { return isDigits(t.mid(at, n)) ? t.mid(at, n).toInt() : -1; };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2), ms = number(20, 3);
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || ms < 0) return std::nullopt;

    if (f[1].size() != 16 || !isUpperHex(f[1]) || f[1][0] > '7') return std::nullopt;
    for (int i : {2, 3})
        if (f[i].isEmpty() || f[i].size() % 2 != 0 || !isUpperHex(f[i])) return std::nullopt;
    if (f[2].size() != f[3].size()) return std::nullopt;
    const std::int64_t address = std::int64_t(f[1].toULongLong(nullptr, 16));
    if (address > MaxOffset - f[2].size() / 2) return std::nullopt;

    const QByteArray& c = f[4];
    const auto letter = [](char x) { return (x >= 'A' && x <= 'Z') || (x >= 'a' && x <= 'z'); };
    if (c.isEmpty() || c.size() > 64 || !letter(c[0])) return std::nullopt;
    for (char x : c)
        if (!letter(x) && x != '-') return std::nullopt;

    HistoryEntry entry;
    entry.time = QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
    entry.address = address;
    entry.before = QByteArray::fromHex(f[2]);
    entry.after = QByteArray::fromHex(f[3]);
    entry.command = QString::fromLatin1(c);
    return entry;
}

// The name a "# file" line gives: percent-encoded UTF-8, a "%" and two
// hexadecimal digits of either case for a byte. None when a "%" lacks its
// digits: no writer makes that, and the reader may make of it what it likes
// as long as it is one name for all the entries after it.
std::optional<QString> expectedName(const QByteArray& encoded)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            bytes += encoded[i];
            continue;
        }
        if (i + 2 >= encoded.size()) return std::nullopt;
        const int high = hexValue(encoded[i + 1]), low = hexValue(encoded[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += char(high << 4 | low);
        i += 2;
    }
    return QString::fromUtf8(bytes);
}

QByteArray percentEncoded(const QByteArray& bytes, bool lowerCase)
{
    QByteArray text;
    for (char c : bytes) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
                           || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) text += c;
        else text += '%' + (lowerCase ? upperHex(std::uint8_t(c), 2).toLower() : upperHex(std::uint8_t(c), 2));
    }
    return text;
}

// What a "# identity <device> <inode>" line of an earlier version does to
// the identity read so far: two decimal numbers give it; anything that can
// be no number leaves it; the rest (signs, blanks around the digits, a NUL
// and what follows it) the reader may read either way, so the identity is
// then no longer known.
enum class LegacyLine { Sets, Leaves, Unsure };

std::optional<std::uint64_t> decimal(const QByteArray& digits)
{
    std::uint64_t value = 0;
    for (char c : digits) {
        const std::uint64_t digit = std::uint64_t(c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

LegacyLine legacyLine(const QByteArray& rest, rtl::FileIdentity& identity)
{
    const QList<QByteArray> numbers = rest.split(' ');
    if (numbers.size() != 2) return LegacyLine::Leaves;
    bool plain = true;
    for (const QByteArray& n : numbers) {
        if (n.isEmpty()) return LegacyLine::Leaves;
        const qsizetype nul = n.indexOf('\0');
        for (char c : nul < 0 ? n : n.left(nul))
            if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '\t' || c == '\n' || c == '\v' || c == '\f'
                  || c == '\r'))
                return LegacyLine::Leaves;
        plain = plain && isDigits(n);
    }
    if (!plain) return LegacyLine::Unsure;
    const auto device = decimal(numbers[0]), inode = decimal(numbers[1]);
    if (!device || !inode) return LegacyLine::Leaves;
    identity = {*device, *inode};
    return LegacyLine::Sets;
}

// What the oracle makes of each complete line of a history, and of it all.
struct ExpectedLine {
    enum Kind { Comment, Entry, Skipped } kind = Comment;
    QByteArray text;
    bool fileLine = false;       // a "# file" line
    std::optional<QString> name; // the name it gives, when the oracle knows it
};

struct Expected {
    std::vector<ExpectedLine> lines;
    std::vector<HistoryEntry> entries; // fileName set when its "# file" line's name is known
    std::vector<std::size_t> spans;    // per entry: how many "# file" lines stand before it
    std::vector<std::optional<QString>> names{QString()}; // per span: its name, when known
    QByteArray identity;
    bool legacyKnown = true;
    std::optional<rtl::FileIdentity> legacy;
    int skipped = 0;
    bool cutLastLine = false;
};

// A history by the format: a "# file" line names the entries after it (none
// before the first), "# stable-identity" gives the identity as it stands
// and "# identity" that of an earlier version, the last of each counting;
// any other line starting with "#" is a comment; every other complete line
// is an entry or skipped.
Expected expectedContents(const QByteArray& text)
{
    Expected expected;
    const QList<QByteArray> lines = text.split('\n');
    expected.cutLastLine = !lines.last().isEmpty();
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) { // the last piece has no line feed
        ExpectedLine line;
        line.text = lines[i];
        if (line.text.startsWith(FileTag)) {
            line.fileLine = true;
            line.name = expectedName(line.text.mid(FileTag.size()));
            expected.names.push_back(line.name);
        } else if (line.text.startsWith(IdentityTag)) {
            expected.identity = line.text.mid(IdentityTag.size());
        } else if (line.text.startsWith(LegacyTag)) {
            rtl::FileIdentity identity;
            switch (legacyLine(line.text.mid(LegacyTag.size()), identity)) {
            case LegacyLine::Sets:
                expected.legacy = identity;
                expected.legacyKnown = true;
                break;
            case LegacyLine::Unsure: expected.legacyKnown = false; break;
            case LegacyLine::Leaves: break;
            }
        } else if (!line.text.startsWith('#')) {
            if (auto entry = expectedEntry(line.text)) {
                line.kind = ExpectedLine::Entry;
                entry->fileName = expected.names.back().value_or(QString());
                expected.entries.push_back(*entry);
                expected.spans.push_back(expected.names.size() - 1);
            } else {
                line.kind = ExpectedLine::Skipped;
                ++expected.skipped;
            }
        }
        expected.lines.push_back(line);
    }
    return expected;
}

// One line read as an entry: the reader agrees with the format, and what it
// reads writes back to the same line (with its checksum added when it had
// none), by the writer and by the format.
std::optional<HistoryEntry> checkLine(const QByteArray& line)
{
    const auto read = ParseHistoryEntry(line);
    const auto expected = expectedEntry(line);
    FUZZ_CHECK(read.has_value() == expected.has_value(),
               (read ? QStringLiteral("read, not an entry: ") : QStringLiteral("not read, an entry: ")) + show(line));
    if (!read) return std::nullopt;
    FUZZ_CHECK(*read == *expected, show(line) + QStringLiteral(" read as ") + show(*read));
    const bool checked = line.count(' ') == 5;
    const QByteArray again = FormatHistoryEntry(*read);
    FUZZ_CHECK(again == (checked ? line : withChecksum(line)),
               show(line) + QStringLiteral(" written back as ") + show(again));
    FUZZ_CHECK(lineOf(*read, checked) == line, show(line));
    return read;
}

// Any bytes: no crash, each complete line an entry or skipped as the
// oracle says, each entry under the name of the "# file" line before it,
// the header's lines followed, the last line without a line feed never read.
std::pair<HistoryContents, Expected> checkText(const QByteArray& text)
{
    const HistoryContents contents = ReadHistoryText(text);
    const Expected expected = expectedContents(text);

    for (const ExpectedLine& line : expected.lines)
        if (line.kind != ExpectedLine::Comment) checkLine(line.text);

    FUZZ_CHECK(contents.entries.size() == expected.entries.size(),
               QStringLiteral("%1 entries read, %2 in the text")
                   .arg(contents.entries.size())
                   .arg(expected.entries.size()));
    std::map<std::size_t, QString> namesRead; // of the spans whose name the oracle does not know
    for (std::size_t i = 0; i < expected.entries.size(); ++i) {
        HistoryEntry read = contents.entries[i];
        const std::size_t span = expected.spans[i];
        if (!expected.names[span]) {
            const auto seen = namesRead.try_emplace(span, read.fileName).first;
            FUZZ_CHECK(seen->second == read.fileName, QStringLiteral("entry %1 under %2, the one before under %3")
                                                          .arg(i).arg(read.fileName, seen->second));
            if (span + 1 == expected.names.size())
                FUZZ_CHECK(read.fileName == contents.fileName,
                           read.fileName + QStringLiteral(" / ") + contents.fileName);
            read.fileName = expected.entries[i].fileName;
        }
        FUZZ_CHECK(read == expected.entries[i],
                   QStringLiteral("entry %1 read as %2, is %3")
                       .arg(i)
                       .arg(show(contents.entries[i]), show(expected.entries[i])));
        // Written anew, it reads back the same; but a line of an earlier
        // version within a checksum's length of the limit is then too long:
        // the program keeps such lines as they are, never writes them anew.
        const QByteArray line = FormatHistoryEntry(contents.entries[i]);
        const auto again = ParseHistoryEntry(line);
        if (line.size() > MaxHistoryLineBytes) {
            FUZZ_CHECK(!again, show(line));
            continue;
        }
        FUZZ_CHECK(again && again->fileName.isEmpty(), show(contents.entries[i]));
        HistoryEntry named = *again;
        named.fileName = contents.entries[i].fileName;
        FUZZ_CHECK(named == contents.entries[i], show(contents.entries[i]));
    }
    if (expected.names.back())
        FUZZ_CHECK(contents.fileName == *expected.names.back(),
                   QStringLiteral("file name %1, is %2").arg(contents.fileName, *expected.names.back()));
    FUZZ_CHECK(contents.stableIdentity == expected.identity,
               QStringLiteral("identity %1, is %2").arg(show(contents.stableIdentity), show(expected.identity)));
    if (expected.legacyKnown) FUZZ_CHECK(contents.legacyIdentity == expected.legacy, QStringLiteral("legacy identity"));
    FUZZ_CHECK(contents.skippedLines == expected.skipped,
               QStringLiteral("%1 lines skipped, %2 expected").arg(contents.skippedLines).arg(expected.skipped));
    FUZZ_CHECK(contents.cutLastLine == expected.cutLastLine,
               QStringLiteral("cut last line: %1").arg(contents.cutLastLine));
    return {contents, expected};
}

std::uint64_t word64(FuzzInput& input)
{
    const std::uint64_t low = input.word32();
    return std::uint64_t(input.word32()) << 32 | low;
}

QDateTime makeTime(FuzzInput& input, int kind)
{
    constexpr std::int64_t First = -62135596800000;  // 0001-01-01T00:00:00.000Z
    constexpr std::int64_t Last = 253402300799999;   // 9999-12-31T23:59:59.999Z
    constexpr std::int64_t Recent = 1735689600000;   // 2025-01-01T00:00:00.000Z
    static constexpr std::int64_t edges[] = {0, -1, First, Last, 951782400000 /* 2000-02-29 */, 2147483648000,
                                             946684799999, 4102444800000 /* 2100-01-01 */};
    std::int64_t ms = 0;
    switch (kind) {
    case 0: ms = Recent + std::int64_t(input.word32()); break;
    case 1: ms = std::int64_t(input.word32()) * 1000 + input.word32() % 1000; break;
    case 2: ms = First + std::int64_t(word64(input) % std::uint64_t(Last - First + 1)); break;
    default: ms = edges[input.byte() % std::size(edges)]; break;
    }
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// An address where `count` bytes fit in a file: the largest ones end at
// the last offset a file can have.
std::int64_t makeAddress(FuzzInput& input, int kind, int count)
{
    static constexpr std::int64_t edges[] = {0, 0xFFFFFFFF, 0x100000000, 0x7FFFFFFF, 0x80000000, MaxOffset};
    std::int64_t address = 0;
    switch (kind) {
    case 0: address = std::int64_t(input.word32()); break;
    case 1: address = std::int64_t(input.byte() + 1) << 32 | input.word32(); break; // past 4 GiB
    case 2: address = std::int64_t(word64(input) & std::uint64_t(MaxOffset)); break;
    default: address = edges[input.byte() % std::size(edges)]; break;
    }
    return std::min(address, MaxOffset - count);
}

QByteArray makeBytes(FuzzInput& input, int count)
{
    QByteArray bytes = input.bytes(std::size_t(count));
    return bytes + QByteArray(count - bytes.size(), '\0');
}

QString makeCommand(FuzzInput& input, int kind, int length = 0)
{
    if (kind < int(Commands.size()) && length == 0) return QString::fromLatin1(Commands[std::size_t(kind)]);
    static const QByteArray letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-";
    if (length == 0) length = 1 + input.byte() % 64;
    QString command;
    for (int i = 0; i < length; ++i)
        command += QChar(letters[input.byte() % (i == 0 ? letters.size() - 1 : letters.size())]);
    return command;
}

// How many bytes a write has: mostly a few, sometimes up to the most one
// write records.
int makeCount(FuzzInput& input)
{
    const std::uint8_t b = input.byte();
    if (b < 0xE0) return 1 + b;
    if (b < 0xF0) return 1 + int(input.word32() % WriteRecord::MaxBytes);
    return WriteRecord::MaxBytes - (b & 0xF);
}

HistoryEntry makeEntry(FuzzInput& input, std::uint8_t kinds)
{
    HistoryEntry entry;
    entry.time = makeTime(input, kinds & 3);
    const std::int64_t address = makeAddress(input, (kinds >> 2) & 3, 0);
    const int count = makeCount(input);
    entry.address = std::min(address, MaxOffset - count);
    entry.before = makeBytes(input, count);
    entry.after = makeBytes(input, count);
    entry.command = makeCommand(input, input.byte() % 8);
    return entry;
}

// An entry whose line is exactly `length` bytes long, with its checksum or
// without: its bytes and command sized to fill it.
HistoryEntry makeEntryOfLength(FuzzInput& input, std::uint8_t kinds, int length, bool checked)
{
    const int fixed = 24 + 16 + 4 + (checked ? 9 : 0); // time, address, separators, checksum
    const int room = length - fixed;                    // 4 hexadecimal digits a byte, and the command
    const int command = (room % 4 == 0 ? 4 : room % 4) + 4 * (input.byte() % 16);
    const int count = (room - command) / 4;
    HistoryEntry entry;
    entry.time = makeTime(input, kinds & 3);
    entry.address = makeAddress(input, (kinds >> 2) & 3, count);
    entry.before = makeBytes(input, count);
    entry.after = makeBytes(input, count);
    entry.command = makeCommand(input, 0, command);
    FUZZ_CHECK(lineOf(entry, checked).size() == length, show(lineOf(entry, checked)));
    return entry;
}

// Input bytes up to the next line feed (consumed) or the end.
QByteArray takeLine(FuzzInput& input)
{
    QByteArray line;
    while (input.left() > 0) {
        const char c = char(input.byte());
        if (c == '\n') break;
        line += c;
    }
    return line;
}

// What a line of checkWritten was made to be.
struct Intent {
    enum Kind {
        Header,  // a line of the writer's header
        Entry,   // an entry: read as `entry`
        Damaged, // never an entry
        Flipped, // an entry's line with one byte changed: never read by its checksum
        Name,    // a "# file" line giving `name`, when it is known
        Comment, // a "#" line, never an entry
        Any,     // bytes of the input: the oracle decides
    } kind = Any;
    HistoryEntry entry;
    std::optional<QString> name;
};

// A writer's line with one byte changed, anywhere, in a separator or in the
// checksum; never into a line feed, which would make two lines.
QByteArray flipped(FuzzInput& input, QByteArray line)
{
    const std::uint8_t where = input.byte();
    qsizetype at = 0;
    switch (where % 4) {
    case 2: { // a separator
        const int nth = (where / 4) % 5;
        for (int i = 0; i <= nth; ++i) at = line.indexOf(' ', i == 0 ? 0 : at + 1);
        break;
    }
    case 3: at = line.size() - 8 + (where / 4) % 8; break; // the checksum
    default: at = qsizetype(input.word32() % std::uint32_t(line.size())); break;
    }
    char c = char(line[at] ^ char(input.byte()));
    if (c == line[at] || c == '\n') c = char(line[at] ^ 0x20); // a writer's line holds no '*'
    line[at] = c;
    return line;
}

// A line made from the input, and what it was made to be. Bit 7 of `kinds`
// clear: bits 0-3 choose the time and the address, bits 4-6 the line.
std::pair<QByteArray, Intent> makeLine(FuzzInput& input, std::uint8_t kinds, std::vector<HistoryEntry>& written)
{
    Intent intent;
    switch ((kinds >> 4) & 7) {
    case 0: { // the writer's own
        intent = {Intent::Entry, makeEntry(input, kinds), {}};
        const QByteArray line = FormatHistoryEntry(intent.entry);
        FUZZ_CHECK(line == lineOf(intent.entry, true), QStringLiteral("written as ") + show(line));
        FUZZ_CHECK(expectedEntry(line) == intent.entry, QStringLiteral("written as ") + show(line));
        written.push_back(intent.entry);
        return {line, intent};
    }
    case 1: // the writer's, damaged
        return {flipped(input, FormatHistoryEntry(makeEntry(input, kinds))), {Intent::Flipped, {}, {}}};
    case 2: // as earlier versions wrote it
        intent = {Intent::Entry, makeEntry(input, kinds), {}};
        return {lineOf(intent.entry, false), intent};
    case 3: { // the checksum right, the bytes past any file's end
        const HistoryEntry entry = makeEntry(input, kinds);
        const std::uint8_t how = input.byte();
        const std::uint64_t count = std::uint64_t(entry.after.size());
        std::uint64_t address = 0;
        switch ((how >> 1) & 3) {
        case 0: address = std::uint64_t(MaxOffset) - count + 1 + input.word32() % count; break;
        case 1: address = std::uint64_t(MaxOffset); break;
        case 2: address = std::uint64_t(1) << 63 | word64(input); break;
        default: address = std::numeric_limits<std::uint64_t>::max(); break;
        }
        const QByteArray fields =
            fieldsText(timeText(entry.time), address, entry.before, entry.after, entry.command.toLatin1());
        return {how & 1 ? fields : withChecksum(fields), {Intent::Damaged, {}, {}}};
    }
    case 4: // as long as a line may be
    case 5: { // a byte longer
        const bool past = (kinds >> 4 & 7) == 5;
        const bool checked = !(input.byte() & 1);
        intent.entry = makeEntryOfLength(input, kinds, MaxHistoryLineBytes + (past ? 1 : 0), checked);
        intent.kind = past ? Intent::Damaged : Intent::Entry;
        return {lineOf(intent.entry, checked), intent};
    }
    case 6: { // the name the entries after it were written under
        const std::uint8_t how = input.byte();
        switch (how & 3) {
        case 0: {
            const QString name = input.textField();
            const QByteArray line = HistoryFileNameLine(name);
            FUZZ_CHECK(line.endsWith('\n') && line.count('\n') == 1, show(line));
            // The name as UTF-8 carries it: a lone surrogate does not survive.
            return {line.chopped(1), {Intent::Name, {}, QString::fromUtf8(name.toUtf8())}};
        }
        case 1: {
            const QByteArray raw = takeLine(input);
            return {FileTag + percentEncoded(raw, how & 4), {Intent::Name, {}, QString::fromUtf8(raw)}};
        }
        case 2: return {FileTag + takeLine(input), {Intent::Name, {}, {}}};
        default: return {"# file" + takeLine(input), {Intent::Comment, {}, {}}};
        }
    }
    default: { // the identity, of this version or an earlier one
        const std::uint8_t how = input.byte();
        switch (how & 3) {
        case 0: {
            const QByteArray line = HistoryIdentityLine(takeLine(input));
            FUZZ_CHECK(line.endsWith('\n') && line.count('\n') == 1, show(line));
            return {line.chopped(1), {Intent::Comment, {}, {}}};
        }
        case 1: return {"# stable-identity" + takeLine(input), {Intent::Comment, {}, {}}};
        case 2: return {LegacyTag + takeLine(input), {Intent::Comment, {}, {}}};
        default: return {'#' + takeLine(input), {Intent::Comment, {}, {}}};
        }
    }
    }
}

// Entries written under a header, with damaged, hostile and garbage lines
// among them, and something after the last line feed: each line is what it
// was made to be, every entry read back in order under the name it was
// written under, the damaged lines skipped, the end never read.
void checkWritten(FuzzInput& input, std::uint8_t op)
{
    const Header& header = headers[(op >> 1) % headers.size()];
    const int tailKind = (op >> 3) & 3;
    const QByteArray tailBytes = input.bytes(input.byte()).replace('\n', "");

    std::vector<HistoryEntry> written; // by the writer
    std::vector<Intent> intents(std::size_t(header.text.count('\n')), Intent{Intent::Header, {}, {}});
    QByteArray text = header.text;
    for (int i = 0; i < MaxItems && input.left() > 0; ++i) {
        const std::uint8_t kinds = input.byte();
        auto [line, intent] = kinds & 0x80 ? std::pair{takeLine(input), Intent{}} : makeLine(input, kinds, written);
        text += line + '\n';
        intents.push_back(intent);
    }

    QByteArray tail;
    switch (tailKind) {
    case 1: tail = tailBytes; break;
    case 2: // the writer's own line, cut short anywhere, or whole but for its line feed
        if (!written.empty()) {
            const QByteArray line = FormatHistoryEntry(written[tailBytes.size() % written.size()]);
            tail = line.left(tailBytes.isEmpty() ? line.size() : std::uint8_t(tailBytes[0]) % (line.size() + 1));
        }
        break;
    case 3: // a whole line but for its line feed
        if (!written.empty()) tail = FormatHistoryEntry(written.back());
        break;
    default: break;
    }

    const auto [whole, expected] = checkText(text);
    const HistoryContents cut = checkText(text + tail).first;

    // Each line as it was made, by the oracle; the reader agrees with the
    // oracle (checkText), and so with what was written.
    FUZZ_CHECK(expected.lines.size() == intents.size(), QStringLiteral("%1 lines").arg(expected.lines.size()));
    std::optional<QString> name = header.fileName; // the name the entries are under, while known
    std::optional<QByteArray> identity = header.identity;
    std::size_t entry = 0;
    for (std::size_t i = 0; i < intents.size(); ++i) {
        const Intent& intent = intents[i];
        const ExpectedLine& line = expected.lines[i];
        const QString where = QStringLiteral("line %1: ").arg(i) + show(line.text);
        switch (intent.kind) {
        case Intent::Header:
        case Intent::Comment: FUZZ_CHECK(line.kind == ExpectedLine::Comment, where); break;
        case Intent::Entry: {
            FUZZ_CHECK(line.kind == ExpectedLine::Entry, where);
            HistoryEntry read = whole.entries[entry];
            if (name) FUZZ_CHECK(read.fileName == *name, where + QStringLiteral(" under ") + read.fileName);
            read.fileName.clear();
            FUZZ_CHECK(read == intent.entry, where + QStringLiteral(" read as ") + show(read));
            break;
        }
        case Intent::Damaged: FUZZ_CHECK(line.kind == ExpectedLine::Skipped, where); break;
        case Intent::Flipped:
            // Merging the command and an all-letter checksum can make a line
            // of an earlier version, without a checksum: read as that.
            // A "#" made of its first byte makes a comment.
            FUZZ_CHECK(line.kind != ExpectedLine::Entry || line.text.count(' ') == 4, where);
            break;
        case Intent::Name:
            FUZZ_CHECK(line.kind == ExpectedLine::Comment && line.fileLine, where);
            if (intent.name)
                FUZZ_CHECK(line.name == intent.name,
                           where + QStringLiteral(" names ") + line.name.value_or(QStringLiteral("?")));
            break;
        case Intent::Any: break;
        }
        if (intent.kind == Intent::Header) continue; // as the header says
        if (line.text.startsWith(FileTag)) name = intent.name;
        if (line.text.startsWith(IdentityTag))
            identity = intent.kind == Intent::Comment ? std::optional(line.text.mid(IdentityTag.size())) : std::nullopt;
        if (line.kind == ExpectedLine::Entry) ++entry;
    }
    if (name) FUZZ_CHECK(whole.fileName == *name, whole.fileName);
    if (identity) FUZZ_CHECK(whole.stableIdentity == *identity, QStringLiteral("identity changed"));

    // What follows the last line feed is never read.
    FUZZ_CHECK(cut.entries == whole.entries && cut.skippedLines == whole.skippedLines && cut.fileName == whole.fileName
                   && cut.stableIdentity == whole.stableIdentity && cut.legacyIdentity == whole.legacyIdentity,
               show(tail));
    FUZZ_CHECK(!whole.cutLastLine, QStringLiteral("a cut line where there is none"));
    FUZZ_CHECK(cut.cutLastLine == !tail.isEmpty(), show(tail));
}

// The header the writer puts before a file's first entry: taken from a real
// history, made in a temporary state folder (`folder`), so that it is the
// writer's own.
Header writtenHeader(const QString& folder, const QString& fileName, const QByteArray& identity)
{
    HistoryEntry entry;
    entry.time = QDateTime::fromMSecsSinceEpoch(1797431405123, Qt::UTC); // 2026-12-16T14:30:05.123Z
    entry.address = 0x3F0;
    entry.before = "AB";
    entry.after = "XX";
    entry.command = QStringLiteral("Edit");
    HistoryFile history(fileName, identity);
    FUZZ_CHECK(history.path().startsWith(folder + u'/'), history.path());
    history.append(entry);
    std::vector<HistoryEntry> read = history.entries();
    FUZZ_CHECK(read.size() == 1 && read[0].fileName == fileName, history.path());
    read[0].fileName.clear();
    FUZZ_CHECK(read[0] == entry, history.path());

    QFile file(history.path());
    FUZZ_CHECK(file.open(QIODevice::ReadOnly), history.path());
    const QByteArray text = file.readAll();
    // The checksum as zlib's crc32 gives it for the line's fields.
    const QByteArray line = "2026-12-16T14:30:05.123Z 00000000000003F0 4142 5858 Edit 1F5A18D9\n";
    FUZZ_CHECK(text.endsWith(line), QString::fromUtf8(text));
    const Header header{text.chopped(line.size()), fileName, identity};
    const HistoryContents contents = ReadHistoryText(header.text);
    FUZZ_CHECK(contents.fileName == fileName && contents.stableIdentity == identity && contents.entries.empty()
                   && contents.skippedLines == 0 && !contents.cutLastLine,
               QString::fromUtf8(header.text));
    const Expected expected = expectedContents(header.text);
    FUZZ_CHECK(expected.names.back() == fileName && expected.identity == identity && expected.entries.empty()
                   && expected.skipped == 0,
               QString::fromUtf8(header.text));
    return header;
}

void makeHeaders()
{
    // The oracle's checksum, by the check value every CRC-32 of zlib's kind gives.
    FUZZ_CHECK(crc32Of("123456789") == 0xCBF43926u, QStringLiteral("CRC-32 table"));

    // The runner's scratch folder, else memory, else the temporary folder:
    // never the user's own state folder.
    QString parent = qEnvironmentVariable("TOLVEX_FUZZ_TMP");
    if (parent.isEmpty())
        parent = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    QTemporaryDir dir(parent + QStringLiteral("/tolvex-fuzz-XXXXXX"));
    FUZZ_CHECK(dir.isValid(), parent);
    const QByteArray savedState = qgetenv("XDG_STATE_HOME");
    const bool hadState = qEnvironmentVariableIsSet("XDG_STATE_HOME");
    const QString folder = dir.filePath(QStringLiteral("state"));
    qputenv("XDG_STATE_HOME", folder.toLocal8Bit());

    headers.push_back(writtenHeader(dir.path(), QStringLiteral("/home/user/data.bin"),
                                    "file:fs=fsid-6992a9cb6b9de00e:ino=1234567:btime=1797474429.514077413:fh=1.4420a700e08a0139"));
    headers.push_back(writtenHeader(dir.path(), QStringLiteral("/media/disk/Fichier spécial %41 #1\t[x].bin"),
                                    "file:fs=uuid-2f0e%2Dx:ino=0:btime=none:fh=none"));
    headers.push_back(writtenHeader(dir.path(), QStringLiteral("/tmp/line\nbreak # file ÿ.bin"), "dev:7.0:size=16777216"));

    if (hadState) qputenv("XDG_STATE_HOME", savedState);
    else qunsetenv("XDG_STATE_HOME");
}

} // namespace

FUZZ_INITIALIZE(makeHeaders())

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::uint8_t op = input.byte();
    if (op & 1) checkWritten(input, op);
    else checkText(input.rest());
    return 0;
}

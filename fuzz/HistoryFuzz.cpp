// The write history's reader on arbitrary text, and its writer's lines read
// back: any bytes read without a crash into entries that write back as they
// read; entries written under a real header read back the same, in order;
// lines of garbage among them are skipped and the others kept; a last line
// without its line feed (a write cut short by a crash) is never read.

#include "FuzzSupport.h"
#include "app/history/HistoryFile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTime>

#include <array>
#include <limits>
#include <vector>

namespace {

constexpr int MaxLineBytes = 4096;
constexpr int MaxItems = 64;
constexpr int MaxWriteBytes = 40; // the longest write of the program (Patch strings' window)

// A history's first lines, as the writer makes them for a file, with what
// they name.
struct Header {
    QByteArray text;
    QString fileName;
    QByteArray identity;
};
std::vector<Header> headers;

const std::array<const char*, 5> Commands = {"Edit", "Edit-Undo", "Patch-strings", "Patch-strings-Undo", "Put-back"};

QString show(const QByteArray& line)
{
    return QString::fromLatin1(line.left(300));
}

QString show(const HistoryEntry& entry)
{
    return show(FormatHistoryEntry(entry));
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

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// The entry a line holds by the documented format, written independently of
// the reader: "YYYY-MM-DDTHH:MM:SS.mmmZ", 16 upper-case hexadecimal digits of
// an address below 2^63, the bytes before and after as upper-case pairs (as
// many, at least one), a command of a letter and up to 63 letters or
// hyphens; one space between fields, at most 4096 bytes in all.
std::optional<HistoryEntry> expectedEntry(const QByteArray& line)
{
    if (line.size() > MaxLineBytes) return std::nullopt;
    const QList<QByteArray> f = line.split(' ');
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

    const QByteArray& c = f[4];
    const auto letter = [](char x) { return (x >= 'A' && x <= 'Z') || (x >= 'a' && x <= 'z'); };
    if (c.isEmpty() || c.size() > 64 || !letter(c[0])) return std::nullopt;
    for (char x : c)
        if (!letter(x) && x != '-') return std::nullopt;

    HistoryEntry entry;
    entry.time = QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
    entry.address = std::int64_t(f[1].toULongLong(nullptr, 16));
    entry.before = QByteArray::fromHex(f[2]);
    entry.after = QByteArray::fromHex(f[3]);
    entry.command = QString::fromLatin1(c);
    return entry;
}

// One line read as an entry: the reader agrees with the format, and what it
// reads writes back to a line read as the same entry.
std::optional<HistoryEntry> checkLine(const QByteArray& line)
{
    const auto read = ParseHistoryEntry(line);
    const auto expected = expectedEntry(line);
    FUZZ_CHECK(read.has_value() == expected.has_value(),
               (read ? QStringLiteral("read, not an entry: ") : QStringLiteral("not read, an entry: ")) + show(line));
    if (!read) return std::nullopt;
    FUZZ_CHECK(*read == *expected, show(line) + QStringLiteral(" read as ") + show(*read));
    const QByteArray again = FormatHistoryEntry(*read);
    FUZZ_CHECK(again == line, show(line) + QStringLiteral(" written back as ") + show(again));
    return read;
}

// Any bytes: no crash, each complete line an entry or skipped, a comment
// ignored, the last line without a line feed never read.
HistoryContents checkText(const QByteArray& text)
{
    const HistoryContents contents = ReadHistoryText(text);

    std::vector<HistoryEntry> entries;
    int skipped = 0;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) { // the last piece has no line feed
        if (lines[i].startsWith('#')) continue;
        if (auto entry = checkLine(lines[i])) entries.push_back(*entry);
        else ++skipped;
    }
    FUZZ_CHECK(contents.entries.size() == entries.size(),
               QStringLiteral("%1 entries read, %2 in the text").arg(contents.entries.size()).arg(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        FUZZ_CHECK(contents.entries[i] == entries[i],
                   QStringLiteral("entry %1 read as %2, is %3").arg(i).arg(show(contents.entries[i]), show(entries[i])));
        const auto again = ParseHistoryEntry(FormatHistoryEntry(contents.entries[i]));
        FUZZ_CHECK(again && *again == contents.entries[i], show(contents.entries[i]));
    }
    FUZZ_CHECK(contents.skippedLines == skipped, QStringLiteral("%1 lines skipped, %2 expected").arg(contents.skippedLines).arg(skipped));
    FUZZ_CHECK(contents.cutLastLine == !lines.last().isEmpty(), QStringLiteral("cut last line: %1").arg(contents.cutLastLine));
    return contents;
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

std::int64_t makeAddress(FuzzInput& input, int kind)
{
    constexpr std::int64_t Max = std::numeric_limits<std::int64_t>::max();
    static constexpr std::int64_t edges[] = {0, 0xFFFFFFFF, 0x100000000, 0x7FFFFFFF, 0x80000000, Max, Max - MaxWriteBytes + 1};
    switch (kind) {
    case 0: return std::int64_t(input.word32());
    case 1: return std::int64_t(input.byte() + 1) << 32 | input.word32(); // past 4 GiB
    case 2: return std::int64_t(word64(input) & std::uint64_t(Max));
    default: return edges[input.byte() % std::size(edges)];
    }
}

QByteArray makeBytes(FuzzInput& input, int count)
{
    QByteArray bytes = input.bytes(std::size_t(count));
    return bytes + QByteArray(count - bytes.size(), '\0');
}

QString makeCommand(FuzzInput& input, int kind)
{
    if (kind < int(Commands.size())) return QString::fromLatin1(Commands[std::size_t(kind)]);
    static const QByteArray letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-";
    const int length = 1 + input.byte() % 64;
    QString command;
    for (int i = 0; i < length; ++i)
        command += QChar(letters[input.byte() % (i == 0 ? letters.size() - 1 : letters.size())]);
    return command;
}

HistoryEntry makeEntry(FuzzInput& input, std::uint8_t kinds)
{
    HistoryEntry entry;
    entry.time = makeTime(input, kinds & 3);
    entry.address = makeAddress(input, (kinds >> 2) & 3);
    const int count = 1 + input.byte() % MaxWriteBytes;
    entry.before = makeBytes(input, count);
    entry.after = makeBytes(input, count);
    entry.command = makeCommand(input, input.byte() % 8);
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

// Entries written under a header, with lines of garbage among them, and
// something after the last line feed: read back in order, every garbage
// line that is no entry skipped, the end never read.
void checkWritten(FuzzInput& input, std::uint8_t op)
{
    const Header& header = headers[(op >> 1) % headers.size()];
    const int tailKind = (op >> 3) & 3;
    const QByteArray tailBytes = input.bytes(input.byte()).replace('\n', "");

    std::vector<HistoryEntry> written;  // by the writer
    std::vector<HistoryEntry> expected; // written, and garbage that happens to be an entry
    int garbageSkipped = 0;
    bool garbageComment = false;
    QByteArray text = header.text;
    for (int i = 0; i < MaxItems && input.left() > 0; ++i) {
        const std::uint8_t kinds = input.byte();
        if (kinds & 0x80) {
            const QByteArray line = takeLine(input);
            text += line + '\n';
            if (line.startsWith('#')) garbageComment = true;
            else if (auto entry = checkLine(line)) expected.push_back(*entry);
            else ++garbageSkipped;
            continue;
        }
        const HistoryEntry entry = makeEntry(input, kinds);
        const QByteArray line = FormatHistoryEntry(entry);
        FUZZ_CHECK(expectedEntry(line) == entry, QStringLiteral("written as ") + show(line));
        text += line + '\n';
        written.push_back(entry);
        expected.push_back(entry);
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

    const HistoryContents whole = checkText(text);
    const HistoryContents cut = checkText(text + tail);
    for (const HistoryContents* contents : {&whole, &cut}) {
        FUZZ_CHECK(contents->entries == expected,
                   QStringLiteral("%1 entries read, %2 written").arg(contents->entries.size()).arg(expected.size()));
        FUZZ_CHECK(contents->skippedLines == garbageSkipped,
                   QStringLiteral("%1 lines skipped, %2 of garbage").arg(contents->skippedLines).arg(garbageSkipped));
        if (!garbageComment) {
            FUZZ_CHECK(contents->fileName == header.fileName, contents->fileName);
            FUZZ_CHECK(contents->stableIdentity == header.identity, QStringLiteral("identity changed"));
        }
    }
    FUZZ_CHECK(!whole.cutLastLine, QStringLiteral("a cut line where there is none"));
    FUZZ_CHECK(cut.cutLastLine == !tail.isEmpty(), show(tail));
}

// The header the writer puts before a file's first entry: taken from a real
// history, made in a temporary state folder (`folder`), so that it is the
// writer's own.
Header writtenHeader(const QString& folder, const QString& fileName, const QByteArray& identity)
{
    HistoryEntry entry;
    entry.time = QDateTime::fromMSecsSinceEpoch(1781620205123, Qt::UTC);
    entry.address = 0x3F0;
    entry.before = "AB";
    entry.after = "XX";
    entry.command = QStringLiteral("Edit");
    HistoryFile history(fileName, identity);
    FUZZ_CHECK(history.path().startsWith(folder + u'/'), history.path());
    history.append(entry);
    FUZZ_CHECK(history.entries() == std::vector<HistoryEntry>{entry}, history.path());

    QFile file(history.path());
    FUZZ_CHECK(file.open(QIODevice::ReadOnly), history.path());
    const QByteArray text = file.readAll();
    const QByteArray line = FormatHistoryEntry(entry) + '\n';
    FUZZ_CHECK(text.endsWith(line), QString::fromUtf8(text));
    const Header header{text.chopped(line.size()), fileName, identity};
    const HistoryContents contents = ReadHistoryText(header.text);
    FUZZ_CHECK(contents.fileName == fileName && contents.stableIdentity == identity && contents.entries.empty()
                   && contents.skippedLines == 0 && !contents.cutLastLine,
               QString::fromUtf8(header.text));
    return header;
}

void makeHeaders()
{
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

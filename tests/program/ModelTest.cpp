// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// Model-based random test. Random sessions of the real commands and dialog
// actions run on the real main window over real files, and after every step
// the file must hold exactly the bytes of a reference model, keep its size,
// and (between commands) stand at FilePointer. The model computes what each
// write puts in the file on its own; it borrows the program's float texts
// only, as the dialog shows them. Find and Find next are predicted by
// searching the model's own bytes, and must never write.
//
// Some sessions run on a sparse file of 4 GiB or more (now and then just
// under): the model holds only its non-zero bytes, the check reads the file
// only where it holds data, and the addresses visited are the ones where
// 32 bits would break: near 2 GiB, across 4 GiB, at the end, by the writes.
//
// Every write goes first into the file's history, which the model keeps too
// and compares with the one on disk after every step. Now and then the
// program is quit and started again on the same file, the history fails
// (a full disk, a refused folder; the user answers the question either way),
// and Dump > History... puts writes back: the model says which are put back,
// where it must stop, and that putting back a whole history the model holds
// every write of brings back the file's original bytes. A write cut short
// midway (no room while a hole is filled) leaves some of its bytes: the list
// says "partly written" and Put back takes it back like any other.
//
// Files are renamed behind the program's back, the open one or one closed
// a little before, and opened under the new name: the history follows the
// file, not its name, and the list shows the name each older write was made
// under. A write to a file renamed since it was opened is refused.
//
// TOLVEX_MODEL_SEED repeats a run, TOLVEX_MODEL_STEPS sets its length (the
// suite runs a short one; `make soak` a long one), TOLVEX_MODEL_TRACE=1 prints
// every step. A failure names the seed, the step and the last actions.
#include "rtl/Errors.h"
#include "support/FaultInjection.h"
#include "support/DialogInput.h"
#include "support/EditTypes.h"
#include "support/Fixture.h"
#include "rtl/FloatText.h"
#include "app/edit/EditDialog.h"
#include "app/edit/PatchStringsDialog.h"
#include "app/history/HistoryDialog.h"
#include "core/history/HistoryFile.h"
#include "core/Texts.h"
#include "support/Files.h"
#include "support/Controls.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <locale.h>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Byte = std::uint8_t;

// A history entry's time as the user reads it: local, to the second.
QString localTime(const QDateTime& utc)
{
    return utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

const QString InvalidData = QStringLiteral("Invalid data!");
const QString TooManyBytes = QStringLiteral("Cannot patch more than 8 bytes at a time!");
const QString OddHex = QStringLiteral("Hexadecimal data must be of even length.");
const QString BeyondEof = QStringLiteral("Attempting to read beyond EOF...");
const QString InvalidAddress = QStringLiteral("Invalid file address!");
const QString LengthError = QStringLiteral("Inserting or deleting characters is not allowed!");
const QString ConfirmText = QStringLiteral("Buffer changed - Do you want to patch?");
const QString TooManySearchBytes = QStringLiteral("Cannot search for more than 256 bytes at a time!");
const QString NotFound = QStringLiteral("Not found.");

// By the types' rows (RowOf).
constexpr int TypeSizes[10] = {8, 8, 1, 1, 2, 2, 4, 4, 6, 8};
const char* const TypeNames[10] = {"hex", "char", "byte", "shortint", "smallint",
                                   "word", "integer", "single", "real", "double"};

// ---------------------------------------------------------------------------
// The model's own codecs, written from the rules rather than from the program.

QChar shownChar(Byte b)
{
    static constexpr Byte accented[] = {0xE0, 0xE2, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xF4, 0xF9, 0xFB, 0xFC};
    if (b >= 32 && b <= 126) return QChar(char16_t(b));
    for (Byte a : accented)
        if (a == b) return QChar(char16_t(b));
    return QChar(u'.');
}

QString shownText(const Byte* bytes, int count)
{
    QString text;
    for (int i = 0; i < count; ++i) text += shownChar(bytes[i]);
    return text;
}

// The Windows-1252 byte of every character the test can type or see: ASCII
// (control characters and blanks too), Latin-1 from A0, and a few of 80-9F.
std::optional<Byte> cp1252(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return Byte(u);
    switch (u) {
    case 0x20AC: return Byte(0x80);
    case 0x0152: return Byte(0x8C);
    case 0x2019: return Byte(0x92);
    case 0x0178: return Byte(0x9F);
    default: return std::nullopt; // U+0100 and U+4E2D, the two typed without a code
    }
}

QString hex8(std::int32_t value)
{
    return QString::asprintf("%08X", unsigned(value));
}

constexpr std::int64_t TwoGiB = std::int64_t(1) << 31;
constexpr std::int64_t FourGiB = std::int64_t(1) << 32;
// The largest file of the large sessions: 64 GiB and a little, 10 digits.
constexpr std::int64_t LargestFile = (FourGiB << 4) + 8192;

// The digits of every address of a file of `size` bytes: 8 below 4 GiB, else
// as many as the size itself takes.
int addressDigits(std::int64_t size)
{
    if (size < FourGiB) return 8;
    int digits = 0;
    for (auto v = std::uint64_t(size); v != 0; v >>= 4) ++digits;
    return digits;
}

QString addressText(std::int64_t address, int digits)
{
    return QString::asprintf("%0*llX", digits, static_cast<unsigned long long>(address));
}

QString dumpLine(std::int64_t address, int digits, const Byte* bytes, int count, bool words)
{
    QString line = addressText(address, digits) + QStringLiteral(":  ");
    if (words) {
        int i = 0;
        for (; i + 1 < count; i += 2) line += QString::asprintf("%02X%02X ", bytes[i + 1], bytes[i]);
        if (i < count) line += QString::asprintf("--%02X ", bytes[i]);
    } else {
        for (int i = 0; i < count; ++i) line += QString::asprintf("%02X ", bytes[i]);
    }
    // Each digit past 8 moves the character column right by one.
    while (line.size() < 61 + digits - 8) line += u' ';
    return line + shownText(bytes, count);
}

QString trimmed(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 0x20) ++first;
    while (last > first && text.at(last - 1).unicode() <= 0x20) --last;
    return text.mid(first, last - first);
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

// "$" and 1 to 8 significant hexadecimal digits, 80000000 and up negative.
std::optional<std::int32_t> hexValue(const QString& digits)
{
    if (digits.isEmpty()) return std::nullopt;
    for (QChar c : digits)
        if (!isHexDigit(c)) return std::nullopt;
    qsizetype start = 0;
    while (start < digits.size() - 1 && digits.at(start) == u'0') ++start;
    if (digits.size() - start > 8) return std::nullopt;
    return std::int32_t(std::uint32_t(digits.mid(start).toUInt(nullptr, 16)));
}

// A typed address of a file of 2 GiB or more: hexadecimal digits alone, up
// to 16 significant ones, unsigned.
std::optional<std::uint64_t> wideHexValue(const QString& digits)
{
    if (digits.isEmpty()) return std::nullopt;
    for (QChar c : digits)
        if (!isHexDigit(c)) return std::nullopt;
    qsizetype start = 0;
    while (start < digits.size() - 1 && digits.at(start) == u'0') ++start;
    if (digits.size() - start > 16) return std::nullopt;
    return digits.mid(start).toULongLong(nullptr, 16);
}

std::optional<std::int32_t> intValue(const QString& text)
{
    if (text.startsWith(u'$')) return hexValue(text.mid(1));
    QString digits = text;
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-')) {
        negative = digits.front() == u'-';
        digits.remove(0, 1);
    }
    if (digits.isEmpty()) return std::nullopt;
    std::int64_t value = 0;
    for (QChar c : digits) {
        if (c.unicode() < '0' || c.unicode() > '9') return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) return std::nullopt;
    return std::int32_t(value);
}

std::optional<double> floatValue(const QString& text)
{
    static const QRegularExpression grammar(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!grammar.match(text).hasMatch()) return std::nullopt;
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const double value = strtod_l(text.toLatin1().constData(), nullptr, c);
    if (std::isinf(value)) return std::nullopt; // beyond the double range
    return value;
}

// IEEE single, or nothing when the value rounds beyond the largest single.
std::optional<float> toSingle(double value)
{
    if (std::fabs(value) >= 0x1.ffffffp127) return std::nullopt; // 2^128 - 2^103 and up round to infinity
    return static_cast<float>(value);
}

// The 6-byte real, worked out on the double's bits; nothing on overflow.
std::optional<std::array<Byte, 6>> toReal48(double value)
{
    std::array<Byte, 6> out{};
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = bits >> 63;
    const int biased = int((bits >> 52) & 0x7FF);
    if (biased == 0) return out; // zero or a denormal: far below the least 6-byte real
    int exponent = biased - 1023;
    const std::uint64_t significand = (std::uint64_t(1) << 52) | (bits & ((std::uint64_t(1) << 52) - 1));
    std::uint64_t kept = significand >> 13; // the integer bit and 39 fraction bits
    if ((significand >> 12) & 1) ++kept;     // halves and above away from zero
    if (kept >> 40) {
        kept >>= 1;
        ++exponent;
    }
    const int stored = exponent + 129;
    if (stored <= 0) return out;
    if (stored > 255) return std::nullopt;
    const std::uint64_t fraction = kept & ((std::uint64_t(1) << 39) - 1);
    out[0] = Byte(stored);
    for (int i = 0; i < 5; ++i) out[1 + i] = Byte(fraction >> (8 * i));
    if (negative) out[5] |= 0x80;
    return out;
}

double fromReal48(const Byte* b)
{
    if (b[0] == 0) return 0.0;
    std::uint64_t fraction = b[5] & 0x7F;
    for (int i = 4; i >= 1; --i) fraction = fraction << 8 | b[i];
    const double magnitude = std::ldexp(1.0 + std::ldexp(double(fraction), -39), b[0] - 129);
    return (b[5] & 0x80) ? -magnitude : magnitude;
}

std::uint64_t envNumber(const char* name, std::uint64_t otherwise)
{
    bool ok = false;
    const std::uint64_t value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : otherwise;
}

Byte foldCase(Byte b)
{
    return b >= 'A' && b <= 'Z' ? Byte(b + 32) : b;
}

// The file's bytes as the model knows them: every one of a small file, or
// only the non-zero ones of a large sparse file, zero elsewhere, so that
// gigabytes of zeros cost nothing.
class ModelBytes {
public:
    void assign(std::vector<Byte> bytes)
    {
        dense_ = std::move(bytes);
        nonZero_.clear();
        sparse_ = false;
        size_ = std::int64_t(dense_.size());
    }
    void assignZeros(std::int64_t size)
    {
        dense_.clear();
        nonZero_.clear();
        sparse_ = true;
        size_ = size;
    }

    bool operator==(const ModelBytes&) const = default;
    std::int64_t size() const { return size_; }
    bool sparse() const { return sparse_; }
    const std::map<std::int64_t, Byte>& nonZero() const { return nonZero_; }

    Byte at(std::int64_t i) const
    {
        if (!sparse_) return dense_[std::size_t(i)];
        const auto it = nonZero_.find(i);
        return it == nonZero_.end() ? Byte(0) : it->second;
    }
    void read(std::int64_t from, Byte* out, std::int64_t count) const
    {
        if (count <= 0) return; // an empty file's bytes are no pointer to copy from
        if (!sparse_) {
            std::memcpy(out, dense_.data() + from, std::size_t(count));
            return;
        }
        std::memset(out, 0, std::size_t(count));
        for (auto it = nonZero_.lower_bound(from); it != nonZero_.end() && it->first < from + count; ++it)
            out[it->first - from] = it->second;
    }
    void write(std::int64_t to, const Byte* in, int count)
    {
        if (count <= 0) return;
        if (!sparse_) {
            std::memcpy(dense_.data() + to, in, std::size_t(count));
            return;
        }
        for (int i = 0; i < count; ++i) {
            if (in[i] != 0) nonZero_[to + i] = in[i];
            else nonZero_.erase(to + i);
        }
    }

    // Where the bytes first occur from `from` on, A-Z and a-z alike when
    // `ignoreCase`; -1 when nowhere.
    std::int64_t search(const std::vector<Byte>& pattern, bool ignoreCase, std::int64_t from) const
    {
        const auto n = std::int64_t(pattern.size());
        const auto matchesAt = [&](std::int64_t at) {
            for (std::int64_t k = 0; k < n; ++k) {
                const Byte b = this->at(at + k);
                if (ignoreCase ? foldCase(b) != foldCase(pattern[std::size_t(k)]) : b != pattern[std::size_t(k)]) return false;
            }
            return true;
        };
        if (!sparse_) {
            for (std::int64_t at = from; at + n <= size_; ++at)
                if (matchesAt(at)) return at;
            return -1;
        }
        if (n == 0 || from < 0 || from + n > size_) return -1;
        // No case folding turns a byte into zero or zero into another byte.
        if (std::all_of(pattern.begin(), pattern.end(), [](Byte b) { return b == 0; })) {
            // The first run of n zeros: between the non-zero bytes.
            for (std::int64_t at = from;;) {
                const auto next = nonZero_.lower_bound(at);
                const std::int64_t end = next == nonZero_.end() ? size_ : next->first;
                if (end - at >= n) return at;
                if (next == nonZero_.end()) return -1;
                at = next->first + 1;
            }
        }
        // A match holds a non-zero byte: it starts at most n - 1 before one.
        std::int64_t tried = from - 1; // every start up to here is no match
        for (auto it = nonZero_.lower_bound(from); it != nonZero_.end(); ++it) {
            const std::int64_t first = std::max({from, it->first - n + 1, tried + 1});
            const std::int64_t last = std::min(it->first, size_ - n);
            for (std::int64_t at = first; at <= last; ++at)
                if (matchesAt(at)) return at;
            tried = std::max(tried, last);
        }
        return -1;
    }

private:
    bool sparse_ = false;
    std::int64_t size_ = 0;
    std::vector<Byte> dense_;
    std::map<std::int64_t, Byte> nonZero_;
};

} // namespace

class ModelTest : public TolvexTest {
protected:
    ModelTest() : savedSeparator_(rtl::DecimalSeparator()) { rtl::SetDecimalSeparator(u'.'); }
    ~ModelTest() override { rtl::SetDecimalSeparator(savedSeparator_); }

    void run(std::uint64_t seed, long steps);

    // Figures of a run.
    long step_ = 0;
    long writes_ = 0;
    long refusals_ = 0;
    long injected_ = 0;
    long matches_ = 0;
    long largeOpens_ = 0;
    long putBacks_ = 0;
    long restarts_ = 0;
    long historyQuestions_ = 0;
    long originalsBack_ = 0; // whole histories put back to the original bytes
    long torn_ = 0;          // writes cut short midway by a fault
    long tornPutBack_ = 0;   // partly written entries put back
    long renames_ = 0;       // files renamed behind the program's back
    long renamedRefusals_ = 0; // writes refused, the open file renamed since
    long namesListed_ = 0;     // rows listed as written under another name
    long originalsAcrossRename_ = 0; // whole histories put back, written under several names
    long redone_ = 0;                // put-backs put back: their writes made again
    long putBackQuestions_ = 0;      // Put back asked first, newer writes going with it

private:
    // --- randomness ---------------------------------------------------------
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    std::int64_t uniform64(std::int64_t lo, std::int64_t hi) { return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    EditType anyType() { return EditTypes[std::size_t(uniform(0, int(EditTypes.size()) - 1))]; }
    int weighted(std::initializer_list<int> weights)
    {
        int total = 0;
        for (int w : weights) total += w;
        int r = uniform(0, total - 1);
        int i = 0;
        for (int w : weights) {
            if (r < w) return i;
            r -= w;
            ++i;
        }
        return i - 1;
    }
    template <typename T> const T& pick(const std::vector<T>& items) { return items[std::size_t(uniform(0, int(items.size()) - 1))]; }

    QChar typedChar();
    QString pad(QString text);
    QString addressText();
    QString largeAddressText();
    // A place of the large file worth a visit: near 0, 2 GiB, 4 GiB, the end,
    // or a byte written before.
    std::int64_t largePlace();
    // A non-zero byte of the large file, at or after `from` when it can.
    std::optional<std::int64_t> writtenByte(std::int64_t from);
    QString hexText();
    QString charText();
    QString intText(EditType type);
    QString floatText();
    QString editText(std::optional<EditType> type);

    // --- steps --------------------------------------------------------------
    bool done() const { return failed_ || step_ >= steps_; }
    void begin(const std::string& action);
    void fail(const std::string& what);
    bool expectEq(const QString& actual, const QString& expected, const char* what);
    bool expectEq(std::int64_t actual, std::int64_t expected, const char* what);

    // What the step must show, besides the bytes.
    void alert(const QString& text, AlertKind kind)
    {
        beeps_.push_back(kind == AlertKind::Error ? BeepKind::Exclamation : BeepKind::Default);
        messages_.push_back({text, kind});
    }
    void beep(BeepKind kind) { beeps_.push_back(kind); }
    // An exception whose message starts with `start`.
    void exception(const QString& start) { exceptions_.push_back({start, false}); }
    // An exception with exactly this message: the file layer's, which name the file.
    void exceptionExactly(const QString& message) { exceptions_.push_back({message, true}); }
    // The file layer's messages, for the name the file was opened under.
    QString quotedName() const { return QStringLiteral("« %1 »").arg(openName_); }
    static QString writeReason(int error)
    {
        return error == ENOSPC ? QStringLiteral("disque plein") : QStringLiteral("erreur d'entrée/sortie");
    }
    void question() { questions_.push_back(ConfirmText); }
    bool checkCommon();
    bool checkSparseFile();
    bool checkMain();
    void expectLog(const QStringList& lines) { logTail_ = lines; }

    // Faults: armed for the next step, taken by the write it hits.
    void maybeArm();
    // A write of a command, its history entry first; false when it failed
    // or, the history failing, the user said No (declined_).
    bool write(std::int64_t address, const Byte* bytes, int count, const char* command);

    // --- write histories ----------------------------------------------------
    // The open file's history, as the model keeps it; a new one for a file
    // that no other name and identity had.
    struct ModelEntry {
        std::int64_t address = 0;
        std::vector<Byte> before, after;
        QString command;
        QDateTime time; // the program's own, once read back
        QString fileName; // the name the file was open under when written
    };
    // What became of an entry's write, from the bytes it covers (taken back
    // to where newer writes found them): the rule of the list and of Put back.
    enum class Became { Written, NotWritten, PartlyWritten, ChangedSince };
    static Became became(const std::optional<std::vector<Byte>>& now, const ModelEntry& e)
    {
        if (!now) return Became::ChangedSince;
        if (*now == e.after) return Became::Written;
        if (*now == e.before) return Became::NotWritten;
        for (std::size_t k = 0; k < now->size(); ++k)
            if ((*now)[k] != e.before[k] && (*now)[k] != e.after[k]) return Became::ChangedSince;
        return Became::PartlyWritten; // torn: each byte the one before or the one written
    }
    struct ModelHistory {
        std::vector<ModelEntry> entries; // oldest first
        std::optional<ModelBytes> original; // the file before the first entry
        bool tainted = false; // written without an entry, or rewritten by the test: no original
    };
    ModelHistory& openHistory() { return writeHistories_[historyKey_]; }
    // Each entry's write, and the put-back that took it back (an undo, a
    // redo of one): the newest earlier write in effect whose bytes it reverses.
    struct ModelState {
        Became became = Became::ChangedSince;
        std::optional<std::size_t> putBackBy, tookBack;
    };
    std::vector<ModelState> entryStates();
    // The entries' times as the program wrote them, once it has.
    void readEntryTimes();
    // After an open: the file's identity and its history's key.
    // `rewritten`: the test has just written the file anew.
    void opened(bool rewritten = false);
    bool checkHistory();
    // What each entry shows, newest first: address, before, after, command,
    // state and the name it was written under, where that is another.
    std::vector<QStringList> historyRows();
    QString historyQuestion(int error) const;
    // The model's bytes at `address`, or none when the file ends before them.
    std::optional<std::vector<Byte>> bytesAt(std::int64_t address, std::int64_t count) const
    {
        if (address + count > size()) return std::nullopt;
        std::vector<Byte> bytes(static_cast<std::size_t>(count));
        bytes_.read(address, bytes.data(), count);
        return bytes;
    }
    void historySession();
    // Predicts Put back from the entry `from` (oldest first) on.
    void putBack(std::size_t from);
    void restart();

    // --- main window --------------------------------------------------------
    void openNew();
    // A sparse file of 4 GiB or more (now and then just under 4 GiB), zero
    // but for a few islands of bytes at the places worth a visit.
    void openLarge();
    bool sparseFilesHold();
    void reopen();
    // File > Open of file_, its size line expected; `rewritten` as opened() takes it.
    void openThroughMenu(bool rewritten = false);
    // Renames the open file, or one closed a little before, and opens it
    // under its new name.
    void renameAndOpen();
    // A name in the same folder that no file had yet, for the file at `from`.
    QString renamedPath(const QString& from);
    // rename(2), as another program would; false (and the run failed) when
    // the system refuses.
    bool renameBehind(const QString& from, const QString& to);
    // Inside a dialog: the open file gets a new name; the program still has
    // it open under the old one.
    void renameOpenBehind();
    // Keeps the open file's bytes among the closed ones, before another opens.
    void keepClosed();
    void goTo();
    // The "Go to" input box, answered with a random address text or cancelled;
    // returns the address the program must accept, after queuing the answer
    // and expecting the alerts of a refused one.
    std::optional<std::int64_t> goToAnswer(const char* command);
    void rewind();
    void dump(bool toEof);
    void toggleFormat();
    void clearScreen();
    QStringList dumpLines(std::int64_t from, std::int64_t count) const;

    // --- Find ---------------------------------------------------------------
    void find(bool next);
    FindInput findInput();
    // The search that "Find" expects; after queuing its outcome.
    void expectSearch(const FindInput& search, std::int64_t from);

    // --- Edit file ----------------------------------------------------------
    void editSession();
    void editAction(EditDialog& d);
    void editFormShow();
    void editSelect(EditType type);
    bool editShowFloat();
    void editPatch();
    bool checkEdit(EditDialog& d);

    // --- Patch strings ------------------------------------------------------
    void stringsSession();
    void stringsAction(PatchStringsDialog& d);
    void stringsFormShow();
    bool stringsLeaveField(bool enabled);
    bool stringsPatch();
    void stringsMove(bool right, bool yes);
    void stringsClose();
    bool checkStrings(PatchStringsDialog& d);

    std::mt19937_64 rng_;
    long steps_ = 0;
    std::uint64_t seed_ = 0;
    bool failed_ = false;
    bool trace_ = !qEnvironmentVariableIsEmpty("TOLVEX_MODEL_TRACE"); // prints every step
    std::deque<std::string> history_;
    InjectedFaults faults_;
    // Write: after the step's first `armedAfter_` bytes; Sync: the step's
    // first sync.
    enum class Fault { None, Write, Sync };
    Fault armed_ = Fault::None;
    int armedAfter_ = 0;
    int armedError_ = EIO;
    // A torn write waits, from step to step, for a write it can cut between
    // two bytes that change; then armed on the file as a Write fault.
    bool tornPending_ = false;
    int tornError_ = EIO;
    int stepBytes_ = 0; // bytes the step's file writes put out so far
    bool tornListed_ = true; // the open file's last torn write has been before the History dialog

    std::vector<BeepKind> beeps_;
    std::vector<ScriptedPlatform::Message> messages_;
    struct ExpectedException {
        QString text;
        bool exact = false; // the whole message, not its start
    };
    std::vector<ExpectedException> exceptions_;
    std::vector<QString> questions_;
    std::optional<QStringList> logTail_;

    std::map<QString, ModelHistory> writeHistories_; // by the file's name and identity
    QString historyKey_;
    std::optional<HistoryFile> historyFile_; // the open file's, as the program finds it
    bool withoutHistory_ = false; // the user said Yes for this opened file
    bool declined_ = false;       // the last write was refused by No
    InjectedFaults historyFaults_{InjectedFaults::Seam::Histories};
    enum class HistoryFault { None, Writes, Sync };
    HistoryFault historyArmed_ = HistoryFault::None;
    int historyError_ = 0;

    // The file and the main window: where the file is now, and the name
    // the program opened it under (another once renamed behind its back).
    QString file_;
    QString openName_;
    bool renamedBehind_ = false;
    int renameCounter_ = 0;
    // The last few small files closed, with their bytes: nothing writes them
    // until they are opened again.
    struct ClosedFile {
        QString path;
        ModelBytes bytes;
    };
    std::deque<ClosedFile> closed_;
    int fileCounter_ = 0;
    QString lastLarge_;
    ModelBytes bytes_;
    bool largeFiles_ = true; // off where the folder cannot hold a sparse file
    std::int64_t pointer_ = 0;
    bool words_ = false;
    std::optional<FindInput> lastSearch_; // the last one the Find dialog accepted
    // Where Find next looks from: after the last match, unless a command
    // jumped since the last search, then from the pointer.
    struct NextSearch {
        bool searched = false;
        bool jumped = false;
        std::optional<std::int64_t> match;
    } nextSearch_;
    std::int64_t size() const { return bytes_.size(); }
    QString addressText(std::int64_t address) const { return ::addressText(address, addressDigits(size())); }
    QString sizeLine() const { return QStringLiteral("File size: %1 (%2)").arg(size()).arg(addressText(size())); }

    // "Edit file": the part that outlives each showing, then the rest.
    struct Edit {
        bool open = false;
        std::int64_t itemAddress = 0;
        std::optional<EditType> selected;
        EditType lastType = EditType::Hexadecimal;
        std::array<Byte, 8> itemBuffer{};
        std::array<Byte, 8> undoBytes{};
        QString shownText;
        QString text;
        std::uint8_t formatIndex = 0;
        double floatValue = 0.0;
        bool comboShown = false;
        bool continueOn = false, patchOn = false, formatOn = false, undoOn = false;
    } edit_;

    // "Patch strings".
    struct Strings {
        bool open = false;
        std::int64_t address = 0;
        std::int32_t length = 0;
        std::array<Byte, 40> windowBytes{};
        std::array<Byte, 40> undoBytes{};
        QString shownText;
        QString text;
        bool textChanged = false;
        bool patchOn = false, undoOn = false;
        bool focusInField = false;
        bool refused = false; // the last Patch refused a character
        bool threw = false;   // the last write failed
    } strings_;

    QChar savedSeparator_;
};

// ---------------------------------------------------------------------------
// Random input.

QChar ModelTest::typedChar()
{
    switch (weighted({60, 15, 10, 5, 10})) {
    case 0: return QChar(char16_t(uniform(0x20, 0x7E)));
    case 1: {
        int c = uniform(0xA1, 0xFF);
        if (c == 0xAD) c = 0xE9; // the soft hyphen is not typed as a character
        return QChar(char16_t(c));
    }
    case 2: return QChar(pick<char16_t>({0x20AC, 0x0152, 0x2019, 0x0178}));
    case 3: return QChar(pick<char16_t>({0x0100, 0x4E2D}));
    default: return QChar(u'.');
    }
}

QString ModelTest::pad(QString text)
{
    if (chance(0.15)) text.prepend(pick<QString>({" ", "  ", "\t", " \t"}));
    if (chance(0.15)) text.append(pick<QString>({" ", "   ", "\t"}));
    return text;
}

QString ModelTest::addressText()
{
    switch (weighted({3, 3, 3, 4, 4, 3, 30})) {
    case 0: return QString();
    case 1: return pick<QString>({"G", "-1", "$10", " 10", "10 ", "0x10", "1.5", "+5", "1 0"});
    case 2: return QString::asprintf("%X", unsigned(uniform(0, 0x7FFFFFFF)) | 0x80000000u);
    case 3: return QString::asprintf("%X", unsigned(size() + uniform(1, 300)));
    case 4: return QString::asprintf("%X", unsigned(size()));
    case 5: return QStringLiteral("0");
    default: {
        QString text = QString::asprintf(chance(0.5) ? "%x" : "%X", unsigned(uniform(0, size())));
        return QString(uniform(0, 3), u'0') + text;
    }
    }
}

std::optional<std::int64_t> ModelTest::writtenByte(std::int64_t from)
{
    const auto& written = bytes_.nonZero();
    if (written.empty()) return std::nullopt;
    const auto after = std::distance(written.lower_bound(from), written.end());
    const bool later = after > 0 && chance(0.8);
    const auto skip = uniform(0, int(later ? after : std::ssize(written)) - 1);
    return std::next(later ? written.lower_bound(from) : written.begin(), skip)->first;
}

std::int64_t ModelTest::largePlace()
{
    const std::int64_t n = size();
    // Now and then right on it, where a hole of the file may end; often close
    // enough below that an item or a window straddles it.
    const auto near = [this] { return chance(0.1) ? 0 : chance(0.5) ? uniform64(-40, 8) : uniform64(-300, 300); };
    std::int64_t at = 0;
    switch (weighted({3, 4, 5, 4, 6, 1})) {
    case 0: at = uniform64(0, 300); break;
    case 1: at = TwoGiB + near(); break;
    case 2: at = FourGiB + near(); break;
    case 3: at = n - (chance(0.5) ? uniform64(0, 48) : uniform64(0, 300)); break;
    case 4:
        if (const auto written = writtenByte(0)) {
            at = *written + uniform64(-64, 64);
            break;
        }
        [[fallthrough]];
    default: at = uniform64(0, n); break;
    }
    return std::clamp<std::int64_t>(at, 0, n);
}

QString ModelTest::largeAddressText()
{
    const auto hex = [this](std::uint64_t value) {
        return QString::asprintf(chance(0.5) ? "%llx" : "%llX", static_cast<unsigned long long>(value));
    };
    switch (weighted({2, 3, 3, 3, 3, 2, 3, 40})) {
    case 0: return QString();
    case 1: return pick<QString>({"G", "-1", "$10", " 10", "10 ", "0x10", "1.5", "+5", "1 0", "$80000000"});
    case 2: // 17 significant digits and more
        return QString::asprintf("%X", uniform(1, 0xFFFF)) + hex(rng_() | (std::uint64_t(1) << 63)).rightJustified(16, u'0');
    case 3: // beyond the end, up to the largest 16 digits
        switch (uniform(0, 3)) {
        case 0: return hex(std::uint64_t(size() + uniform(1, 300)));
        case 1: return hex(std::uint64_t(size()) << uniform(1, 8));
        case 2: return pick<QString>({"FFFFFFFFFFFFFFFF", "8000000000000000", "7FFFFFFFFFFFFFFF", "0000FFFFFFFFFFFFFFFF"});
        default: return hex(rng_());
        }
    case 4: return hex(std::uint64_t(size()));
    case 5: return QStringLiteral("0");
    case 6: // many leading zeros, up to 16 significant digits after them
        return QString(uniform(4, 12), u'0') + hex(std::uint64_t(largePlace()));
    default: return QString(uniform(0, 3), u'0') + hex(std::uint64_t(largePlace()));
    }
}

QString ModelTest::hexText()
{
    QString digits;
    switch (weighted({8, 1, 1, 1, 2, 1})) {
    case 0:
        for (int k = uniform(1, 8); k > 0; --k) digits += QString::asprintf("%02X", uniform(0, 255));
        break;
    case 1:
        for (int k = uniform(1, 17) | 1; k > 0; --k) digits += QString::asprintf("%X", uniform(0, 15));
        break;
    case 2:
        for (int k = uniform(17, 18); k > 0; --k) digits += QString::asprintf("%X", uniform(0, 15));
        break;
    case 3:
        for (int k = uniform(1, 8); k > 0; --k) digits += QString::asprintf("%02X", uniform(0, 255));
        digits.insert(uniform(0, int(digits.size())), pick<QString>({"G", "x", "\t", "-"}));
        break;
    case 4: return edit_.text;
    default: return pick<QString>({" ", "   ", "\t"});
    }
    QString text;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (i % 2 == 0 ? chance(0.7) : chance(0.05))) text += u' ';
        text += chance(0.3) ? digits.at(i).toLower() : digits.at(i);
    }
    return pad(text);
}

QString ModelTest::charText()
{
    QString base = edit_.selected == EditType::Character ? edit_.shownText : QString();
    while (base.size() < 8) base += typedChar();
    switch (weighted({6, 2, 1, 1, 2, 2})) {
    case 0:
        for (int k = uniform(1, 3); k > 0; --k) base[uniform(0, 7)] = typedChar();
        return base;
    case 1: {
        base.truncate(uniform(1, 7));
        base[uniform(0, int(base.size()) - 1)] = typedChar();
        return base;
    }
    case 2:
        for (int k = uniform(1, 2); k > 0; --k) base += typedChar();
        return base;
    case 3: return pick<QString>({" ", "   "});
    case 4: {
        QString text;
        for (int k = uniform(1, 8); k > 0; --k) text += typedChar();
        return text;
    }
    default: return base;
    }
}

QString ModelTest::intText(EditType type)
{
    static constexpr std::int64_t lows[10] = {0, 0, 0, -128, -32768, 0, INT32_MIN, 0, 0, 0};
    static constexpr std::int64_t highs[10] = {0, 0, 255, 127, 32767, 65535, INT32_MAX, 0, 0, 0};
    const std::int64_t lo = lows[RowOf(type)];
    const std::int64_t hi = highs[RowOf(type)];
    const auto inRange = [&] {
        std::uniform_int_distribution<std::int64_t> d(lo, hi);
        return d(rng_);
    };
    switch (weighted({6, 3, 3, 2, 2})) {
    case 0: {
        const std::int64_t v = inRange();
        return pad((v >= 0 && chance(0.2) ? QStringLiteral("+") : QString()) + QString::number(v));
    }
    case 1: {
        const auto v = std::uint32_t(std::int32_t(inRange()));
        QString text = QString::asprintf(chance(0.5) ? "%x" : "%X", v);
        return pad(QStringLiteral("$") + QString(uniform(0, 2), u'0') + text);
    }
    case 2: {
        const std::int64_t v = chance(0.5) ? lo - uniform(1, 1000) : hi + uniform(1, 1000);
        return QString::number(v);
    }
    case 3:
        return pick<QString>({"", "1.5", "$", "$G1", "-$1", "$123456789", "99999999999", "2147483648",
                              "-2147483649", "12a", "0x1F", "- 1", "+", "1E2", "$-1"});
    default: return edit_.text;
    }
}

QString ModelTest::floatText()
{
    switch (weighted({4, 4, 4, 3, 3, 2})) {
    case 0: {
        QString text = chance(0.3) ? QStringLiteral("-") : QString();
        text += QString::number(uniform(0, 999999));
        if (chance(0.7)) text += u'.' + QString::number(uniform(0, 999999));
        return pad(text);
    }
    case 1: {
        QString text = QString::number(uniform(-9999, 9999));
        if (chance(0.5)) text += u'.' + QString::number(uniform(0, 9999));
        text += chance(0.5) ? u'E' : u'e';
        text += QString::number(uniform(-320, 320));
        return pad(text);
    }
    case 2: {
        std::uint64_t bits = rng_();
        double v = std::bit_cast<double>(bits);
        if (!std::isfinite(v)) v = 1.0;
        return QString::asprintf("%.*g", uniform(1, 17), v);
    }
    case 3:
        return pick<QString>({"3.4028234E38", "3.40282356E38", "3.4028236E38", "3.5E38", "1E39", "-1E39",
                              "1.7976931348623157E308", "-1E308", "1E400", "-1E400", "1E-40", "1E-45", "1E-46",
                              "1E-310", "0", "-0", "1.70141183460469E38", "1.7014118346047E38",
                              "2.9387358770557E-39", "1.5", "2.5", "-2.5", "2147483647.5", "-2147483648.5", "5.",
                              ".5"});
    case 4:
        return pick<QString>({"", " ", "1.2.3", ".", "-", "+", "e5", "1e", "1e+", "NAN", "INF", "0x10", "1,5",
                              "$10", "1 2", "--1", "1e5.5", "-.e1"});
    default: return edit_.text;
    }
}

QString ModelTest::editText(std::optional<EditType> type)
{
    if (!type || chance(0.1)) type = anyType();
    switch (*type) {
    case EditType::Hexadecimal: return hexText();
    case EditType::Character: return charText();
    case EditType::Single:
    case EditType::Real:
    case EditType::Double: return floatText();
    default: return intText(*type);
    }
}

// ---------------------------------------------------------------------------
// Steps and checks.

void ModelTest::begin(const std::string& action)
{
    if (trace_ && !history_.empty()) std::printf("  %s\n", history_.back().c_str());
    ++step_;
    history_.push_back(std::to_string(step_) + ": " + action);
    if (history_.size() > 40) history_.pop_front();
    beeps_.clear();
    messages_.clear();
    exceptions_.clear();
    questions_.clear();
    logTail_.reset();
    platform.clearRecords();
    faults_.disarm();
    armed_ = Fault::None;
    historyFaults_.disarm();
    historyArmed_ = HistoryFault::None;
    stepBytes_ = 0;
    platform.questionAnswers.clear();
}

void ModelTest::fail(const std::string& what)
{
    if (failed_) return;
    failed_ = true;
    std::string trail;
    for (const auto& h : history_) trail += "    " + h + "\n";
    ADD_FAILURE() << "model run failed: seed " << seed_ << ", step " << step_ << ": " << what
                  << "\n  repeat with TOLVEX_MODEL_SEED=" << seed_ << " TOLVEX_MODEL_STEPS=" << step_
                  << "\n  last actions:\n"
                  << trail;
}

bool ModelTest::expectEq(const QString& actual, const QString& expected, const char* what)
{
    if (actual == expected) return true;
    fail(std::string(what) + ": \"" + actual.toStdString() + "\", the model says \"" + expected.toStdString() + "\"");
    return false;
}

bool ModelTest::expectEq(std::int64_t actual, std::int64_t expected, const char* what)
{
    if (actual == expected) return true;
    fail(std::string(what) + ": " + std::to_string(actual) + ", the model says " + std::to_string(expected));
    return false;
}

bool ModelTest::checkCommon()
{
    if (failed_) return false;
    if (bytes_.sparse()) {
        if (!checkSparseFile()) return false;
    } else {
        // The file: its size and every byte.
        QFile f(file_);
        if (!f.open(QIODevice::ReadOnly)) {
            fail("the file cannot be read back");
            return false;
        }
        const QByteArray disk = f.readAll();
        if (!expectEq(disk.size(), size(), "file size")) return false;
        for (qsizetype i = 0; i < disk.size(); ++i) {
            if (Byte(disk[i]) != bytes_.at(i)) {
                fail("byte " + hex8(std::int32_t(i)).toStdString() + " is " + QString::asprintf("%02X", Byte(disk[i])).toStdString()
                     + ", the model says " + QString::asprintf("%02X", bytes_.at(i)).toStdString());
                return false;
            }
        }
    }

    // What was shown: messages, beeps, questions and exceptions.
    std::ostringstream shown;
    bool same = platform.messages.size() == messages_.size() && platform.beeps == beeps_
        && platform.questions == questions_ && platform.exceptions.size() == exceptions_.size();
    for (std::size_t i = 0; same && i < messages_.size(); ++i)
        same = platform.messages[i].text == messages_[i].text && platform.messages[i].kind == messages_[i].kind;
    for (std::size_t i = 0; same && i < exceptions_.size(); ++i) {
        const ExpectedException& e = exceptions_[i];
        same = e.exact ? platform.exceptions[i] == e.text : platform.exceptions[i].startsWith(e.text);
    }
    if (!same) {
        shown << "what was shown differs from the model.\n  shown: ";
        for (const auto& m : platform.messages) shown << "[message " << m.text.toStdString() << "] ";
        for (const auto& e : platform.exceptions) shown << "[exception " << e.toStdString() << "] ";
        for (const auto& q : platform.questions) shown << "[question " << q.toStdString() << "] ";
        shown << platform.beeps.size() << " beeps, " << platform.questions.size() << " questions\n  model: ";
        for (const auto& m : messages_) shown << "[message " << m.text.toStdString() << "] ";
        for (const auto& e : exceptions_) shown << "[exception " << e.text.toStdString() << (e.exact ? "] " : "...] ");
        for (const auto& q : questions_) shown << "[question " << q.toStdString() << "] ";
        shown << beeps_.size() << " beeps, " << questions_.size() << " questions";
        fail(shown.str());
        return false;
    }
    if (logTail_) {
        const auto& lines = mainWindow().log().lines();
        const qsizetype n = std::min<qsizetype>(logTail_->size(), qsizetype(lines.size()));
        for (qsizetype i = 1; i <= n; ++i) {
            if (!expectEq(lines[lines.size() - std::size_t(i)], logTail_->at(logTail_->size() - i), "log line"))
                return false;
        }
    }
    return checkHistory();
}

// The large file is read where it holds data (SEEK_DATA, SEEK_HOLE), which
// the few bytes written keep small; its holes are zeros, so every model byte
// that is not zero must lie in the data.
bool ModelTest::checkSparseFile()
{
    const int fd = ::open(QFile::encodeName(file_).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fail("the file cannot be read back");
        return false;
    }
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !expectEq(std::int64_t(st.st_size), size(), "file size")) return false;
    const auto wrong = [this](std::int64_t at, Byte disk) {
        fail("byte " + addressText(at).toStdString() + " is " + QString::asprintf("%02X", disk).toStdString()
             + ", the model says " + QString::asprintf("%02X", bytes_.at(at)).toStdString());
        return false;
    };
    constexpr std::int64_t Chunk = 1 << 20;
    // Far more than the writes of a session can touch: a file that holds this
    // much data was filled by something no command asked for.
    constexpr std::int64_t MostData = std::int64_t(64) << 20;
    std::vector<Byte> disk, expected;
    std::int64_t data = 0;
    std::size_t seen = 0; // non-zero model bytes met in the data
    for (std::int64_t at = 0; at < size();) {
        const off_t from = ::lseek(fd, at, SEEK_DATA);
        if (from < 0) break; // a hole up to the end
        off_t end = ::lseek(fd, from, SEEK_HOLE);
        if (end < 0 || end > size()) end = off_t(size());
        data += end - from;
        if (data > MostData) {
            fail("the file holds " + std::to_string(data) + " bytes of data or more, from " + addressText(from).toStdString());
            return false;
        }
        for (std::int64_t c = from; c < end; c += Chunk) {
            const std::int64_t n = std::min<std::int64_t>(Chunk, end - c);
            disk.resize(std::size_t(n));
            expected.resize(std::size_t(n));
            if (::pread(fd, disk.data(), std::size_t(n), c) != n) {
                fail("the file cannot be read back at " + addressText(c).toStdString());
                return false;
            }
            bytes_.read(c, expected.data(), n);
            const auto& written = bytes_.nonZero();
            seen += std::size_t(std::distance(written.lower_bound(c), written.lower_bound(c + n)));
            if (std::memcmp(disk.data(), expected.data(), std::size_t(n)) != 0) {
                const auto i = std::mismatch(disk.begin(), disk.begin() + n, expected.begin()).first - disk.begin();
                return wrong(c + i, disk[std::size_t(i)]);
            }
        }
        at = end;
    }
    if (seen != bytes_.nonZero().size()) {
        for (const auto& [at, b] : bytes_.nonZero())
            if (::lseek(fd, at, SEEK_DATA) != at) return wrong(at, 0);
    }
    return true;
}

bool ModelTest::checkMain()
{
    if (!checkCommon()) return false;
    MainWindow& f = mainWindow();
    return expectEq(f.file().pointer(), pointer_, "FilePointer") && expectEq(f.file().bytes().position(), f.file().pointer(), "file position")
        && expectEq(f.file().size(), size(), "FileSize") && expectEq(f.format16BitsAction()->isChecked(), words_, "16-bit format");
}

void ModelTest::maybeArm()
{
    if (chance(0.04)) {
        // Every history write of the step fails, or only the first one's
        // sync, its line already written.
        historyArmed_ = chance(0.6) ? HistoryFault::Writes : HistoryFault::Sync;
        historyError_ = chance(0.5) ? ENOSPC : EACCES;
        history_.back() += historyArmed_ == HistoryFault::Writes ? " (history full)" : " (history sync fails)";
        if (historyArmed_ == HistoryFault::Writes) historyFaults_.failWrites(historyError_);
        else historyFaults_.failSync(historyError_);
    }
    if (!chance(0.05)) return;
    ++injected_;
    armedError_ = chance(0.5) ? EIO : ENOSPC;
    switch (weighted({3, 5, 2})) {
    case 0:
        armed_ = Fault::Write;
        history_.back() += " (fault armed)";
        armedAfter_ = uniform(0, 12);
        faults_.failWriteAfter(armedAfter_, armedError_);
        break;
    case 1:
        tornPending_ = true;
        tornError_ = armedError_;
        history_.back() += " (torn write armed)";
        break;
    default:
        armed_ = Fault::Sync;
        history_.back() += " (fault armed)";
        faults_.failSync(EIO);
        break;
    }
}

bool ModelTest::write(std::int64_t address, const Byte* bytes, int count, const char* command)
{
    declined_ = false;
    if (renamedBehind_) {
        // Its name leads no more to the file opened: refused before anything
        // is recorded or written.
        ++renamedRefusals_;
        exceptionExactly(QStringLiteral("Écriture refusée : %1 a été supprimé, renommé ou remplacé par un autre "
                                        "programme depuis son ouverture. Ouvrez-le de nouveau.")
                             .arg(quotedName()));
        return false;
    }
    if (!historyKey_.isEmpty() && count > 0) {
        ModelHistory& h = openHistory();
        const HistoryFault fault = historyArmed_;
        if (fault == HistoryFault::Sync) historyArmed_ = HistoryFault::None; // only the first sync fails
        // A failed sync leaves the line written: the entry is there all the same.
        if (fault != HistoryFault::Writes) {
            if (h.entries.empty() && !h.tainted) h.original = bytes_;
            ModelEntry entry{address, std::vector<Byte>(std::size_t(count)), std::vector<Byte>(bytes, bytes + count),
                             QString::fromLatin1(command), {}, openName_};
            bytes_.read(address, entry.before.data(), count);
            h.entries.push_back(std::move(entry));
        }
        if (fault != HistoryFault::None && !withoutHistory_) {
            ++historyQuestions_;
            questions_.push_back(historyQuestion(historyError_));
            const bool yes = chance(0.5);
            platform.questionAnswers.push_back(yes);
            history_.back() += yes ? ", written without history" : ", not written";
            if (!yes) {
                declined_ = true;
                return false;
            }
            withoutHistory_ = true;
        }
        if (fault == HistoryFault::Writes) h.tainted = true; // a write its history does not hold
    }

    int landed = count;
    bool ok = true;
    if (tornPending_ && armed_ == Fault::None && count >= 2) {
        // Cut between two bytes it changes, so that the file holds some of
        // each: a write that changes fewer leaves the fault for the next.
        std::vector<Byte> was(static_cast<std::size_t>(count));
        bytes_.read(address, was.data(), count);
        int first = 0, last = count - 1;
        while (first < count && was[std::size_t(first)] == bytes[first]) ++first;
        while (last >= 0 && was[std::size_t(last)] == bytes[last]) --last;
        if (first < last) {
            landed = uniform(first + 1, last);
            // The file's writes of the step so far, then part of this one.
            faults_.failWriteAfter(stepBytes_ + landed, tornError_);
            tornPending_ = false;
            armed_ = Fault::Write;
            armedAfter_ = landed;
            armedError_ = tornError_;
            history_.back() += " (" + std::to_string(landed) + " of " + std::to_string(count) + " bytes written)";
        }
    }
    // The budget of a write fault runs over the step's writes.
    if (armed_ == Fault::Write && armedAfter_ < count) {
        landed = armedAfter_;
        ok = false;
        if (landed == 0) {
            exceptionExactly(QStringLiteral("Échec de l'écriture dans %1 : %2. Rien n'a été écrit.")
                                 .arg(quotedName(), writeReason(armedError_)));
        } else {
            ++torn_;
            tornListed_ = false;
            const QString written = landed == 1 ? QStringLiteral("Seul 1 octet sur %1 a été écrit.").arg(count)
                                                : QStringLiteral("Seuls %1 octets sur %2 ont été écrits.").arg(landed).arg(count);
            exceptionExactly(QStringLiteral("Écriture interrompue dans %1 : %2. %3")
                                 .arg(quotedName(), writeReason(armedError_), written));
        }
        armed_ = Fault::None;
    } else if (armed_ == Fault::Write) {
        armedAfter_ -= count;
    } else if (armed_ == Fault::Sync) {
        ok = false;
        exceptionExactly(QStringLiteral("Écriture non confirmée dans %1 : %2. Les octets écrits n'ont peut-être pas atteint "
                                        "le disque.")
                             .arg(quotedName(), writeReason(EIO)));
        armed_ = Fault::None;
    }
    bytes_.write(address, bytes, landed);
    stepBytes_ += landed;
    ++writes_;
    return ok;
}

// ---------------------------------------------------------------------------
// The main window.

void ModelTest::openNew()
{
    const int r = uniform(0, 99);
    const int n = r < 8 ? uniform(0, 8) : r < 35 ? uniform(9, 100) : r < 70 ? uniform(101, 600) : uniform(601, 4096);
    std::vector<Byte> content(std::size_t(n), 0);
    const int kind = uniform(0, 3);
    for (int i = 0; i < n; ++i) {
        switch (kind) {
        case 0: content[std::size_t(i)] = Byte(uniform(0, 255)); break;
        case 1: content[std::size_t(i)] = Byte(chance(0.9) ? uniform(0x20, 0x7E) : uniform(0, 255)); break;
        case 2: content[std::size_t(i)] = Byte(chance(0.8) ? 0 : uniform(0, 255)); break;
        default: content[std::size_t(i)] = Byte(i); break;
        }
    }
    // Mostly a file of its own, with a history of its own; now and then one
    // of the last names written over, whose history goes on with other bytes.
    const bool over = fileCounter_ > 0 && chance(0.2);
    const QString name = QStringLiteral("model%1.bin").arg(over ? uniform(std::max(0, fileCounter_ - 3), fileCounter_ - 1) : fileCounter_++);
    begin("open a new file of " + std::to_string(n) + " bytes");
    keepClosed();
    // A closed file written over has bytes the model no longer knows.
    std::erase_if(closed_, [&](const ClosedFile& c) { return c.path == path(name); });
    writeFile(name, QByteArray(reinterpret_cast<const char*>(content.data()), n));
    file_ = path(name);
    bytes_.assign(content);
    pointer_ = 0;
    expectLog({QStringLiteral("File size: %1 (%2)").arg(n).arg(hex8(n)), QString()});
    platform.fileAnswers.push_back(file_);
    mainWindow().openAction()->trigger();
    opened(true);
    checkMain();
}

void ModelTest::openLarge()
{
    std::int64_t n = 0;
    switch (weighted({6, 3, 1, 1, 1})) {
    case 0: n = FourGiB + uniform64(0, 8192); break;                  // 9 digits, 4 GiB near the end
    case 1: n = FourGiB + uniform64(FourGiB / 8, FourGiB / 2); break; // 9 digits, about 5 GiB
    case 2: n = FourGiB; break;                                       // the least with 9 digits
    case 3: n = FourGiB - uniform64(1, 4096); break;                  // 8 digits, yet 64-bit typed addresses
    default: n = LargestFile - uniform64(0, 8192); break;             // 10 digits
    }
    // Each one new, with a history of its own; the last one goes.
    if (!lastLarge_.isEmpty() && lastLarge_ != file_) QFile::remove(lastLarge_);
    const QString name = QStringLiteral("large%1.bin").arg(largeOpens_);
    begin("open a sparse file of " + std::to_string(n) + " bytes (" + ::addressText(n, addressDigits(n)).toStdString() + ")");
    keepClosed();
    ++largeOpens_;
    file_ = path(name);
    lastLarge_ = file_;
    bytes_.assignZeros(n);
    pointer_ = 0;
    // A few islands of bytes where the model's search and the program's hole
    // skipping must meet.
    FilePieces islands;
    for (int k = uniform(0, 5); k > 0; --k) {
        const int length = uniform(1, 48);
        std::vector<Byte> island(static_cast<std::size_t>(length));
        const int kind = uniform(0, 2);
        for (Byte& b : island)
            b = Byte(kind == 0 ? uniform(0, 255) : kind == 1 ? uniform(0x20, 0x7E) : chance(0.7) ? 0 : uniform(1, 255));
        const std::int64_t at = std::clamp<std::int64_t>(largePlace() - uniform(0, length), 0, n - length);
        islands.emplace_back(at, QByteArray(reinterpret_cast<const char*>(island.data()), length));
        bytes_.write(at, island.data(), length);
    }
    if (!MakeSparse(file_, n, islands)) return fail("cannot make " + name.toStdString());
    openThroughMenu(true);
}

// Whether the folder keeps a large file of zeros sparse, with no data to
// read: elsewhere the large sessions would fill the disk and read it all.
bool ModelTest::sparseFilesHold()
{
    const QString probe = path(QStringLiteral("sparse-probe.bin"));
    bool sparse = false;
    {
        QFile f(probe);
        if (f.open(QIODevice::WriteOnly) && f.resize(LargestFile)) {
            struct stat st {};
            sparse = ::fstat(f.handle(), &st) == 0 && st.st_blocks < 2048 && ::lseek(f.handle(), 0, SEEK_DATA) < 0
                && errno == ENXIO;
        }
    }
    QFile::remove(probe);
    return sparse;
}

void ModelTest::openThroughMenu(bool rewritten)
{
    expectLog({sizeLine(), QString()});
    platform.fileAnswers.push_back(file_);
    mainWindow().openAction()->trigger();
    opened(rewritten);
    checkMain();
}

void ModelTest::reopen()
{
    begin(renamedBehind_ ? "open the file under its new name" : "reopen the file");
    pointer_ = 0;
    openThroughMenu();
}

void ModelTest::keepClosed()
{
    // Gigabytes of a large file are not kept, and it is soon removed.
    if (file_.isEmpty() || bytes_.sparse()) return;
    std::erase_if(closed_, [&](const ClosedFile& c) { return c.path == file_; });
    closed_.push_front({file_, bytes_});
    if (closed_.size() > 4) closed_.pop_back();
}

QString ModelTest::renamedPath(const QString& from)
{
    const QFileInfo info(from);
    // "model3.r7.bin": the stem the file was made with, a new number.
    const QString stem = info.fileName().section(u'.', 0, 0);
    return info.dir().filePath(QStringLiteral("%1.r%2.bin").arg(stem).arg(renameCounter_++));
}

bool ModelTest::renameBehind(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        fail("cannot rename " + from.toStdString() + " to " + to.toStdString() + ": " + std::strerror(errno));
        return false;
    }
    ++renames_;
    if (lastLarge_ == from) lastLarge_ = to;
    return true;
}

void ModelTest::renameAndOpen()
{
    const bool closedOne = !closed_.empty() && chance(0.35);
    const auto which = closedOne ? std::size_t(uniform(0, int(closed_.size()) - 1)) : std::size_t(0);
    const QString from = closedOne ? closed_[which].path : file_;
    const QString to = renamedPath(from);
    begin("rename " + QFileInfo(from).fileName().toStdString() + (closedOne ? ", closed," : ", open,") + " to "
          + QFileInfo(to).fileName().toStdString() + " behind the program's back, open it under that name");
    if (!renameBehind(from, to)) return;
    if (closedOne) {
        ModelBytes bytes = std::move(closed_[which].bytes);
        closed_.erase(closed_.begin() + std::ptrdiff_t(which));
        keepClosed();
        bytes_ = std::move(bytes);
    }
    file_ = to;
    pointer_ = 0;
    openThroughMenu();
}

void ModelTest::renameOpenBehind()
{
    const QString to = renamedPath(file_);
    begin("rename " + QFileInfo(file_).fileName().toStdString() + " to " + QFileInfo(to).fileName().toStdString()
          + " behind the program's back");
    if (!renameBehind(file_, to)) return;
    file_ = to;
    renamedBehind_ = true;
}

std::optional<std::int64_t> ModelTest::goToAnswer(const char* command)
{
    const bool cancel = chance(0.1);
    const QString typed = bytes_.sparse() ? largeAddressText() : addressText();
    begin(cancel ? std::string(command) + ", cancelled" : std::string(command) + " \"" + typed.toStdString() + "\"");
    if (cancel) {
        platform.inputAnswers.push_back(std::nullopt);
        return std::nullopt;
    }
    platform.inputAnswers.push_back(typed);
    if (size() >= TwoGiB) {
        const auto address = wideHexValue(typed);
        if (!address) {
            alert(InvalidAddress, AlertKind::Warning);
            return std::nullopt;
        }
        if (*address > std::uint64_t(size())) {
            alert(BeyondEof, AlertKind::Warning);
            return std::nullopt;
        }
        return std::int64_t(*address);
    }
    const auto address = hexValue(typed);
    if (!address || *address < 0) {
        alert(InvalidAddress, AlertKind::Warning);
        return std::nullopt;
    }
    if (*address > size()) {
        alert(BeyondEof, AlertKind::Warning);
        return std::nullopt;
    }
    return *address;
}

void ModelTest::goTo()
{
    if (const auto address = goToAnswer("Go to")) {
        pointer_ = *address;
        nextSearch_.jumped = true;
        expectLog({QStringLiteral("** Internal file pointer: ") + addressText(pointer_), QString()});
    }
    mainWindow().goToAction()->trigger();
    checkMain();
}

void ModelTest::rewind()
{
    begin("Rewind");
    pointer_ = 0;
    nextSearch_.jumped = true;
    expectLog({QStringLiteral("** Internal file pointer: ") + addressText(0), QStringLiteral(" ")});
    mainWindow().rewindAction()->trigger();
    checkMain();
}

QStringList ModelTest::dumpLines(std::int64_t from, std::int64_t count) const
{
    // The lines of DumpData: 16 bytes a line, one empty line for nothing.
    QStringList lines;
    std::int64_t at = from;
    std::int64_t left = count;
    const int digits = addressDigits(size());
    do {
        const int chunk = int(std::min<std::int64_t>(left, 16));
        Byte line[16];
        bytes_.read(at, line, chunk);
        lines << dumpLine(at, digits, line, chunk, words_);
        at += chunk;
        left -= chunk;
    } while (left > 0);
    return lines;
}

void ModelTest::dump(bool toEof)
{
    begin(toEof ? "Dump to EOF" : "Next 256 bytes");
    QStringList lines;
    if (toEof) {
        const std::int64_t count = size() - pointer_;
        lines << QStringLiteral(" ") << dumpLines(pointer_, count) << QStringLiteral(" ")
              << QStringLiteral("** END-OF-FILE **") << QString();
        pointer_ = size();
    } else {
        const std::int64_t count = std::min<std::int64_t>(256, size() - pointer_);
        lines << dumpLines(pointer_, count) << QStringLiteral(" ");
        pointer_ += count;
        if (pointer_ >= size()) {
            beep(BeepKind::Default);
            lines << QStringLiteral(" ") << QStringLiteral("** END-OF-FILE **") << QStringLiteral(" ");
        }
    }
    expectLog(lines);
    (toEof ? mainWindow().dumpToEndAction() : mainWindow().dumpNext256Action())->trigger();
    checkMain();
}

void ModelTest::toggleFormat()
{
    const bool eight = chance(0.5);
    begin(eight ? "Dump format: 8 bits" : "Dump format: 16 bits");
    words_ = !words_; // each item flips the format
    (eight ? mainWindow().format8BitsAction() : mainWindow().format16BitsAction())->trigger();
    checkMain();
}

// ---------------------------------------------------------------------------
// Find.

namespace {

// The typed character of a byte, when the model knows one that a person can
// type into a field: printable ASCII, Latin-1 from A1 (no soft hyphen), and
// the few of 80-9F that cp1252() knows.
std::optional<QChar> typeable(Byte b)
{
    if ((b >= 0x20 && b <= 0x7E) || (b >= 0xA0 && b != 0xAD)) return QChar(char16_t(b));
    switch (b) {
    case 0x80: return QChar(char16_t(0x20AC));
    case 0x8C: return QChar(char16_t(0x0152));
    case 0x92: return QChar(char16_t(0x2019));
    case 0x9F: return QChar(char16_t(0x0178));
    default: return std::nullopt;
    }
}

// What the dialog makes of a text: its bytes, or the alert it gives (an empty
// alert: the exclamation beep alone).
struct SearchVerdict {
    std::vector<Byte> bytes;
    std::optional<QString> refusal;
};

SearchVerdict readSearch(const FindInput& in)
{
    if (in.hexadecimal) {
        QString digits;
        for (QChar c : in.text) {
            if (c == u' ') continue;
            digits += (c.unicode() >= 'a' && c.unicode() <= 'z') ? QChar(char16_t(c.unicode() - 32)) : c;
        }
        if (digits.size() % 2) return {{}, OddHex};
        if (digits.size() > 512) return {{}, TooManySearchBytes};
        for (QChar c : digits)
            if (!isHexDigit(c) || c.isLower()) return {{}, InvalidData};
        if (digits.isEmpty()) return {{}, QString()};
        std::vector<Byte> bytes;
        for (qsizetype k = 0; k < digits.size(); k += 2) bytes.push_back(Byte(digits.mid(k, 2).toUInt(nullptr, 16)));
        return {bytes, std::nullopt};
    }
    if (in.text.isEmpty()) return {{}, QString()};
    if (in.text.size() > 256) return {{}, TooManySearchBytes};
    std::vector<Byte> bytes;
    for (QChar c : in.text) {
        const auto code = cp1252(c);
        if (!code) return {{}, NoByteForCharacterText(c)};
        bytes.push_back(*code);
    }
    return {bytes, std::nullopt};
}

std::string describe(const FindInput& in)
{
    return (in.hexadecimal ? "hexadecimal \"" : "characters \"") + in.text.left(40).toStdString() + "\""
        + (in.ignoreCase ? ", ignore case" : "");
}

} // namespace

FindInput ModelTest::findInput()
{
    FindInput in;
    in.hexadecimal = chance(0.4);
    in.ignoreCase = chance(0.4);
    std::vector<Byte> bytes;
    switch (weighted({12, 3, 1, 4})) {
    case 0: // bytes from the file, mostly after the pointer
        if (bytes_.sparse()) {
            // Mostly bytes that end in a written one, so that the search has
            // something to find; else zeros somewhere, found in the first run
            // of zeros long enough.
            const auto written = chance(0.75) ? writtenByte(pointer_) : std::nullopt;
            const std::int64_t at = written ? std::max<std::int64_t>(*written - uniform(0, 11), 0) : largePlace();
            if (at < size()) {
                const int n = int(std::min<std::int64_t>(uniform(1, chance(0.1) ? 256 : chance(0.5) ? 3 : 12), size() - at));
                bytes.resize(std::size_t(n));
                bytes_.read(at, bytes.data(), n);
                break;
            }
        } else if (size() > 0) {
            const int n0 = int(size());
            const int p0 = int(pointer_);
            const int at = chance(0.8) && p0 < n0 ? uniform(p0, n0 - 1) : uniform(0, n0 - 1);
            // Short ones recur, so that Find next has somewhere to go.
            const int n = uniform(1, std::min(chance(0.1) ? 256 : chance(0.5) ? 3 : 12, n0 - at));
            bytes.resize(std::size_t(n));
            bytes_.read(at, bytes.data(), n);
            break;
        }
        [[fallthrough]];
    case 1: // bytes of chance
        for (int k = uniform(1, 6); k > 0; --k) bytes.push_back(Byte(uniform(0, 255)));
        break;
    case 2: // too long
        bytes.assign(std::size_t(uniform(257, 300)), Byte(uniform(0x41, 0x5A)));
        break;
    default: // a text no search takes
        if (in.hexadecimal) {
            in.text = pick<QString>({"ABC", "4G", "41\t2", "", "   ", "0x41", QString("ab").repeated(256) + "a"});
        } else {
            in.text = pick<QString>({"", QStringLiteral("a\u0100b"), QStringLiteral("\u4E2D")});
        }
        return in;
    }
    bool typeableAll = true;
    for (Byte b : bytes) typeableAll = typeableAll && typeable(b).has_value();
    if (!typeableAll) in.hexadecimal = true;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (in.hexadecimal) {
            if (i > 0 && chance(0.5)) in.text += u' ';
            const QString pair = QString::asprintf("%02X", bytes[i]);
            in.text += chance(0.3) ? pair.toLower() : pair;
        } else {
            QChar c = *typeable(bytes[i]);
            // Another case, found only when the case is ignored.
            if (in.ignoreCase && c.unicode() < 0x80 && c.isLetter() && chance(0.5))
                c = c.isUpper() ? c.toLower() : c.toUpper();
            in.text += c;
        }
    }
    return in;
}

void ModelTest::expectSearch(const FindInput& search, std::int64_t from)
{
    const SearchVerdict verdict = readSearch(search);
    const std::int64_t at = bytes_.search(verdict.bytes, search.ignoreCase && !search.hexadecimal, from);
    if (at >= 0 || nextSearch_.jumped || !nextSearch_.searched)
        nextSearch_.match = at >= 0 ? std::optional<std::int64_t>(at) : std::nullopt;
    nextSearch_.searched = true;
    nextSearch_.jumped = false;
    if (at < 0) {
        alert(NotFound, AlertKind::Warning);
        return;
    }
    pointer_ = at;
    ++matches_;
    expectLog({QStringLiteral("** Found at ") + addressText(pointer_), QString()});
}

void ModelTest::find(bool next)
{
    const int writesBefore = faults_.writes;
    if (next && lastSearch_) {
        begin("Find next");
        const std::int64_t from = nextSearch_.searched && nextSearch_.jumped ? std::int64_t(pointer_)
                                  : nextSearch_.match                         ? *nextSearch_.match + 1
                                                                              : std::int64_t(pointer_) + 1;
        expectSearch(*lastSearch_, from);
        mainWindow().findNextAction()->trigger();
    } else {
        FindInput input = findInput();
        const bool cancel = chance(0.08);
        begin(std::string(next ? "Find next, no search yet: " : "Find: ") + describe(input) + (cancel ? ", cancelled" : ""));
        const FindInput shown = lastSearch_.value_or(FindInput{});
        // The box keeps its mark while hexadecimal disables it.
        if (input.hexadecimal) input.ignoreCase = shown.ignoreCase;
        bool refused = false;
        if (!cancel) {
            const SearchVerdict verdict = readSearch(input);
            if (verdict.refusal) {
                refused = true;
                ++refusals_;
                if (verdict.refusal->isEmpty()) beep(BeepKind::Exclamation);
                else alert(*verdict.refusal, AlertKind::Warning);
            } else {
                lastSearch_ = input;
                expectSearch(input, pointer_);
            }
        }
        platform.modalScripts.push_back([this, input, shown, cancel, refused](ModalDialog& dialog) {
            auto& d = static_cast<FindDialog&>(dialog);
            if (!expectEq(Field(d, "searchEdit")->text(), shown.text, "the Find text shown")
                || !expectEq(Named<QRadioButton>(d, "hexadecimalButton")->isChecked(), shown.hexadecimal, "Hexadecimal chosen")
                || !expectEq(Named<QCheckBox>(d, "ignoreCaseBox")->isChecked(), shown.ignoreCase, "Ignore case marked"))
                return;
            FillFind(d, input);
            QTest::mouseClick(cancel ? Button(d, "cancelButton") : Button(d, "findButton"), Qt::LeftButton);
            expectEq(d.isVisible(), refused, "the Find dialog open");
            if (d.isVisible()) QTest::mouseClick(Button(d, "cancelButton"), Qt::LeftButton);
        });
        (next ? mainWindow().findNextAction() : mainWindow().findAction())->trigger();
    }
    if (!checkMain() || !expectEq(faults_.writes, writesBefore, "writes during a search")) return;
    // Often Find next at once, through the matches that follow.
    if (!next && lastSearch_ && chance(0.5))
        for (int k = uniform(1, 3); k > 0 && !done(); --k) find(true);
}

void ModelTest::clearScreen()
{
    begin("Clear screen");
    mainWindow().clearScreenAction()->trigger();
    checkMain();
}

// ---------------------------------------------------------------------------
// Write histories.

void ModelTest::opened(bool rewritten)
{
    nextSearch_.jumped = true;
    withoutHistory_ = false;
    openName_ = file_;
    renamedBehind_ = false;
    const QString wasKey = historyKey_;
    historyFile_.reset();
    historyKey_.clear();
    rtl::UntypedFile opened;
    try {
        opened.open(file_, rtl::FileAccess::ReadOnly);
    } catch (const rtl::IoError&) {
        return fail("the file cannot be looked at");
    }
    // A history follows the file, whatever its name.
    historyFile_.emplace(HistoryFile::Of(file_, opened));
    historyKey_ = QString::fromLatin1(opened.stableIdentity());
    if (historyKey_ != wasKey) tornListed_ = true; // another file's history is listed now
    // The same file under the same name (the inode kept) with other bytes:
    // its old entries no longer lead back to an original.
    if (rewritten && !openHistory().entries.empty()) openHistory().tainted = true;
}

bool ModelTest::checkHistory()
{
    if (historyKey_.isEmpty()) return true;
    const std::vector<HistoryEntry> disk = historyFile_->entries();
    std::vector<ModelEntry>& model = openHistory().entries;
    if (!expectEq(std::int64_t(disk.size()), std::int64_t(model.size()), "entries in the history")) return false;
    const auto hex = [](const auto& bytes) {
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toHex().toStdString();
    };
    for (std::size_t i = 0; i < disk.size(); ++i) {
        const HistoryEntry& d = disk[i];
        ModelEntry& m = model[i];
        const std::vector<Byte> before(d.before.begin(), d.before.end()), after(d.after.begin(), d.after.end());
        if (d.address != m.address || before != m.before || after != m.after || d.command != m.command
            || d.fileName != m.fileName) {
            fail("history entry " + std::to_string(i) + " is " + addressText(d.address).toStdString() + " " + hex(before)
                 + " " + hex(after) + " " + d.command.toStdString() + " as " + d.fileName.toStdString() + ", the model says "
                 + addressText(m.address).toStdString() + " " + hex(m.before) + " " + hex(m.after) + " "
                 + m.command.toStdString() + " as " + m.fileName.toStdString());
            return false;
        }
        if (!m.time.isValid()) m.time = d.time;
    }
    return true;
}

std::vector<ModelTest::ModelState> ModelTest::entryStates()
{
    // Each write is taken back in turn from the newest, over the model's
    // bytes as they would then be.
    std::map<std::int64_t, Byte> takenBack;
    const std::vector<ModelEntry>& entries = openHistory().entries;
    std::vector<ModelState> states(entries.size());
    std::vector<std::size_t> unpaired; // put-backs in effect, oldest last
    for (std::size_t i = entries.size(); i-- > 0;) {
        const ModelEntry& e = entries[i];
        const auto n = std::int64_t(e.after.size());
        auto now = bytesAt(e.address, n);
        if (now)
            for (std::int64_t k = 0; k < n; ++k)
                if (const auto it = takenBack.find(e.address + k); it != takenBack.end()) (*now)[std::size_t(k)] = it->second;
        const Became state = became(now, e);
        states[i].became = state;
        // A write made, wholly or in part, is taken back for the older ones.
        if (state == Became::Written || state == Became::PartlyWritten)
            for (std::int64_t k = 0; k < n; ++k) takenBack[e.address + k] = e.before[std::size_t(k)];
        for (auto p = unpaired.rbegin(); p != unpaired.rend(); ++p) {
            const ModelEntry& back = entries[*p];
            if (back.address == e.address && back.before == e.after && back.after == e.before) {
                states[i].putBackBy = *p;
                states[*p].tookBack = i;
                unpaired.erase(std::next(p).base());
                break;
            }
        }
        // A torn put-back took back only part: its write is still to put back.
        if (e.command == QLatin1String("Put-back") && !states[i].putBackBy
            && (state == Became::Written || state == Became::ChangedSince))
            unpaired.push_back(i);
    }
    return states;
}

void ModelTest::readEntryTimes()
{
    const std::vector<HistoryEntry> disk = historyFile_->entries();
    std::vector<ModelEntry>& model = openHistory().entries;
    for (std::size_t i = 0; i < model.size() && i < disk.size(); ++i)
        if (!model[i].time.isValid()) model[i].time = disk[i].time;
}

std::vector<QStringList> ModelTest::historyRows()
{
    const auto shown = [](const std::vector<Byte>& bytes) {
        QStringList pairs;
        for (std::size_t k = 0; k < bytes.size() && k < 16; ++k) pairs << QString::asprintf("%02X", bytes[k]);
        return pairs.join(u' ') + (bytes.size() > 16 ? QStringLiteral(" ...") : QString());
    };
    std::vector<QStringList> rows;
    const std::vector<ModelEntry>& entries = openHistory().entries;
    const std::vector<ModelState> states = entryStates();
    for (std::size_t i = entries.size(); i-- > 0;) {
        const ModelEntry& e = entries[i];
        const Became state = states[i].became;
        const QString stateText =
            states[i].putBackBy ? QStringLiteral("put back ") + localTime(entries[*states[i].putBackBy].time)
            : state == Became::Written       ? QStringLiteral("written")
            : state == Became::NotWritten    ? QStringLiteral("not written")
            : state == Became::PartlyWritten ? QStringLiteral("partly written")
                                             : QStringLiteral("changed since");
        rows.push_back({addressText(e.address), shown(e.before), shown(e.after), e.command, stateText,
                        e.fileName == openName_ ? QString() : e.fileName});
    }
    return rows;
}

QString ModelTest::historyQuestion(int error) const
{
    const QString why = error == ENOSPC ? QStringLiteral("disque plein") : QStringLiteral("accès refusé");
    return QStringLiteral("L'historique « %1 » ne peut pas être écrit : %2.\n"
                          "Write to the file all the same, without keeping the bytes it replaces?")
        .arg(historyFile_->path(), why);
}

void ModelTest::putBack(std::size_t from)
{
    declined_ = false;
    ModelHistory& h = openHistory();
    const std::vector<ModelEntry> entries = h.entries; // as the dialog listed them
    const std::vector<ModelState> states = entryStates();
    // Back to how the file was before `from`: it and every newer write in
    // effect, but an undo and its write when both are that new.
    std::vector<std::size_t> plan;
    for (std::size_t i = entries.size(); i-- > from;) {
        const ModelState& st = states[i];
        if (st.putBackBy || st.became == Became::NotWritten || (st.tookBack && *st.tookBack >= from)) continue;
        plan.push_back(i);
    }
    const ModelEntry& chosen = entries[from];
    const QString chosenName = QStringLiteral("%1 at %2").arg(localTime(chosen.time), addressText(chosen.address));
    const bool chosenInIt = std::find(plan.begin(), plan.end(), from) != plan.end();
    if (const std::size_t newer = plan.size() - (chosenInIt ? 1 : 0); newer > 0) {
        const QString newerText = newer == 1 ? QStringLiteral("1 newer write") : QStringLiteral("%1 newer writes").arg(newer);
        questions_.push_back((chosenInIt ? QStringLiteral("Putting back the write of %1 puts back %2 with it, newest first.")
                                         : QStringLiteral("Going back to before the write of %1 puts back %2, newest first."))
                                 .arg(chosenName, newerText)
                             + (plan.size() == 1 ? QStringLiteral("\nPut back 1 write?")
                                                 : QStringLiteral("\nPut back %1 writes?").arg(plan.size())));
        const bool yes = chance(0.8);
        ++putBackQuestions_;
        platform.questionAnswers.push_back(yes);
        history_.back() += yes ? ", with " + std::to_string(newer) + " newer" : ", No";
        if (!yes) return;
    }
    int count = 0;
    std::optional<QString> stop;
    for (const std::size_t i : plan) {
        const ModelEntry& e = entries[i];
        const auto n = int(e.after.size());
        const std::optional<std::vector<Byte>> now = bytesAt(e.address, n);
        if (now && *now == e.before && e.before != e.after) continue; // never written
        const Became state = became(now, e);
        const auto newer = [&count] {
            return count == 1 ? QStringLiteral("1 newer write was put back.")
                              : QStringLiteral("%1 newer writes were put back.").arg(count);
        };
        const QString name = QStringLiteral("%1 at %2").arg(localTime(e.time), addressText(e.address));
        if (state == Became::ChangedSince) {
            stop = QStringLiteral("The write of %1 was not put back: the file no longer holds the bytes it wrote "
                                  "there, another program changed them. %2")
                       .arg(name, newer());
            break;
        }
        if (e.before != e.after && !write(e.address, e.before.data(), n, "Put-back")) {
            if (!declined_) return; // the exception alone
            stop = QStringLiteral("The write of %1 was not put back: its history could not be written, and nothing is "
                                  "written without it. %2")
                       .arg(name, newer());
            break;
        }
        if (state == Became::PartlyWritten) ++tornPutBack_;
        if (e.command == QLatin1String("Put-back")) ++redone_;
        ++count;
    }
    putBacks_ += count;
    expectLog({count == 1 ? QStringLiteral("** Put back 1 write") : QStringLiteral("** Put back %1 writes").arg(count),
               QString()});
    if (stop) alert(*stop, AlertKind::Warning);
    // Every write of a history that holds them all, put back: the original bytes.
    if (from == 0 && !stop && !declined_ && !h.tainted && h.original) {
        ++originalsBack_;
        if (std::any_of(entries.begin(), entries.end(), [&](const ModelEntry& e) { return e.fileName != entries[0].fileName; }))
            ++originalsAcrossRename_;
        if (!(bytes_ == *h.original)) fail("putting back the whole history did not bring back the file's original bytes");
    }
}

void ModelTest::historySession()
{
    const std::size_t n = openHistory().entries.size();
    // The row chosen: often the oldest, so that all of it is put back.
    const int row = n == 0 || chance(0.2) ? -1 : chance(0.4) ? int(n) - 1 : uniform(0, int(n) - 1);
    begin(row < 0 ? std::string("History..., Close") : "History..., Put back from row " + std::to_string(row) + " of " + std::to_string(n));
    tornListed_ = true;
    const std::vector<QStringList> listed = historyRows();
    namesListed_ += std::count_if(listed.begin(), listed.end(), [](const QStringList& r) { return !r.back().isEmpty(); });
    if (row >= 0) {
        maybeArm();
        putBack(n - 1 - std::size_t(row));
    }
    bool shown = false;
    platform.modalScripts.push_back([&, row](ModalDialog& dialog) {
        shown = true;
        auto& d = static_cast<HistoryDialog&>(dialog);
        const auto expectRows = [&](const std::vector<QStringList>& rows, const char* when) {
            const QTreeWidget* list = Named<QTreeWidget>(d, "list");
            if (!expectEq(list->topLevelItemCount(), std::int64_t(rows.size()), when)) return false;
            for (int r = 0; r < int(rows.size()); ++r) {
                const QTreeWidgetItem* item = list->topLevelItem(r);
                const QStringList columns = {item->text(HistoryDialog::AddressColumn), item->text(HistoryDialog::BeforeColumn),
                                             item->text(HistoryDialog::AfterColumn), item->text(HistoryDialog::CommandColumn),
                                             item->text(HistoryDialog::StateColumn), item->text(HistoryDialog::NameColumn)};
                if (!expectEq(columns.join(u'|'), rows[std::size_t(r)].join(u'|'), when)) return false;
            }
            return true;
        };
        if (!expectRows(listed, "the history listed")) return;
        if (row >= 0) {
            QTreeWidget* list = Named<QTreeWidget>(d, "list");
            list->setCurrentItem(list->topLevelItem(row));
            QTest::mouseClick(Button(d, "putBackButton"), Qt::LeftButton);
            readEntryTimes(); // the put-backs' own, named in the rows they took back
            if (!expectRows(historyRows(), "the history after Put back")) return;
        }
        QTest::mouseClick(Button(d, "closeButton"), Qt::LeftButton);
    });
    mainWindow().historyAction()->trigger();
    if (!shown) return fail("History... showed no dialog");
    checkMain();
}

void ModelTest::restart()
{
    begin("quit, start the program again, open the file");
    ++restarts_;
    windows.reset();
    windows = CreateAppWindows();
    // A new run knows nothing of the last one but its files.
    pointer_ = 0;
    words_ = false;
    lastSearch_.reset();
    nextSearch_ = NextSearch{};
    edit_ = Edit{};
    strings_ = Strings{};
    openThroughMenu();
}

// ---------------------------------------------------------------------------
// "Edit file".

void ModelTest::editFormShow()
{
    edit_.itemAddress = pointer_;
    edit_.selected.reset();
    edit_.text.clear();
    edit_.continueOn = edit_.patchOn = edit_.formatOn = false;
}

bool ModelTest::editShowFloat()
{
    if (edit_.formatIndex == rtl::ffNoDecimals) {
        const double r = std::nearbyint(edit_.floatValue); // ties to even
        if (!(r >= -2147483648.0 && r <= 2147483647.0)) {
            exception(rtl::InvalidOperationError().message());
            return false;
        }
        edit_.text = QString::number(std::int32_t(r));
        return true;
    }
    edit_.text = trimmed(rtl::FormatFloat(edit_.floatValue, edit_.formatIndex));
    return true;
}

void ModelTest::editSelect(EditType type)
{
    edit_.continueOn = edit_.patchOn = true;
    edit_.undoOn = false;
    pointer_ = edit_.itemAddress;
    edit_.lastType = type;
    edit_.selected = type;
    const int n = TypeSizes[RowOf(type)];
    if (n > size() - edit_.itemAddress) {
        alert(BeyondEof, AlertKind::Error);
        edit_.open = false;
        return;
    }
    bytes_.read(edit_.itemAddress, edit_.itemBuffer.data(), n);
    pointer_ += n;
    edit_.undoBytes = edit_.itemBuffer;
    const Byte* b = edit_.itemBuffer.data();
    switch (type) {
    case EditType::Hexadecimal:
        edit_.text.clear();
        for (Byte x : edit_.itemBuffer) edit_.text += QString::asprintf("%02X ", x);
        return;
    case EditType::Character:
        edit_.shownText = shownText(b, 8);
        edit_.text = edit_.shownText;
        return;
    case EditType::Byte: edit_.text = QString::number(b[0]); return;
    case EditType::Shortint: edit_.text = QString::number(std::int8_t(b[0])); return;
    case EditType::Smallint: edit_.text = QString::number(std::int16_t(b[0] | b[1] << 8)); return;
    case EditType::Word: edit_.text = QString::number(b[0] | b[1] << 8); return;
    case EditType::Integer:
        edit_.text = QString::number(std::int32_t(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8
                                                  | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24));
        return;
    default: break;
    }
    if (type == EditType::Single) {
        std::uint32_t bits = 0;
        for (int i = 3; i >= 0; --i) bits = bits << 8 | b[i];
        edit_.floatValue = std::bit_cast<float>(bits);
    } else if (type == EditType::Real) {
        edit_.floatValue = fromReal48(b);
    } else {
        std::uint64_t bits = 0;
        for (int i = 7; i >= 0; --i) bits = bits << 8 | b[i];
        edit_.floatValue = std::bit_cast<double>(bits);
    }
    if (editShowFloat()) edit_.formatOn = true;
}

void ModelTest::editPatch()
{
    if (!edit_.patchOn) return;
    const QString text = edit_.text;
    if (trimmed(text).isEmpty()) {
        beep(BeepKind::Exclamation);
        return;
    }
    pointer_ = edit_.itemAddress;
    std::array<Byte, 8> out = edit_.itemBuffer;
    int n = 0;
    const auto refuse = [&](const QString& message) {
        alert(message, AlertKind::Warning);
        ++refusals_;
    };
    const EditType type = edit_.selected.value(); // Patch is enabled by a selection only
    if (type == EditType::Hexadecimal) {
        QString digits;
        for (QChar c : text) {
            if (c == u' ') continue;
            digits += (c.unicode() >= 'a' && c.unicode() <= 'z') ? QChar(char16_t(c.unicode() - 32)) : c;
        }
        if (digits.size() % 2) return refuse(OddHex);
        if (digits.size() > 16) return refuse(TooManyBytes);
        for (QChar c : digits)
            if (!isHexDigit(c) || c.isLower()) return refuse(InvalidData);
        for (qsizetype k = 0; k < digits.size() / 2; ++k) out[std::size_t(k)] = Byte(digits.mid(2 * k, 2).toUInt(nullptr, 16));
        n = 8;
    } else if (type == EditType::Character) {
        if (text.size() > 8) return refuse(TooManyBytes);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (i < edit_.shownText.size() && text[i] == edit_.shownText[i]) continue;
            const auto code = cp1252(text[i]);
            if (!code) return refuse(NoByteForCharacterText(text[i]));
            out[std::size_t(i)] = *code;
        }
        n = 8;
    } else if (type <= EditType::Integer) {
        static constexpr std::int64_t lows[7] = {0, 0, 0, -128, -32768, 0, INT32_MIN};
        static constexpr std::int64_t highs[7] = {0, 0, 255, 127, 32767, 65535, INT32_MAX};
        const auto v = intValue(trimmed(text));
        if (!v || *v < lows[RowOf(type)] || *v > highs[RowOf(type)]) return refuse(InvalidData);
        n = TypeSizes[RowOf(type)];
        for (int i = 0; i < n; ++i) out[std::size_t(i)] = Byte(std::uint32_t(*v) >> (8 * i));
    } else {
        const auto v = floatValue(trimmed(text));
        if (!v) return refuse(InvalidData);
        edit_.floatValue = *v;
        n = TypeSizes[RowOf(type)];
        if (type == EditType::Single) {
            const auto single = toSingle(*v);
            if (!single) return exception(rtl::OverflowError().message());
            const auto bits = std::bit_cast<std::uint32_t>(*single);
            for (int i = 0; i < 4; ++i) out[std::size_t(i)] = Byte(bits >> (8 * i));
        } else if (type == EditType::Real) {
            const auto real = toReal48(*v);
            if (!real) return exception(rtl::OverflowError().message());
            std::copy(real->begin(), real->end(), out.begin());
        } else {
            const auto bits = std::bit_cast<std::uint64_t>(*v);
            for (int i = 0; i < 8; ++i) out[std::size_t(i)] = Byte(bits >> (8 * i));
        }
    }
    if (!write(edit_.itemAddress, out.data(), n, "Edit")) return;
    edit_.itemBuffer = out;
    pointer_ = edit_.itemAddress + n;
    editFormShow();
    edit_.undoOn = true;
}

bool ModelTest::checkEdit(EditDialog& d)
{
    if (!checkCommon()) return false;
    if (!expectEq(d.isVisible(), edit_.open, "Edit file open")) return false;
    MainWindow& f = mainWindow();
    if (!expectEq(f.file().pointer(), pointer_, "FilePointer") || !expectEq(f.file().bytes().position(), f.file().pointer(), "file position"))
        return false;
    if (!edit_.open) return true;
    const auto states = [](bool c, bool p, bool fmt, bool u, bool combo) {
        return QString::fromLatin1(c ? "C" : "-") + (p ? "P" : "-") + (fmt ? "F" : "-") + (u ? "U" : "-")
            + (combo ? " combo" : " button");
    };
    return expectEq(Label(d, "addressLabel")->text(), addressText(edit_.itemAddress), "address shown")
        && expectEq(d.selectedType(), edit_.selected ? RowOf(*edit_.selected) : -1, "type selected")
        && expectEq(Field(d, "valueEdit")->text(), edit_.text, "value shown")
        && expectEq(states(Button(d, "continueButton")->isEnabled(), Button(d, "patchButton")->isEnabled(),
                           Button(d, "floatFormatButton")->isEnabled(), Button(d, "undoButton")->isEnabled(),
                           Named<QComboBox>(d, "floatFormatBox")->isVisible()),
                    states(edit_.continueOn, edit_.patchOn, edit_.formatOn, edit_.undoOn, edit_.comboShown),
                    "Continue, Patch, Format, Undo");
}

void ModelTest::editSession()
{
    const int actions = uniform(1, 30);
    platform.modalScripts.push_back([this, actions](ModalDialog& shown) {
        auto& d = static_cast<EditDialog&>(shown);
        d.activateWindow();
        if (!QTest::qWaitForWindowActive(&d)) return fail("Edit file is not active");
        if (!checkEdit(d)) return;
        for (int i = 0; i < actions && edit_.open && !done(); ++i) editAction(d);
        if (edit_.open) {
            begin("Edit file closed by its close box");
            edit_.open = false;
        }
    });
    begin("Edit...");
    edit_.open = true;
    editFormShow();
    edit_.undoOn = false;
    mainWindow().editAction()->trigger();
    edit_.open = false;
    checkMain();
}

void ModelTest::editAction(EditDialog& d)
{
    const auto click = [&](QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); };
    // Select, type, Patch, Continue, Undo, Go to, Floating Point, a format,
    // close, and a rename behind its back with a write to refuse.
    const bool selected = edit_.selected.has_value();
    const int undo = edit_.undoOn ? 8 : 2;
    const int rename = !renamedBehind_ && (selected || edit_.undoOn) ? 1 : 0;
    const int choice = selected ? weighted({5, 14, 14, 3, undo, 2, 3, 3, 1, rename})
                                : weighted({30, 3, 2, 2, undo, 3, 2, 3, 2, rename});
    switch (choice) {
    case 0: {
        if (renamedBehind_) return; // reading the item would be refused too
        const EditType type = anyType();
        begin(std::string("select ") + TypeNames[RowOf(type)]);
        editSelect(type);
        QRadioButton* item = d.typeButton(RowOf(type));
        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(7, item->height() / 2));
        break;
    }
    case 1: {
        const QString text = editText(edit_.selected);
        begin("type \"" + text.toStdString() + "\"");
        edit_.text = text;
        Field(d, "valueEdit")->setText(text);
        break;
    }
    case 2:
        begin("Patch file");
        maybeArm();
        editPatch();
        click(Button(d, "patchButton"));
        break;
    case 3:
        begin("Continue");
        if (edit_.continueOn) editFormShow();
        click(Button(d, "continueButton"));
        break;
    case 4:
        begin("Undo");
        maybeArm();
        if (edit_.undoOn) {
            const int n = TypeSizes[RowOf(edit_.lastType)];
            const std::int64_t address = pointer_ - n;
            if (write(address, edit_.undoBytes.data(), n, "Edit-Undo")) {
                pointer_ = address;
                edit_.undoOn = false;
                editFormShow();
            }
        }
        click(Button(d, "undoButton"));
        break;
    case 5: {
        if (const auto address = goToAnswer("Go to...")) {
            pointer_ = *address;
            nextSearch_.jumped = true;
            edit_.undoOn = false;
            editFormShow();
        }
        click(Button(d, "goToButton"));
        break;
    }
    case 6:
        if (edit_.comboShown) return;
        begin("Floating Point");
        if (edit_.formatOn) {
            edit_.formatOn = false;
            edit_.comboShown = true;
        }
        click(Button(d, "floatFormatButton"));
        break;
    case 9:
        renameOpenBehind();
        break;
    case 7: {
        if (!edit_.comboShown) return;
        const int index = uniform(0, 6);
        begin("format " + std::to_string(index));
        edit_.formatIndex = std::uint8_t(index);
        if (editShowFloat()) {
            edit_.comboShown = false;
            edit_.formatOn = true;
        }
        QComboBox* formats = Named<QComboBox>(d, "floatFormatBox");
        formats->setCurrentIndex(index);
        emit formats->activated(index);
        break;
    }
    default: {
        const int how = uniform(0, 2);
        begin(how == 0 ? "Exit" : how == 1 ? "Esc" : "close box");
        edit_.open = false;
        if (how == 0) {
            click(Button(d, "exitButton"));
        } else if (how == 1) {
            QLineEdit* value = Field(d, "valueEdit");
            value->setFocus();
            QTest::keyClick(value, Qt::Key_Escape);
        } else {
            d.close();
        }
        break;
    }
    }
    checkEdit(d);
}

// ---------------------------------------------------------------------------
// "Patch strings".

void ModelTest::stringsFormShow()
{
    auto& s = strings_;
    s.address = pointer_;
    const auto count = std::int32_t(std::clamp<std::int64_t>(size() - s.address, 0, 40));
    bytes_.read(s.address, s.windowBytes.data(), count);
    pointer_ = count == 40 ? s.address + 20 : size() + 1;
    s.undoBytes = s.windowBytes;
    s.length = count;
    s.text = shownText(s.windowBytes.data(), count);
    s.shownText = s.text;
    s.textChanged = false;
    s.patchOn = s.undoOn = false;
    s.focusInField = false; // on Quit
}

void ModelTest::stringsClose()
{
    strings_.open = false;
    pointer_ = strings_.address + strings_.length;
}

// A click on an enabled button takes the focus from the field first, which
// judges the text's length; false when the button does not get to act.
bool ModelTest::stringsLeaveField(bool enabled)
{
    if (!enabled) return false;
    if (strings_.focusInField) {
        strings_.focusInField = false;
        if (strings_.text.size() != strings_.length) {
            alert(LengthError, AlertKind::Error);
            stringsClose();
            return false;
        }
    }
    return true;
}

// PatchButtonClick; false when it ended in an exception.
bool ModelTest::stringsPatch()
{
    auto& s = strings_;
    s.refused = false;
    if (trimmed(s.text).isEmpty()) {
        beep(BeepKind::Default);
        return true;
    }
    std::array<Byte, 40> out = s.windowBytes;
    for (int i = 0; i < s.length; ++i) {
        if (s.text[i] == s.shownText[i]) continue;
        const auto code = cp1252(s.text[i]);
        if (!code) {
            s.refused = true;
            ++refusals_;
            alert(NoByteForCharacterText(s.text[i]), AlertKind::Warning);
            s.focusInField = true;
            return true;
        }
        out[std::size_t(i)] = *code;
    }
    if (!write(s.address, out.data(), s.length, "Patch-strings")) {
        s.refused = declined_; // as a refused character: the move that asked does not happen
        return declined_;
    }
    s.windowBytes = out;
    pointer_ = s.address + s.length;
    s.shownText = s.text;
    s.textChanged = false;
    s.patchOn = false;
    s.undoOn = true;
    return true;
}

void ModelTest::stringsMove(bool right, bool yes)
{
    auto& s = strings_;
    if (!stringsLeaveField(true)) return;
    if (s.textChanged) {
        question();
        if (yes && !stringsPatch()) return;
        s.textChanged = false;
        if (yes && s.refused) return;
    }
    if (right) {
        if (size() - pointer_ + 1 >= 20)
            stringsFormShow();
        else
            beep(BeepKind::Default);
    } else {
        pointer_ = s.address - 20;
        if (pointer_ < 0) {
            beep(BeepKind::Default);
            pointer_ = 0;
        }
        stringsFormShow();
    }
}

bool ModelTest::checkStrings(PatchStringsDialog& d)
{
    if (!checkCommon()) return false;
    if (!expectEq(d.isVisible(), strings_.open, "Patch strings open")) return false;
    if (!expectEq(mainWindow().file().pointer(), pointer_, "FilePointer")) return false;
    if (!strings_.open) return expectEq(mainWindow().file().bytes().position(), mainWindow().file().pointer(), "file position");
    const auto states = [](bool changed, bool p, bool u) {
        return QString::fromLatin1(changed ? "changed " : "unchanged ") + (p ? "P" : "-") + (u ? "U" : "-");
    };
    return expectEq(Label(d, "addressLabel")->text(), addressText(strings_.address), "window address shown")
        && expectEq(d.windowAddress(), strings_.address, "WindowAddress") && expectEq(d.windowLength(), strings_.length, "WindowLength")
        && expectEq(Field(d, "textEdit")->text(), strings_.text, "window text")
        && expectEq(states(d.textChanged(), Button(d, "patchButton")->isEnabled(), Button(d, "undoButton")->isEnabled()),
                    states(strings_.textChanged, strings_.patchOn, strings_.undoOn), "TextChanged, Patch, Undo");
}

void ModelTest::stringsSession()
{
    const int actions = uniform(1, 30);
    platform.modalScripts.push_back([this, actions](ModalDialog& shown) {
        auto& d = static_cast<PatchStringsDialog&>(shown);
        QApplication::setActiveWindow(&d);
        d.activateWindow();
        if (!QTest::qWaitForWindowActive(&d)) return fail("Patch strings is not active");
        if (!checkStrings(d)) return;
        for (int i = 0; i < actions && strings_.open && !done(); ++i) stringsAction(d);
        if (strings_.open) {
            begin("Patch strings closed by its close box");
            stringsClose();
        }
    });
    begin("Patch strings...");
    strings_.open = true;
    stringsFormShow();
    mainWindow().patchStringsAction()->trigger();
    strings_.open = false;
    checkMain();
}

void ModelTest::stringsAction(PatchStringsDialog& d)
{
    auto& s = strings_;
    const auto press = [](QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); };
    const auto typeChar = [&](QChar c) {
        QTest::sendKeyEvent(QTest::Click, Field(d, "textEdit"), Qt::Key_unknown, QString(c), Qt::NoModifier);
    };
    // Type, insert, delete, Patch, Undo, Right or Left, close, and a rename
    // behind its back with a write to refuse.
    const int rename = !renamedBehind_ && (s.textChanged || s.undoOn) ? 1 : 0;
    switch (weighted({12, 1, 1, 7, 3, 4, 5, 2, rename})) {
    case 0:
    case 1: {
        const qsizetype length = s.text.size();
        if (length == 0 || s.text.size() != s.length || uniform(0, 12) == 0) {
            // Insert a character: the text's length changes.
            const int at = uniform(0, int(length));
            const QChar c = typedChar();
            begin("insert \"" + QString(c).toStdString() + "\" at " + std::to_string(at));
            s.text.insert(at, c);
            s.textChanged = s.patchOn = true;
            s.focusInField = true;
            QLineEdit* field = Field(d, "textEdit");
            QTest::mouseClick(field, Qt::LeftButton);
            field->setCursorPosition(at);
            typeChar(c);
            break;
        }
        const int at = uniform(0, int(length) - 1);
        const int n = uniform(1, std::min(4, int(length) - at));
        QString chars;
        for (int i = 0; i < n; ++i) chars += chance(0.2) ? s.text.at(at + i) : typedChar();
        begin("type \"" + chars.toStdString() + "\" over " + std::to_string(at));
        s.text.replace(at, n, chars);
        s.textChanged = s.patchOn = true;
        s.focusInField = true;
        QLineEdit* field = Field(d, "textEdit");
        QTest::mouseClick(field, Qt::LeftButton);
        field->setSelection(at, n);
        for (QChar c : chars) typeChar(c);
        break;
    }
    case 2: {
        if (s.text.isEmpty()) return;
        const int at = uniform(1, int(s.text.size()));
        begin("delete the character before " + std::to_string(at));
        s.text.remove(at - 1, 1);
        s.textChanged = s.patchOn = true;
        s.focusInField = true;
        QLineEdit* field = Field(d, "textEdit");
        QTest::mouseClick(field, Qt::LeftButton);
        field->setCursorPosition(at);
        QTest::keyClick(field, Qt::Key_Backspace);
        break;
    }
    case 3:
        begin("Patch");
        maybeArm();
        if (stringsLeaveField(s.patchOn)) stringsPatch();
        press(Button(d, "patchButton"));
        break;
    case 4:
        begin("Undo");
        maybeArm();
        if (stringsLeaveField(s.undoOn)) {
            const std::int64_t address = pointer_ - s.length;
            if (write(address, s.undoBytes.data(), s.length, "Patch-strings-Undo")) {
                pointer_ = address;
                stringsFormShow();
            }
        }
        press(Button(d, "undoButton"));
        break;
    case 8:
        renameOpenBehind();
        break;
    case 5:
    case 6: {
        if (renamedBehind_) return; // the next window would be read: refused too
        const bool right = uniform(0, 1) == 1;
        const bool yes = chance(0.6);
        begin(std::string(right ? "Right" : "Left") + (s.textChanged ? (yes ? ", Yes" : ", No") : ""));
        if (s.textChanged) {
            platform.questionAnswers.push_back(yes);
            if (yes) maybeArm();
        }
        stringsMove(right, yes);
        press(right ? Button(d, "rightButton") : Button(d, "leftButton"));
        platform.questionAnswers.clear();
        break;
    }
    default: {
        const int how = uniform(0, 2);
        begin(how == 0 ? "Quit" : how == 1 ? "Esc" : "close box");
        if (how == 0) {
            if (stringsLeaveField(true)) stringsClose();
            press(Button(d, "quitButton"));
        } else {
            stringsClose();
            if (how == 1) {
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus && focus->window() == &d ? focus : &d, Qt::Key_Escape);
            } else {
                d.close();
            }
        }
        break;
    }
    }
    checkStrings(d);
}

// ---------------------------------------------------------------------------

void ModelTest::run(std::uint64_t seed, long steps)
{
    seed_ = seed;
    steps_ = steps;
    rng_.seed(seed);
    largeFiles_ = sparseFilesHold();
    if (!largeFiles_) std::printf("[ model    ] the test folder holds no sparse file: no sessions on large files\n");
    openNew();
    while (!done()) {
        // Renamed within a dialog: every read and write of the file is
        // refused until it is opened again under its new name.
        if (renamedBehind_) {
            if (chance(0.8)) reopen();
            else restart();
            continue;
        }
        // A torn write goes to the History dialog more often than the rest.
        switch (weighted({3, 1, 8, 3, 6, 2, 2, 1, 12, 10, 4, 3, tornListed_ ? 4 : 20, 1, 1, largeFiles_ ? 1 : 0})) {
        case 0: openNew(); break;
        case 1: reopen(); break;
        case 2: goTo(); break;
        case 3: rewind(); break;
        case 4: dump(false); break;
        // Gigabytes of dump lines would take minutes: near the end only.
        case 5: dump(!bytes_.sparse() || size() - pointer_ <= 4096); break;
        case 6: toggleFormat(); break;
        case 7: clearScreen(); break;
        case 8: editSession(); break;
        case 9: stringsSession(); break;
        case 10: find(false); break;
        case 11: find(true); break;
        case 12: historySession(); break;
        case 13: restart(); break;
        case 14: renameAndOpen(); break;
        default: openLarge(); break;
        }
    }
}

TEST_F(ModelTest, RandomSessionsKeepEveryByteWhereTheModelSaysItIs)
{
    // A fixed seed in the suite, so that every run checks the same sessions;
    // `make soak` gives each long run a new one.
    const std::uint64_t seed = envNumber("TOLVEX_MODEL_SEED", 20261215);
    const long steps = long(envNumber("TOLVEX_MODEL_STEPS", 4000));
    std::printf("[ model    ] seed %llu, %ld steps (TOLVEX_MODEL_SEED=%llu TOLVEX_MODEL_STEPS=%ld repeats it)\n",
                static_cast<unsigned long long>(seed), steps, static_cast<unsigned long long>(seed), steps);
    std::fflush(stdout);
    RecordProperty("seed", std::to_string(seed));
    RecordProperty("steps", std::to_string(steps));
    const auto start = std::chrono::steady_clock::now();
    run(seed, steps);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("[ model    ] seed %llu: %ld steps in %.1f s, %ld large files, %ld writes, %ld refused texts, "
                "%ld matches found, %ld faults injected, %ld torn writes (%ld partly written put back), %ld restarts, "
                "%ld renames (%ld writes refused under the old name, %ld listed under an older one), %ld writes put back "
                "(%ld whole histories, %ld across a rename, %ld written again, %ld asked first), %ld history questions%s\n",
                static_cast<unsigned long long>(seed), step_, seconds, largeOpens_, writes_, refusals_, matches_, injected_,
                torn_, tornPutBack_, restarts_, renames_, renamedRefusals_, namesListed_, putBacks_, originalsBack_,
                originalsAcrossRename_, redone_, putBackQuestions_, historyQuestions_,
                HasFailure() ? ", FAILED" : ", all as the model says");
    std::fflush(stdout);
}

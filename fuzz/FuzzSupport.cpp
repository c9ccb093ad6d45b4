// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "FuzzSupport.h"

#include "app/edit/EditDialog.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

// Turns fuzz bytes into typed text, works out the answers that targets compare the program with,
// and drives the real windows on files in a temporary folder. FuzzInput consumes its buffer from
// the front, so the order of reads decides what each byte means. The Expected functions rest on
// plain character tests and the C library's conversions. FuzzApp remembers the last opened file in
// openPath, which fileBytes and writeAt use, so a file must be opened before either. A broken
// property ends in FuzzFailure, which aborts the process.
void FuzzFailure(const char* file, int line, const char* condition, const QString& detail)
{
    // Control characters shown as \xNN: a NUL would cut the message short.
    QString shown;
    for (QChar c : detail) shown += c.unicode() < 0x20 ? QString::asprintf("\\x%02X", c.unicode()) : QString(c);
    std::fprintf(stderr, "\n*** Property violated (%s:%d): %s\n*** %s\n", file, line, condition,
                 shown.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

std::uint8_t FuzzInput::byte()
{
    // An exhausted input keeps giving 0 and the pointer stays put, so callers need no length
    // check.
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
}

std::uint32_t FuzzInput::word32()
{
    std::uint32_t value = 0;
    // With only the byte 01 left, the other three reads give 0 and the value is 1. Widening before
    // the shift keeps a high byte shifted by 24 out of signed overflow.
    for (int i = 0; i < 4; ++i) value |= std::uint32_t(byte()) << (8 * i);
    return value;
}

QByteArray FuzzInput::bytes(std::size_t count)
{
    // Asking for too much gives a shorter array, never a read past the end.
    count = std::min(count, size_);
    QByteArray out(reinterpret_cast<const char*>(data_), qsizetype(count));
    data_ += count;
    size_ -= count;
    return out;
}

QByteArray FuzzInput::rest()
{
    return bytes(size_);
}

QString FuzzInput::decode(const QByteArray& bytes)
{
    if (!bytes.isEmpty() && std::uint8_t(bytes[0]) == 0xFF) {
        // The FF is not counted and an odd last byte is dropped: FF 41 00 42 has (4 - 1) / 2 = 1
        // unit, "A".
        const qsizetype units = (bytes.size() - 1) / 2;
        QString text(units, Qt::Uninitialized);
        for (qsizetype i = 0; i < units; ++i)
            text[i] = QChar(char16_t(std::uint8_t(bytes[1 + 2 * i]) | std::uint8_t(bytes[2 + 2 * i]) << 8));
        return text;
    }
    return QString::fromUtf8(bytes);
}

QString FuzzInput::text()
{
    return decode(rest());
}

QString FuzzInput::textField()
{
    std::size_t n = 0;
    while (n < size_ && data_[n] != 0) ++n;
    // The 00 ends a field in the UTF-16 form too: FF 41 00 yields the field FF 41, which holds no
    // whole unit and decodes to empty text.
    const QByteArray field = bytes(n);
    byte(); // the 00 that ends it
    return decode(field);
}

namespace {

bool isHexDigit(QChar c)
{
    // ASCII ranges only; QChar's own digit test would also accept digits of other scripts.
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
}

bool isDecimalDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The digits without their leading zeros (a lone zero kept), or none when
// there are none or one is not a digit.
std::optional<QString> significantDigits(const QString& digits, bool (*isDigit)(QChar))
{
    if (digits.isEmpty()) return std::nullopt;
    for (QChar c : digits)
        if (!isDigit(c)) return std::nullopt;
    // Stopping before the last digit turns "000" into "0" and "007" into "7".
    qsizetype first = 0;
    while (first < digits.size() - 1 && digits[first] == u'0') ++first;
    return digits.mid(first);
}

} // namespace

std::optional<std::int32_t> ExpectedHex(const QString& digits)
{
    const auto significant = significantDigits(digits, isHexDigit);
    if (!significant || significant->size() > 8) return std::nullopt;
    // Eight digits fill 32 bits, and the cast keeps the bit pattern: FFFFFFFF becomes -1.
    return std::int32_t(std::strtoul(significant->toLatin1().constData(), nullptr, 16));
}

std::optional<std::uint64_t> ExpectedHex64(const QString& digits)
{
    const auto significant = significantDigits(digits, isHexDigit);
    if (!significant || significant->size() > 16) return std::nullopt;
    return std::strtoull(significant->toLatin1().constData(), nullptr, 16);
}

std::optional<std::int32_t> ExpectedDecimal(const QString& text)
{
    QString digits = text;
    bool negative = false;
    // One sign at most is taken off: "+-5" leaves "-5", which fails the digit test, and a lone "-"
    // leaves nothing, also refused.
    if (!digits.isEmpty() && (digits[0] == u'+' || digits[0] == u'-')) {
        negative = digits[0] == u'-';
        digits.remove(0, 1);
    }
    const auto significant = significantDigits(digits, isDecimalDigit);
    if (!significant) return std::nullopt;
    // Compared as digit strings: no wider type can overflow on the way.
    const QString limit = negative ? QStringLiteral("2147483648") : QStringLiteral("2147483647");
    // Without leading zeros the longer string is the larger number, and strings of equal length
    // order as their numbers do. 2147483648 therefore passes only behind a minus.
    if (significant->size() > limit.size() || (significant->size() == limit.size() && *significant > limit))
        return std::nullopt;
    const long long value = std::strtoll(significant->toLatin1().constData(), nullptr, 10);
    // Negated while still 64 bits wide, since 2147483648 itself does not fit the result type.
    return std::int32_t(negative ? -value : value);
}

std::optional<std::int32_t> ExpectedInt(const QString& text)
{
    if (text.startsWith(u'$')) return ExpectedHex(text.mid(1));
    return ExpectedDecimal(text);
}

QString ExpectedTrim(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= 0x20) ++first;
    while (last > first && text[last - 1].unicode() <= 0x20) --last;
    return text.mid(first, last - first);
}

QString AsciiUpper(const QString& text)
{
    QString out = text;
    // Only ASCII letters change, so the length stays the same; QString's toUpper would make "ß"
    // into "SS".
    for (QChar& c : out)
        if (c.unicode() >= u'a' && c.unicode() <= u'z') c = QChar(char16_t(c.unicode() - 32));
    return out;
}

namespace {

// Windows-1252, 80 to 9F.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

std::optional<std::uint8_t> ExpectedCp1252Byte(QChar c)
{
    const char16_t u = c.unicode();
    if (u <= 0x7F || (u >= 0xA0 && u <= 0xFF)) return std::uint8_t(u);
    // U+0081 matches at index 1 and gives 81, while U+0080 is not in the table and gives none.
    for (int i = 0; i < 32; ++i)
        if (Cp1252High[i] == u) return std::uint8_t(0x80 + i);
    return std::nullopt;
}

QChar ExpectedCp1252Char(std::uint8_t byte)
{
    return byte >= 0x80 && byte <= 0x9F ? QChar(Cp1252High[byte - 0x80]) : QChar(char16_t(byte));
}

QString Hex8(std::int32_t value)
{
    return QString::asprintf("%08X", unsigned(value));
}

namespace {

void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Thousands of runs a second: warnings would drown the fuzzer's own output.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "Qt fatal: %s\n", message.toUtf8().constData());
        std::abort();
    }
}

QString temporaryTemplate()
{
    // The runner's scratch folder, which it removes even after a crash; else
    // a memory file system, which keeps the many small writes off the disk.
    QString parent = qEnvironmentVariable("TOLVEX_FUZZ_TMP");
    if (parent.isEmpty()) parent = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return parent + QStringLiteral("/tolvex-fuzz-XXXXXX");
}

} // namespace

void FuzzInitQt()
{
    // QApplication keeps a reference to argc and uses argv for its whole life, so both must be
    // static.
    static int argc = 1;
    static char name[] = "tolvex_fuzz";
    static char* argv[] = {name, nullptr};
    // Must precede the QApplication, which picks its platform when constructed; a value already
    // set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    static QApplication app(argc, argv);
}

// The comma operator creates the QApplication before the base class is constructed, as widgets
// cannot exist without it.
FuzzApp::FuzzApp() : TolvexSession((FuzzInitQt(), temporaryTemplate()))
{
    FUZZ_CHECK(dir.isValid(), QStringLiteral("no temporary folder"));
}

FuzzApp& FuzzApp::instance()
{
    static FuzzApp app;
    return app;
}

QString FuzzApp::openFile(const QString& name, const QByteArray& bytes)
{
    openPath = dir.filePath(name);
    QFile file(openPath);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(), openPath);
    // Closing flushes the buffered bytes, so the window finds the file at its full size.
    file.close();
    openInWindow(bytes.size());
    return openPath;
}

QString FuzzApp::openSparseFile(const QString& name, std::int64_t size)
{
    openPath = dir.filePath(name);
    QFile file(openPath);
    // Truncating first drops the content of an earlier file of that name, so the resized file
    // reads as zeros throughout.
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(size), openPath);
    file.close();
    openInWindow(size);
    return openPath;
}

void FuzzApp::openInWindow(std::int64_t size)
{
    // The answer has to be queued before the action asks for a file name.
    platform.fileAnswers.push_back(openPath);
    mainWindow().openAction()->trigger();
    FUZZ_CHECK(mainWindow().file().isOpen() && mainWindow().file().size() == size,
               QStringLiteral("open failed: %1").arg(platform.messageTexts().join(u'|')));
    // Cleared only after the check, whose failure text needs the messages; later checks then see
    // none from this opening.
    platform.clearRecords();
}

QByteArray FuzzApp::fileBytes() const
{
    QFile file(openPath);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly), openPath);
    return file.readAll();
}

void FuzzApp::writeAt(std::int64_t at, const QByteArray& bytes)
{
    QFile file(openPath);
    // ReadWrite keeps the rest of the file, where WriteOnly alone would empty it. The bytes are
    // flushed when the QFile is destroyed on return.
    FUZZ_CHECK(file.open(QIODevice::ReadWrite) && file.seek(at) && file.write(bytes) == bytes.size(), openPath);
}

QString FuzzApp::typeEditValue(const QString& typed)
{
    QLineEdit& field = *windows->editDialog->valueEdit();
    field.setText(typed);
    return field.text();
}

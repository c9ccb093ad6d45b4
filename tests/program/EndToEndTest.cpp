// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/compare/DifferenceStripView.h"
#include "app/map/MapPainter.h"
#include "core/compare/Comparison.h"
#include "core/compare/DifferenceStrip.h"
#include "core/map/MapCells.h"
#include "support/Files.h"
#include "support/RandomBytes.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <vector>

// The built program in a real X server of its own (Xvfb), driven by real key
// and mouse events (xdotool) the way a person uses it: the file dialog, F12,
// Go to, a byte written in the Edit dialog, the Patch strings dialog through
// the menu, Quit; a write put back from Dump > History... after a new start;
// the map of a disk image beside the main window, and a click in it; the
// Compare window beside it, and F6 with the other file's lines in the log.
// Screenshots of the real windows come from xwd.
//
// It runs the built binary, or the one named by $TOLVEX_E2E_BINARY (an installed
// one, say). Screenshots go to $TOLVEX_SCREENSHOT_DIR, else to the working
// directory (build/tests under CTest).

namespace {

// Well inside a minute, with room for the clean-up after a failure.
const int TotalBudgetMs = 45000;

QString findTool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

struct RunResult {
    bool ok = false; // ended by itself with exit code 0
    QByteArray out;
    QString err;
};

// Runs a helper to its end; one that outlives `timeoutMs` is killed.
RunResult run(const QString& program, const QStringList& args, const QProcessEnvironment& env, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    RunResult result;
    if (!process.waitForStarted(std::max(timeoutMs, 1))) {
        result.err = process.errorString();
        return result;
    }
    if (!process.waitForFinished(std::max(timeoutMs, 1))) {
        process.kill();
        process.waitForFinished(2000);
        result.err = QStringLiteral("timed out");
        return result;
    }
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    result.out = process.readAllStandardOutput();
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// An xwd dump (ZPixmap, 32 bits a pixel, as Xvfb's 24-bit screen gives) as an image.
QImage imageFromXwd(const QByteArray& data)
{
    if (data.size() < 100) return {};
    const auto field = [&](int index) { return qFromBigEndian<quint32>(data.constData() + 4 * index); };
    const quint32 headerSize = field(0), format = field(2), width = field(4), height = field(5);
    const quint32 byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12);
    const quint32 redMask = field(14), greenMask = field(15), blueMask = field(16), colours = field(19);
    const qint64 pixels = qint64(headerSize) + qint64(colours) * 12;
    if (format != 2 || bitsPerPixel != 32 || width == 0 || height == 0 || width > 8192 || height > 8192
        || bytesPerLine < width * 4 || data.size() < pixels + qint64(bytesPerLine) * height)
        return {};
    const auto channel = [](quint32 pixel, quint32 mask) {
        if (mask == 0) return 0;
        const int shift = std::countr_zero(mask);
        return int(((pixel & mask) >> shift) * 255 / (mask >> shift));
    };
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (quint32 y = 0; y < height; ++y) {
        const char* line = data.constData() + pixels + qint64(y) * bytesPerLine;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (quint32 x = 0; x < width; ++x) {
            const char* p = line + 4 * x;
            const quint32 v = byteOrder == 0 ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
            out[x] = qRgb(channel(v, redMask), channel(v, greenMask), channel(v, blueMask));
        }
    }
    return image;
}

bool oneColour(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (std::any_of(line, line + image.width(), [&](QRgb pixel) { return pixel != first; })) return false;
    }
    return true;
}

// An Xvfb of our own, on a display number that the server picks free itself.
class VirtualScreen {
public:
    ~VirtualScreen()
    {
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate();
        if (!server_.waitForFinished(5000)) {
            server_.kill();
            server_.waitForFinished(5000);
        }
    }

    bool start(const QString& xvfb, QSize size, int timeoutMs)
    {
        // -displayfd 1: the server writes the display number it took to its stdout.
        server_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                             QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        const QDeadlineTimer deadline(timeoutMs);
        QByteArray out;
        while (!out.contains('\n') && !deadline.hasExpired() && server_.state() != QProcess::NotRunning) {
            server_.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
            out += server_.readAllStandardOutput();
        }
        bool number = false;
        const int display = out.trimmed().toInt(&number);
        if (!out.contains('\n') || !number) {
            error_ = QStringLiteral("Xvfb gave no display number: ") + QString::fromLocal8Bit(server_.readAllStandardError());
            return false;
        }
        display_ = QStringLiteral(":%1").arg(display);
        return true;
    }

    QString display() const { return display_; }
    QString error() const { return error_; }

private:
    QProcess server_;
    QString display_;
    QString error_;
};

// Real X input and screenshots through xdotool and xwd, every call bounded by
// the test's overall deadline.
class Desktop {
public:
    Desktop(QString xdotool, QString xwd, const QString& display, QSize screen, const QDeadlineTimer& deadline)
        : xdotool_(std::move(xdotool)), xwd_(std::move(xwd)), screen_(screen), deadline_(deadline)
    {
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("DISPLAY"), display);
    }

    bool canCapture() const { return !xwd_.isEmpty(); }

    // The first visible window whose name matches `pattern` (an extended regex,
    // which xdotool matches without regard to case), or an empty id.
    QString waitWindow(const QString& pattern, int timeoutMs)
    {
        const RunResult r = xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--name"), pattern},
                                    timeoutMs);
        return r.ok ? QString::fromLatin1(r.out).split(u'\n', Qt::SkipEmptyParts).value(0) : QString();
    }

    bool visible(const QString& pattern)
    {
        const RunResult r =
            xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern}, 5000);
        return r.ok && !r.out.trimmed().isEmpty();
    }

    bool waitGone(const QString& pattern, int timeoutMs)
    {
        const QDeadlineTimer until(budget(timeoutMs));
        while (visible(pattern)) {
            if (until.hasExpired()) return false;
            QThread::msleep(100);
        }
        return true;
    }

    QString windowName(const QString& window)
    {
        const RunResult r = xdotool({QStringLiteral("getwindowname"), window}, 5000);
        return r.ok ? QString::fromUtf8(r.out).trimmed() : QString();
    }

    // With no window manager, X gives the keyboard to nobody by itself: every
    // key goes to the window focused here first.
    bool focus(const QString& window)
    {
        return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, 5000).ok;
    }

    bool keys(const QStringList& names)
    {
        return xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} + names, 5000).ok;
    }

    bool type(const QString& text)
    {
        return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text}, 10000).ok;
    }

    // A left click at (x, y) of the window's client area. X delivers it after
    // every key and click sent before it, whatever the program's load.
    bool click(const QString& window, int x, int y)
    {
        return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                        QString::number(y), QStringLiteral("click"), QStringLiteral("1")},
                       5000)
            .ok;
    }

    // The pointer to the screen's far corner, where no window lies, so that no
    // hover look shows in a screenshot.
    bool pointerAway()
    {
        return xdotool({QStringLiteral("mousemove"), QString::number(screen_.width() - 1),
                        QString::number(screen_.height() - 1)},
                       5000)
            .ok;
    }

    // Where the window lies on the screen (no window manager: no frame), or
    // an empty rectangle.
    QRect geometry(const QString& window)
    {
        const RunResult r = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}, 5000);
        QMap<QString, int> values;
        for (const QString& line : QString::fromLatin1(r.out).split(u'\n', Qt::SkipEmptyParts)) {
            const qsizetype equals = line.indexOf(u'=');
            if (equals > 0) values.insert(line.left(equals), line.mid(equals + 1).toInt());
        }
        if (!r.ok || !values.contains(QStringLiteral("WIDTH"))) return {};
        return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                     values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
    }

    // Focuses `window` and presses `keyNames` until a window matching `pattern`
    // shows, and returns it. A command pressed while the program is busy (a dump
    // lets events through and refuses commands with a beep) is pressed again.
    QString pressUntilWindow(const QString& window, const QStringList& keyNames, const QString& pattern)
    {
        for (int attempt = 0; attempt < 4 && !deadline_.hasExpired(); ++attempt) {
            if (!focus(window) || !keys(keyNames)) continue;
            const QString shown = waitWindow(pattern, 3000);
            if (!shown.isEmpty()) return shown;
        }
        return {};
    }

    // Every visible window that has a name.
    QStringList windows()
    {
        const RunResult r =
            xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral(".")},
                    5000);
        return QString::fromLatin1(r.out).split(u'\n', Qt::SkipEmptyParts);
    }

    // The window's contents as the X server holds them. (A capture of the whole
    // screen would mix the visuals of several windows, which xwd writes in a
    // form of its own.)
    QImage capture(const QString& window)
    {
        if (!canCapture()) return {};
        const RunResult r = run(xwd_, {QStringLiteral("-silent"), QStringLiteral("-id"), window}, env_, budget(10000));
        return r.ok ? imageFromXwd(r.out) : QImage();
    }

    // A capture taken once painting has settled: two in a row alike, not of
    // one colour (a window mapped but not painted yet), and unlike `before`
    // when one is given (the window before the event whose effect is wanted).
    QImage captureSettled(const QString& window, const QImage& before = {})
    {
        QImage last = capture(window);
        for (int attempt = 0; attempt < 40 && !deadline_.hasExpired(); ++attempt) {
            QThread::msleep(150);
            QImage next = capture(window);
            if (!next.isNull() && next == last && !oneColour(next) && next != before) return next;
            last = next;
        }
        return last;
    }

    int budget(int ms) const { return int(std::clamp<qint64>(deadline_.remainingTime(), 0, ms)); }

private:
    RunResult xdotool(const QStringList& args, int timeoutMs) { return run(xdotool_, args, env_, budget(timeoutMs)); }

    QString xdotool_;
    QString xwd_;
    QSize screen_;
    QProcessEnvironment env_;
    const QDeadlineTimer& deadline_;
};

QString exactName(const QString& text)
{
    QString escaped;
    for (QChar c : text) {
        if (QStringLiteral(".[]{}()\\*+?^$|").contains(c)) escaped += u'\\';
        escaped += c;
    }
    return u'^' + escaped + u'$';
}

const QString VersionWindow = QStringLiteral("^TOLVEX version 1\\.0$");
const QString OpenDialogWindow = QStringLiteral("^Fichier"); // "Fichier à traiter"
const QString EditWindow = QStringLiteral("^Edit file$");
const QString PatchStringsWindow = QStringLiteral("^Patch strings$");
const QString AlertWindow = QStringLiteral("^(Avertissement|Erreur)$");

// A file worth looking at: a line of text, every byte value once, then prose.
QByteArray sampleBytes()
{
    QByteArray bytes("Tolvex sample file: all 256 byte values, then text.\r\n");
    bytes.append(0x30 - bytes.size(), '\0');
    for (int value = 0; value < 256; ++value) bytes.append(char(value));
    const QByteArray prose("Every change goes straight into the file, and a file never changes size. ");
    while (bytes.size() < 1040) bytes.append(prose);
    bytes.truncate(1040);
    return bytes;
}

QString screenshotDir()
{
    const QString dir = qEnvironmentVariable("TOLVEX_SCREENSHOT_DIR");
    return dir.isEmpty() ? QDir::currentPath() : dir;
}

// A small disk image, region after region: its tables (low entropy), zeros,
// a file system whose compressed files lie among text files and code, erased
// flash, a hole, random data, and tables again.
enum class Fill { Tables, Zeros, Text, Code, Compressed, Erased, Hole, Random };

struct Region {
    Fill fill;
    qint64 at;
    qint64 size;
};

std::vector<Region> diskImageRegions()
{
    const std::pair<Fill, qint64> kibs[] = {
        {Fill::Tables, 320},     {Fill::Zeros, 192},   {Fill::Compressed, 640}, {Fill::Text, 256},
        {Fill::Compressed, 384}, {Fill::Code, 192},    {Fill::Text, 160},       {Fill::Compressed, 896},
        {Fill::Code, 320},       {Fill::Text, 384},    {Fill::Compressed, 512}, {Fill::Text, 128},
        {Fill::Code, 256},       {Fill::Compressed, 704}, {Fill::Erased, 1536}, {Fill::Hole, 3072},
        {Fill::Random, 2048},    {Fill::Tables, 96},
    };
    std::vector<Region> regions;
    qint64 at = 0;
    for (const auto& [fill, size] : kibs) {
        regions.push_back({fill, at, size * 1024});
        at += size * 1024;
    }
    // An odd end, as a disk's last partition leaves it: in the grid the map
    // window has at its own size (1728 places), the cells stop a row short of
    // the grid's end, and the places past it are hatched.
    regions.back().size += 700;
    return regions;
}

// What the map shows of a region's cells.
CellClass classOf(Fill fill)
{
    switch (fill) {
    case Fill::Tables: return CellClass::LowEntropy;
    case Fill::Zeros: return CellClass::Zeros;
    case Fill::Text: return CellClass::Text;
    case Fill::Code: return CellClass::Mixed;
    case Fill::Compressed:
    case Fill::Random: return CellClass::HighEntropy;
    case Fill::Erased: return CellClass::Erased;
    case Fill::Hole: return CellClass::Hole;
    }
    return CellClass::Unread;
}

// Lines of sentences, as the text files of a file system hold them.
QByteArray proseBytes(qsizetype count, std::uint32_t seed)
{
    static const char* const sentences[] = {
        "The journal keeps every change until it reaches the disk.",
        "Each inode points to the blocks that hold its data.",
        "Free space is counted in groups of blocks.",
        "The boot sector names the first partition and its size.",
        "A directory is a file of names and inode numbers.",
        "Small files share a block with their neighbours.",
        "Every block group carries a copy of the superblock.",
        "The last mount time is written when the volume is checked.",
    };
    const QByteArray picks = RandomBytes(count / 16 + 1, seed);
    QByteArray text;
    text.reserve(count + 128);
    for (qsizetype k = 0; text.size() < count; ++k) {
        text.append(sentences[quint8(picks[k % picks.size()]) % std::size(sentences)]);
        text.append(k % 3 == 2 ? '\n' : ' ');
    }
    text.truncate(count);
    return text;
}

QByteArray regionBytes(const Region& region, std::uint32_t seed)
{
    QByteArray bytes = RandomBytes(region.size, seed);
    switch (region.fill) {
    case Fill::Tables: {
        // Few distinct values: 3 bits a byte.
        static const char values[] = {'\x00', '\x01', '\x02', '\x10', '\x80', '\xFF', '\x55', '\x20'};
        for (char& b : bytes) b = values[quint8(b) % 8];
        break;
    }
    case Fill::Zeros: bytes.fill('\0'); break;
    case Fill::Text: bytes = proseBytes(region.size, seed); break;
    case Fill::Code:
        // 6 bits a byte, half of them control characters: neither text nor compressed.
        for (char& b : bytes) b = char(quint8(b) & 0x3F);
        break;
    case Fill::Erased: bytes.fill('\xFF'); break;
    case Fill::Compressed:
    case Fill::Random:
    case Fill::Hole: break;
    }
    return bytes;
}

// The disk image at `path`, its hole left unwritten; false when it cannot be written.
bool writeDiskImage(const QString& path, const std::vector<Region>& regions)
{
    FilePieces pieces;
    std::uint32_t seed = 2463534242u;
    for (const Region& region : regions) {
        seed = seed * 1664525u + 1013904223u;
        if (region.fill != Fill::Hole) pieces.emplace_back(region.at, regionBytes(region, seed | 1));
    }
    const Region& last = regions.back();
    return MakeSparse(path, last.at + last.size, pieces);
}

// What a place of the map's grid shows.
enum class Place { Cell, PastTheEnd, Other };

// The map window as a person sees it, read from its picture: where the grid
// lies, what each of its places shows, and how wide the texts of its bottom
// line are (the state, the size of a cell, "Save picture...").
struct MapLook {
    QRect view;
    std::vector<Place> places;
    std::vector<CellClass> classes; // of each place that shows a cell (Unread for the others)
    std::vector<int> bottomTexts;

    // The places that show a cell before the first that does not.
    int cells() const
    {
        return int(std::find_if(places.begin(), places.end(), [](Place p) { return p != Place::Cell; }) - places.begin());
    }

    // The state says "Exact picture: every byte read." Of the lines the
    // build shows ("Sampling the file...", "Sampled picture; reading every
    // byte: 37% of the data read.", then that one), the only one about twice
    // as wide as the button's text.
    bool exact() const
    {
        if (bottomTexts.size() < 3 || bottomTexts.back() <= 0) return false;
        const double ratio = double(bottomTexts.front()) / double(bottomTexts.back());
        return ratio > 1.6 && ratio < 2.6;
    }
};

MapLook readMap(const QImage& window)
{
    MapLook look;
    if (window.isNull()) return look;
    // The window's ground, in the margin of its layout; the grid's widget is
    // the first thing below it.
    const QRgb ground = window.pixel(1, 1);
    const auto rowPlain = [&](int y) {
        for (int x = 0; x < window.width(); ++x)
            if (window.pixel(x, y) != ground) return false;
        return true;
    };
    int top = 0;
    while (top < window.height() && rowPlain(top)) ++top;
    if (top >= window.height()) return look;
    int left = 0;
    while (window.pixel(left, top) == ground) ++left;
    int right = window.width() - 1;
    while (window.pixel(right, top) == ground) --right;
    int bottom = top;
    while (bottom + 1 < window.height() && window.pixel(left, bottom + 1) != ground) ++bottom;
    look.view = QRect(QPoint(left, top), QPoint(right, bottom));

    // The hatch's colours, as the map paints them.
    QImage hatch(2 * MapGrid::Pitch, 2 * MapGrid::Pitch, QImage::Format_RGB32);
    {
        QPainter painter(&hatch);
        PaintPastTheEnd(painter, hatch.rect());
    }
    QList<QRgb> hatchColours;
    for (int y = 0; y < hatch.height(); ++y)
        for (int x = 0; x < hatch.width(); ++x)
            if (!hatchColours.contains(hatch.pixel(x, y))) hatchColours.append(hatch.pixel(x, y));

    MapGrid grid = GridFor(look.view.size());
    grid.origin = look.view.topLeft();
    const int places = CellsThatFit(look.view.size());
    for (int place = 0; place < places; ++place) {
        const QRect rect = grid.cellRect(place);
        // The middle of a cell, clear of the outlines of the pointer and the cursor.
        const QRgb middle = window.pixel(rect.center());
        bool plain = true;
        QList<QRgb> seen;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QRgb pixel = window.pixel(x, y);
                if (!seen.contains(pixel)) seen.append(pixel);
                if (std::abs(x - rect.center().x()) <= 2 && std::abs(y - rect.center().y()) <= 2 && pixel != middle)
                    plain = false;
            }
        const bool hatched = seen.size() == hatchColours.size()
            && std::all_of(seen.begin(), seen.end(), [&](QRgb c) { return hatchColours.contains(c); });
        std::optional<CellClass> shown;
        for (int k = 0; k < CellClassCount && plain && !shown; ++k)
            if (CellColour(CellClass(k)).rgb() == middle) shown = CellClass(k);
        look.places.push_back(hatched ? Place::PastTheEnd : shown ? Place::Cell : Place::Other);
        look.classes.push_back(shown.value_or(CellClass::Unread));
    }

    // The bottom line: its dark pixels, the texts' ink, in runs apart from each other.
    const auto dark = [&](int x, int y) { return qGray(window.pixel(x, y)) < 110; };
    const auto rowDark = [&](int y) {
        for (int x = 0; x < window.width(); ++x)
            if (dark(x, y)) return true;
        return false;
    };
    int lineBottom = window.height() - 1;
    while (lineBottom > look.view.bottom() && !rowDark(lineBottom)) --lineBottom;
    int lineTop = lineBottom;
    while (lineTop - 1 > look.view.bottom() && rowDark(lineTop - 1)) --lineTop;
    int runStart = -1, runEnd = -1;
    for (int x = 0; x <= window.width(); ++x) {
        bool ink = false;
        for (int y = lineTop; y <= lineBottom && x < window.width() && !ink; ++y) ink = dark(x, y);
        if (ink) {
            if (runStart < 0) runStart = x;
            runEnd = x;
        } else if (runStart >= 0 && (x - runEnd > 10 || x == window.width())) {
            look.bottomTexts.push_back(runEnd - runStart + 1);
            runStart = -1;
        }
    }
    return look;
}

// Two builds of a small firmware image, 256 KiB each: a header of text, a
// table of settings, code, the messages it shows, calibration data, then
// erased flash with a log area and a checksum at its end. The later build
// differs from the earlier in ranges of one byte to a few KiB, six of them
// in the first line of the header's text.
struct FirmwareBuilds {
    QByteArray before;
    QByteArray after;
};

FirmwareBuilds firmwareBuilds()
{
    constexpr qsizetype size = 256 * 1024;
    const auto put = [](QByteArray& image, qsizetype at, const QByteArray& bytes) { image.replace(at, bytes.size(), bytes); };
    const auto header = [](const char* build) {
        QByteArray text("TVFW\x01\x00\x10\x00\x00\x00\x04\x00\x00\x10\x00\x00", 16);
        text += build;
        text += "Changes: faster boot; the watchdog is fed from the idle loop.\n"
                "Copyright (C) 2024 The Tolvex developers; an example image.\n";
        return text.leftJustified(0x100, '\0');
    };
    const auto checksum = [](QByteArray& image) {
        quint32 sum = 0x2024;
        for (qsizetype k = 0; k < image.size() - 4; ++k) sum = sum * 31 + quint8(image[k]);
        qToLittleEndian(sum, image.data() + image.size() - 4);
    };

    QByteArray before(size, '\xFF');
    put(before, 0, header("Preview firmware 1.2.0 for the KX-200 board, built 2024-03-11, rev B.\n"));
    QByteArray settings(0x100, '\0');
    for (int k = 0; k < 0x80; ++k) qToLittleEndian(quint16(100 + 25 * k), settings.data() + 2 * k);
    put(before, 0x100, settings);
    QByteArray code = RandomBytes(0x1F000, 0x5EED);
    for (char& b : code) b = char(quint8(b) & 0x3F); // 6 bits a byte, as in the disk image: never erased
    put(before, 0x1000, code);
    static const char messages[] = "Battery low\0Charging...\0Press OK to restart\0Sensor not found\0"
                                   "Update failed: try again\0Calibrating, keep still\0Ready";
    put(before, 0x20000, QByteArray(messages, sizeof messages));
    put(before, 0x28000, RandomBytes(0x1800, 0xCA1B));
    QByteArray after = before;
    checksum(before);

    put(after, 0, header("Release firmware 1.3.1 for the KX-200 board, built 2024-05-02, rev C.\n"));
    qToLittleEndian(quint16(500), after.data() + 0x134); // a timeout, from 750 ms
    for (qsizetype k = 0x4A10; k < 0x4A1C; ++k) after[k] = char(after[k] ^ 0xA5); // a patched routine
    for (qsizetype k = 0x11F08; k < 0x11F0B; ++k) after[k] = char(after[k] ^ 0x3C);
    put(after, 0x20008, QByteArray("LOW"));
    for (qsizetype k = 0x28000; k < 0x29800; ++k) after[k] = char(after[k] ^ 0x5A); // new calibration
    QByteArray log;
    for (int k = 0; log.size() < 0x400; ++k)
        log += QStringLiteral("uptime %1 s: sensor ready, battery %2%\n").arg(k * 7).arg(97 - k % 5).toLatin1();
    put(after, 0x38000, log.left(0x400));
    checksum(after);
    return {before, after};
}

// The ranges whose bytes differ, each as its first address and its length.
std::vector<std::pair<qint64, qint64>> differingRanges(const QByteArray& a, const QByteArray& b)
{
    std::vector<std::pair<qint64, qint64>> ranges;
    for (qsizetype k = 0; k < std::min(a.size(), b.size()); ++k) {
        if (a[k] == b[k]) continue;
        if (!ranges.empty() && ranges.back().first + ranges.back().second == k)
            ++ranges.back().second;
        else
            ranges.emplace_back(k, 1);
    }
    return ranges;
}

// Runs of true in `on`, each as its first and last index.
std::vector<std::pair<int, int>> runsOf(const std::vector<bool>& on)
{
    std::vector<std::pair<int, int>> runs;
    for (int k = 0; k < int(on.size()); ++k) {
        if (!on[std::size_t(k)]) continue;
        if (!runs.empty() && runs.back().second == k - 1)
            runs.back().second = k;
        else
            runs.emplace_back(k, k);
    }
    return runs;
}

// The Compare window as a person sees it, read from its picture: the strip
// (inside its frame), its colours column by column, and how many rows of
// the list show a range.
struct CompareLook {
    QRect strip;
    std::vector<QRgb> columns;
    int rows = -1;
};

CompareLook readCompare(const QImage& window)
{
    CompareLook look;
    if (window.isNull()) return look;
    QList<QRgb> stripColours;
    for (StripState state : {StripState::NotCompared, StripState::Equal, StripState::Differs, StripState::Past})
        stripColours.append(StripColour(state).rgb());
    // The strip: the longest run of its colours in a row, the whole of its
    // widget.
    int bestY = -1, bestLeft = 0, bestLength = 0;
    for (int y = 0; y < window.height(); ++y) {
        std::vector<bool> coloured(std::size_t(window.width()));
        for (int x = 0; x < window.width(); ++x) coloured[std::size_t(x)] = stripColours.contains(window.pixel(x, y));
        for (const auto& [first, last] : runsOf(coloured))
            if (last - first + 1 > bestLength) {
                bestY = y;
                bestLeft = first;
                bestLength = last - first + 1;
            }
    }
    if (bestLength < window.width() / 2) return look;
    int top = bestY, bottom = bestY;
    while (top > 0 && stripColours.contains(window.pixel(bestLeft, top - 1))) --top;
    while (bottom + 1 < window.height() && stripColours.contains(window.pixel(bestLeft, bottom + 1))) ++bottom;
    look.strip = QRect(bestLeft, top, bestLength, bottom - top + 1);
    for (int x = look.strip.left(); x <= look.strip.right(); ++x) look.columns.push_back(window.pixel(x, look.strip.center().y()));

    // The list's white ground, under its header: the longest run of white
    // down a column just inside the strip's right edge (the list's frame
    // lies under the edge itself), where no text of the list reaches.
    const QRgb white = qRgb(255, 255, 255);
    const int groundX = look.strip.right() - 2;
    std::vector<bool> ground(std::size_t(window.height()));
    for (int y = look.strip.bottom() + 1; y < window.height(); ++y)
        ground[std::size_t(y)] = window.pixel(groundX, y) == white;
    const auto grounds = runsOf(ground);
    const auto list = std::max_element(grounds.begin(), grounds.end(),
                                       [](const auto& a, const auto& b) { return a.second - a.first < b.second - b.first; });
    if (list == grounds.end() || list->second - list->first < 100) return look;
    // Its rows: the bands of ink in the address column, at the list's left.
    std::vector<bool> ink(std::size_t(window.height()));
    for (int y = list->first; y <= list->second; ++y)
        for (int x = look.strip.left(); x < look.strip.left() + 60 && !ink[std::size_t(y)]; ++x)
            ink[std::size_t(y)] = qGray(window.pixel(x, y)) < 160;
    look.rows = int(runsOf(ink).size());
    return look;
}

// The strip's colours as the window paints them for `ranges` differing, every
// byte of two files of `size` bytes compared, at a width of `width`.
std::vector<QRgb> stripFor(const std::vector<std::pair<qint64, qint64>>& ranges, qint64 size, int width)
{
    DifferenceStrip strip(CommonSpan(size, size, 0), size);
    for (const auto& [address, length] : ranges)
        strip.spread(address, length, [&strip](int part, std::int64_t n) { strip.add(part, n); });
    strip.setCompared(size);
    // As DifferenceStripView::addressAt, every column of the widget.
    const auto addressAt = [&](int x) { return std::int64_t((long double)size * x / width); };
    std::vector<QRgb> columns;
    for (int x = 0; x < width; ++x)
        columns.push_back(StripColour(strip.state(addressAt(x), std::max(addressAt(x) + 1, addressAt(x + 1)))).rgb());
    return columns;
}

// The main window's log as a person sees it, read from its picture: where its
// lines of dump lie, found by the first digit of their addresses.
struct LogLook {
    int left = -1;        // the text's first column of pixels
    int digitHeight = 0;  // the rows of an address's digit
    int pitch = 0;        // from one line of text to the next
    std::vector<int> dumpTops; // each dump line's first row of digits, top to bottom
};

bool logInk(QRgb pixel)
{
    return qGreen(pixel) > 60 && qBlue(pixel) > 60 && qRed(pixel) + 40 < qGreen(pixel); // the log's cyan on black
}

// The columns of pixels with ink in rows `top` to `bottom`, from `left` on, in runs.
std::vector<std::pair<int, int>> inkRuns(const QImage& image, int top, int bottom, int left)
{
    std::vector<bool> ink(std::size_t(image.width()));
    for (int x = std::max(left, 0); x < image.width(); ++x)
        for (int y = std::max(top, 0); y <= std::min(bottom, image.height() - 1) && !ink[std::size_t(x)]; ++y)
            ink[std::size_t(x)] = logInk(image.pixel(x, y));
    return runsOf(ink);
}

bool inkIn(const QImage& image, int left, int right, int top, int bottom)
{
    for (int y = std::max(top, 0); y <= std::min(bottom, image.height() - 1); ++y)
        for (int x = std::max(left, 0); x <= std::min(right, image.width() - 1); ++x)
            if (logInk(image.pixel(x, y))) return true;
    return false;
}

LogLook readLog(const QImage& window)
{
    LogLook look;
    if (window.isNull()) return look;
    for (int x = 0; x < window.width() && look.left < 0; ++x)
        for (int y = 0; y < window.height() && look.left < 0; ++y)
            if (logInk(window.pixel(x, y))) look.left = x;
    if (look.left < 0) return look;
    // The text's first character, in bands of rows: an address's first digit
    // in each dump line (its digits the most frequent height).
    std::vector<bool> ink(std::size_t(window.height()));
    for (int y = 0; y < window.height(); ++y) ink[std::size_t(y)] = inkIn(window, look.left, look.left + 4, y, y);
    const auto bands = runsOf(ink);
    QMap<int, int> heights;
    for (const auto& [top, bottom] : bands) ++heights[bottom - top + 1];
    for (auto it = heights.begin(); it != heights.end(); ++it)
        if (it.value() > heights.value(look.digitHeight)) look.digitHeight = it.key();
    for (const auto& [top, bottom] : bands)
        if (bottom - top + 1 == look.digitHeight) look.dumpTops.push_back(top);
    for (std::size_t k = 1; k < look.dumpTops.size(); ++k) {
        const int step = look.dumpTops[k] - look.dumpTops[k - 1];
        if (look.pitch == 0 || step < look.pitch) look.pitch = step;
    }
    return look;
}

class EndToEnd : public ::testing::Test {
protected:
    // The X server and the run's folders; the test is skipped, and says why,
    // without Xvfb or xdotool.
    void SetUp() override
    {
        const QString xvfb = findTool("Xvfb");
        xdotool_ = findTool("xdotool");
        xwd_ = findTool("xwd");
        if (xvfb.isEmpty() || xdotool_.isEmpty())
            GTEST_SKIP() << "SKIPPED: Xvfb or xdotool is not installed, so the program is not run in a real X "
                            "server (scripts/install-deps.sh installs xvfb and xdotool)";
        if (xwd_.isEmpty()) std::cout << "xwd is not installed (Debian x11-apps): no screenshots" << std::endl;
        ASSERT_TRUE(screen_.start(xvfb, screenSize_, 10000)) << screen_.error().toStdString();
        desktop_ = std::make_unique<Desktop>(xdotool_, xwd_, screen_.display(), screenSize_, deadline_);
        ASSERT_NO_FATAL_FAILURE(prepareFolders());
    }

    void TearDown() override
    {
        if (HasFailure() && desktop_) {
            // What was on the screen, window by window, on a few seconds of its own.
            const QDeadlineTimer cleanup(5000);
            Desktop after(xdotool_, xwd_, screen_.display(), screenSize_, cleanup);
            int number = 0;
            for (const QString& window : after.windows()) {
                std::cout << "window " << window.toStdString() << ": " << after.windowName(window).toStdString() << std::endl;
                if (after.canCapture()) save(after.capture(window), QStringLiteral("tolvex-e2e-failure-%1.png").arg(++number));
            }
        }
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished(5000);
        }
        if (HasFailure())
            std::cout << "program's messages:\n" << program_.readAllStandardError().toStdString() << std::endl;
    }

    void save(const QImage& image, const QString& name)
    {
        const QString path = QDir(screenshotDir()).filePath(name);
        if (!image.isNull() && image.save(path)) std::cout << "screenshot: " << path.toStdString() << std::endl;
        else ADD_FAILURE() << "no screenshot saved to " << path.toStdString();
    }

    void screenshot(const QString& window, const char* name, const QImage& before = {})
    {
        if (desktop_->canCapture()) save(desktop_->captureSettled(window, before), QString::fromLatin1(name));
    }

    // Ctrl+G, the address typed into the input box (titled with the version
    // text), Enter; `shot` names a screenshot of the box with the address in it.
    void goTo(const QString& main, const QString& address, const char* shot = nullptr)
    {
        Desktop& desk = *desktop_;
        const QString box = desk.pressUntilWindow(main, {QStringLiteral("ctrl+g")}, VersionWindow);
        ASSERT_FALSE(box.isEmpty()) << "Ctrl+G showed no input box";
        ASSERT_TRUE(desk.focus(box));
        const QImage empty = desk.capture(box);
        ASSERT_TRUE(desk.type(address));
        if (shot) screenshot(box, shot, empty);
        ASSERT_TRUE(desk.keys({QStringLiteral("Return")}));
        ASSERT_TRUE(desk.waitGone(VersionWindow, 5000)) << "the Go to box stayed open";
        ASSERT_FALSE(desk.visible(AlertWindow)) << "Go to " << address.toStdString() << " raised a message box";
    }

    // Ctrl+E shows the "Edit file" dialog at the pointer. A click on "Byte
    // (unsigned)" reads the byte there, the value typed over it goes into the
    // file with "Patch file", and Esc closes the dialog. The dialog's controls
    // stand where its fixed layout puts them. `shot` names a screenshot of the
    // dialog with the byte read.
    void writeByte(const QString& main, char value, const char* shot = nullptr)
    {
        Desktop& desk = *desktop_;
        const QPoint byteItem(64, 153);    // "Byte (unsigned)", third item of "Data Type" (16, 88) at (8, 56)
        const QPoint valueField(252, 131); // Edit1 (152, 120, 201, 23)
        const QPoint patchButton(308, 228); // "Patch file" (264, 216, 89, 25)
        const QString edit = desk.pressUntilWindow(main, {QStringLiteral("ctrl+e")}, EditWindow);
        ASSERT_FALSE(edit.isEmpty()) << "Ctrl+E showed no \"Edit file\" dialog";
        ASSERT_TRUE(desk.focus(edit));
        const QImage unread = desk.capture(edit);
        ASSERT_TRUE(desk.click(edit, byteItem.x(), byteItem.y()));
        ASSERT_TRUE(desk.pointerAway());
        if (shot) screenshot(edit, shot, unread);
        else if (desk.canCapture()) desk.captureSettled(edit, unread); // the byte read, shown
        ASSERT_TRUE(desk.click(edit, valueField.x(), valueField.y()));
        ASSERT_TRUE(desk.keys({QStringLiteral("ctrl+a")}));
        ASSERT_TRUE(desk.type(QString::number(int(quint8(value)))));
        ASSERT_TRUE(desk.click(edit, patchButton.x(), patchButton.y()));
        ASSERT_TRUE(desk.pointerAway());
        ASSERT_TRUE(desk.focus(edit));
        ASSERT_TRUE(desk.keys({QStringLiteral("Escape")}));
        ASSERT_TRUE(desk.waitGone(EditWindow, 5000)) << "Esc did not close the \"Edit file\" dialog";
        ASSERT_FALSE(desk.visible(AlertWindow)) << "the byte write raised a message box";
    }

    // The program's environment on our X server, with the config folder, the
    // state folder (the write histories) and the runtime folder given, and no
    // desktop session: Qt's own file dialog, whatever desktop runs the tests.
    QProcessEnvironment programEnvironment(const QString& config, const QString& state, const QString& runtime) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), screen_.display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("XDG_STATE_HOME"), state);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        for (const char* name : {"QT_QPA_PLATFORMTHEME", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        return env;
    }

    // The run's own folders: files/ holding sample.bin (sampleBytes()), where
    // the program starts, config/, state/ and runtime/, which its environment
    // names.
    void prepareFolders()
    {
        ASSERT_TRUE(dir_.isValid());
        files_ = dir_.filePath(QStringLiteral("files"));
        config_ = dir_.filePath(QStringLiteral("config"));
        state_ = dir_.filePath(QStringLiteral("state"));
        const QString runtime = dir_.filePath(QStringLiteral("runtime"));
        for (const QString& folder : {files_, config_, state_, runtime}) ASSERT_TRUE(QDir().mkpath(folder));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        samplePath_ = QDir(files_).filePath(QStringLiteral("sample.bin"));
        ASSERT_TRUE(WriteFile(samplePath_, sampleBytes()));
        program_.setProcessEnvironment(programEnvironment(config_, state_, runtime));
        program_.setWorkingDirectory(files_);
    }

    // Alt+F4 on the main window, pressed again if it came while the program
    // was busy; the program must end, and cleanly.
    void quit(const QString& main)
    {
        bool ended = false;
        for (int attempt = 0; attempt < 3 && !ended; ++attempt) {
            if (desktop_->focus(main)) desktop_->keys({QStringLiteral("alt+F4")});
            ended = program_.waitForFinished(desktop_->budget(5000));
        }
        ASSERT_TRUE(ended) << "Alt+F4 did not end the program";
        EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program_.exitCode(), 0);
    }

    static QString binary() { return qEnvironmentVariable("TOLVEX_E2E_BINARY", QStringLiteral(TOLVEX_BINARY)); }

    QTemporaryDir dir_;
    QString files_;
    QString config_;
    QString state_;
    QString samplePath_;
    QDeadlineTimer deadline_{TotalBudgetMs};
    QSize screenSize_{1024, 768};
    QString xdotool_;
    QString xwd_;
    VirtualScreen screen_;
    std::unique_ptr<Desktop> desktop_;
    QProcess program_;
};

TEST_F(EndToEnd, OpenDumpEditPatchStringsAndQuitWithRealEventsInARealXServer)
{
    Desktop& desk = *desktop_;
    const QString path = samplePath_;
    const QString config = config_;
    const QByteArray original = sampleBytes();

    program_.start(binary(), {}); // in files/, where the file dialog starts
    ASSERT_TRUE(program_.waitForStarted(desk.budget(10000))) << binary().toStdString() << ": " << program_.errorString().toStdString();

    const QString main = desk.waitWindow(VersionWindow, 15000);
    ASSERT_FALSE(main.isEmpty()) << "no main window named \"TOLVEX version 1.0\"";

    // Open: the path typed whole into the file name field of the file dialog.
    const QString open = desk.pressUntilWindow(main, {QStringLiteral("ctrl+o")}, OpenDialogWindow);
    ASSERT_FALSE(open.isEmpty()) << "Ctrl+O showed no file dialog";
    EXPECT_EQ(desk.windowName(open), QStringLiteral("Fichier à traiter"));
    screenshot(open, "tolvex-open.png");
    ASSERT_TRUE(desk.focus(open));
    ASSERT_TRUE(desk.type(path));
    const QString opened = exactName(path.toUpper());
    // The first Enter may only close the name completer's list.
    bool titled = false;
    for (int attempt = 0; attempt < 3 && !titled; ++attempt) {
        if (desk.visible(OpenDialogWindow) && desk.focus(open)) desk.keys({QStringLiteral("Return")});
        titled = !desk.waitWindow(opened, 3000).isEmpty();
    }
    ASSERT_TRUE(titled) << "the caption never became the upper-cased path";
    EXPECT_EQ(desk.windowName(main), path.toUpper());
    ASSERT_FALSE(desk.visible(AlertWindow)) << "the open raised a message box";

    // F12, then Go to 3F0.
    ASSERT_TRUE(desk.focus(main));
    ASSERT_TRUE(desk.keys({QStringLiteral("F12")}));
    ASSERT_NO_FATAL_FAILURE(goTo(main, QStringLiteral("3F0"), "tolvex-goto.png"));

    // What the file must hold at the end: every byte as it was, but for the
    // one written in the Edit dialog.
    QByteArray expected = original;

    // The "a" of "and" at 3F0 becomes an "A" through the Edit dialog.
    const qsizetype edited = 0x3F0;
    const char written = 'A';
    ASSERT_NE(original[edited], written);
    ASSERT_NO_FATAL_FAILURE(writeByte(main, written, "tolvex-edit.png"));
    expected[edited] = written;

    // The end of the file from 3C0, the written byte among it, and the
    // end-of-file mark.
    ASSERT_NO_FATAL_FAILURE(goTo(main, QStringLiteral("3C0")));
    ASSERT_TRUE(desk.focus(main));
    const QImage undumped = desk.capture(main);
    ASSERT_TRUE(desk.keys({QStringLiteral("F12")}));
    screenshot(main, "tolvex-main.png", undumped);
    ASSERT_FALSE(desk.visible(AlertWindow)) << "the dump raised a message box";

    // "Patch strings..." has no shortcut: Alt+D opens the Dump menu, and its
    // mnemonic "s" picks it. Esc closes it without writing.
    ASSERT_NO_FATAL_FAILURE(goTo(main, QStringLiteral("3E0")));
    const QString strings =
        desk.pressUntilWindow(main, {QStringLiteral("alt+d"), QStringLiteral("s")}, PatchStringsWindow);
    ASSERT_FALSE(strings.isEmpty()) << "Alt+D, S showed no \"Patch strings\" dialog";
    screenshot(strings, "tolvex-patchstrings.png");
    ASSERT_TRUE(desk.focus(strings));
    ASSERT_TRUE(desk.keys({QStringLiteral("Escape")}));
    ASSERT_TRUE(desk.waitGone(PatchStringsWindow, 5000)) << "Esc did not close the \"Patch strings\" dialog";
    ASSERT_FALSE(desk.visible(AlertWindow)) << "closing \"Patch strings\" raised a message box";

    ASSERT_NO_FATAL_FAILURE(quit(main));
    ASSERT_FALSE(deadline_.hasExpired()) << "the run went past its " << TotalBudgetMs / 1000 << " seconds";

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expected);

    // The recent-file list keeps the opened file as its most recent entry.
    QFile ini(QDir(config).filePath(QStringLiteral("Tolvex.INI")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly)) << "no Tolvex.INI in XDG_CONFIG_HOME";
    const QString text = QString::fromUtf8(ini.readAll());
    const auto line = [](const QString& body) {
        return QRegularExpression(u'^' + body + QStringLiteral("\\r?$"), QRegularExpression::MultilineOption);
    };
    EXPECT_TRUE(text.contains(line(QStringLiteral("\\[MRUs\\]")))) << text.toStdString();
    EXPECT_TRUE(text.contains(line(QStringLiteral("F0=") + QRegularExpression::escape(path)))) << text.toStdString();
}

// `tolvex sample.bin` from the file's folder: the window comes up named after
// the file's absolute path and dumps it; `tolvex missing.bin` shows the error
// over the window, which stays after the error is closed.
TEST_F(EndToEnd, AFileNamedOnTheCommandLineOpensAndAMissingOneShowsTheError)
{
    Desktop& desk = *desktop_;
    const QString path = samplePath_;
    const QString config = config_;
    const QByteArray original = sampleBytes();
    program_.start(binary(), {QStringLiteral("sample.bin")});
    ASSERT_TRUE(program_.waitForStarted(desk.budget(10000))) << program_.errorString().toStdString();
    const QString main = desk.waitWindow(exactName(path.toUpper()), 15000);
    ASSERT_FALSE(main.isEmpty()) << "no main window named after the file";
    ASSERT_FALSE(desk.visible(AlertWindow)) << "the open raised a message box";
    ASSERT_TRUE(desk.focus(main));
    ASSERT_TRUE(desk.keys({QStringLiteral("F12")}));
    ASSERT_NO_FATAL_FAILURE(quit(main));
    QFile ini(QDir(config).filePath(QStringLiteral("Tolvex.INI")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly)) << "no Tolvex.INI in XDG_CONFIG_HOME";
    EXPECT_TRUE(QString::fromUtf8(ini.readAll()).contains(QStringLiteral("F0=") + path));

    const QString missing = QDir(files_).filePath(QStringLiteral("missing.bin"));
    program_.start(binary(), {QStringLiteral("missing.bin")});
    ASSERT_TRUE(program_.waitForStarted(desk.budget(10000))) << program_.errorString().toStdString();
    const QString error = desk.waitWindow(QStringLiteral("^Erreur$"), 15000);
    ASSERT_FALSE(error.isEmpty()) << "no error box for the missing file";
    const QString window = desk.waitWindow(exactName(missing.toUpper()), 5000);
    ASSERT_FALSE(window.isEmpty()) << "no main window named after the missing file";
    bool closed = false;
    for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
        if (desk.focus(error)) desk.keys({QStringLiteral("Return")});
        closed = desk.waitGone(QStringLiteral("^Erreur$"), 3000);
    }
    ASSERT_TRUE(closed) << "Enter did not close the error box";
    EXPECT_EQ(program_.state(), QProcess::Running) << "the program ended with the error";
    EXPECT_TRUE(desk.visible(exactName(missing.toUpper()))) << "the window went with the error";
    ASSERT_NO_FATAL_FAILURE(quit(window));
    ASSERT_FALSE(deadline_.hasExpired()) << "the run went past its " << TotalBudgetMs / 1000 << " seconds";

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), original);
}

// A byte written through the Edit dialog goes into the file's history (in
// XDG_STATE_HOME) before the file. After a quit and a new start, Dump >
// History... lists the write, and Put back gives the file its byte back.
TEST_F(EndToEnd, AWriteIsPutBackFromTheHistoryAfterTheProgramStartsAgain)
{
    Desktop& desk = *desktop_;
    const QString path = samplePath_;
    const QByteArray original = sampleBytes();
    const QString opened = exactName(path.toUpper());
    const QString historyWindow = QStringLiteral("^History$");
    const auto fileBytes = [&path] { return ReadFile(path); };
    // The lines of the one history in state/ that are entries, each as its
    // fields: time, address, bytes before, bytes after, command.
    const auto historyEntries = [this] {
        const QDir folder(QDir(state_).filePath(QStringLiteral("tolvex/history")));
        const QStringList names = folder.entryList({QStringLiteral("*.history")}, QDir::Files);
        std::vector<QList<QByteArray>> entries;
        if (names.size() != 1) {
            ADD_FAILURE() << names.size() << " histories in " << folder.path().toStdString() << ", not one";
            return entries;
        }
        QFile file(folder.filePath(names.first()));
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "the history " << file.fileName().toStdString() << " cannot be read";
            return entries;
        }
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty() && !line.startsWith('#')) {
                const QList<QByteArray> fields = line.split(' ');
                EXPECT_EQ(fields.size(), 6) << "an entry without its checksum: " << line.toStdString();
                entries.push_back(fields.mid(0, 5));
            }
        return entries;
    };

    // The first run: the "a" of "and" at 3F0 becomes an "A", then Quit.
    const qsizetype edited = 0x3F0;
    const char written = 'A';
    ASSERT_NE(original[edited], written);
    const QByteArray address = QByteArray::number(edited, 16).toUpper().rightJustified(16, '0');
    const QByteArray before = QByteArray(1, original[edited]).toHex().toUpper();
    const QByteArray after = QByteArray(1, written).toHex().toUpper();

    program_.start(binary(), {QStringLiteral("sample.bin")});
    ASSERT_TRUE(program_.waitForStarted(desk.budget(10000))) << binary().toStdString() << ": " << program_.errorString().toStdString();
    QString main = desk.waitWindow(opened, 15000);
    ASSERT_FALSE(main.isEmpty()) << "no main window named after the file";
    ASSERT_FALSE(desk.visible(AlertWindow)) << "the open raised a message box";
    ASSERT_NO_FATAL_FAILURE(goTo(main, QStringLiteral("3F0")));
    ASSERT_NO_FATAL_FAILURE(writeByte(main, written));
    ASSERT_NO_FATAL_FAILURE(quit(main));

    QByteArray expected = original;
    expected[edited] = written;
    ASSERT_EQ(fileBytes(), expected) << "the first run did not write the byte";
    {
        const auto entries = historyEntries();
        ASSERT_EQ(entries.size(), 1u) << "the history does not hold the one write";
        EXPECT_EQ(entries[0], (QList<QByteArray>{entries[0].value(0), address, before, after, "Edit"}));
    }

    // The second run: Alt+D opens the Dump menu, and the mnemonic "h" of
    // "History..." (which has no shortcut) picks it. The dialog lists the
    // write, newest first, the first row current.
    program_.start(binary(), {QStringLiteral("sample.bin")});
    ASSERT_TRUE(program_.waitForStarted(desk.budget(10000))) << program_.errorString().toStdString();
    main = desk.waitWindow(opened, 15000);
    ASSERT_FALSE(main.isEmpty()) << "no main window named after the file on the second run";
    ASSERT_FALSE(desk.visible(AlertWindow)) << "the second open raised a message box";
    const QString history = desk.pressUntilWindow(main, {QStringLiteral("alt+d"), QStringLiteral("h")}, historyWindow);
    ASSERT_FALSE(history.isEmpty()) << "Alt+D, H showed no \"History\" dialog";
    ASSERT_TRUE(desk.pointerAway());
    screenshot(history, "tolvex-history.png");

    // The list has the keyboard first: Home makes the newest write (the only
    // one) current, Tab goes on to "Put back" (no mnemonic), and Space presses
    // it. It asks nothing; the file gets its byte back at once.
    ASSERT_TRUE(desk.focus(history));
    ASSERT_TRUE(desk.keys({QStringLiteral("Home"), QStringLiteral("Tab"), QStringLiteral("space")}));
    const QDeadlineTimer putBack(desk.budget(5000));
    while (fileBytes() != original && !putBack.hasExpired()) QThread::msleep(100);
    EXPECT_EQ(fileBytes().mid(edited, 1), original.mid(edited, 1)) << "Put back did not give the file its byte back";
    ASSERT_FALSE(desk.visible(AlertWindow)) << "Put back raised a message box";

    // Esc closes the dialog, Alt+F4 the program.
    ASSERT_TRUE(desk.focus(history));
    ASSERT_TRUE(desk.keys({QStringLiteral("Escape")}));
    ASSERT_TRUE(desk.waitGone(historyWindow, 5000)) << "Esc did not close the \"History\" dialog";
    ASSERT_NO_FATAL_FAILURE(quit(main));
    ASSERT_FALSE(deadline_.hasExpired()) << "the run went past its " << TotalBudgetMs / 1000 << " seconds";

    EXPECT_EQ(fileBytes(), original);
    // The history keeps the put-back too, as a write of its own.
    const auto entries = historyEntries();
    ASSERT_EQ(entries.size(), 2u) << "the history does not hold the write and its put-back";
    EXPECT_EQ(entries[0], (QList<QByteArray>{entries[0].value(0), address, before, after, "Edit"}));
    EXPECT_EQ(entries[1], (QList<QByteArray>{entries[1].value(0), address, after, before, "Put-back"}));
}

// A window beside the main one, on a screen wide enough for both at their
// own sizes.
class EndToEndBeside : public EndToEnd {
protected:
    // Both windows as they lie on the screen, on its black ground, saved as `name`.
    void screenshotSideBySide(const QList<std::pair<QRect, QImage>>& windows, const char* name)
    {
        if (!desktop_->canCapture()) return;
        QRect area;
        for (const auto& [where, image] : windows) area |= where;
        QImage screen(area.size(), QImage::Format_RGB32);
        screen.fill(Qt::black);
        QPainter painter(&screen);
        for (const auto& [where, image] : windows) painter.drawImage(where.topLeft() - area.topLeft(), image);
        painter.end();
        save(screen, QString::fromLatin1(name));
    }

    // Polls the window's picture until `wanted` holds of it; the last picture.
    QImage captureUntil(const QString& window, const std::function<bool(const QImage&)>& wanted, int timeoutMs)
    {
        const QDeadlineTimer until(desktop_->budget(timeoutMs));
        QImage image = desktop_->capture(window);
        while (!wanted(image) && !until.hasExpired()) {
            QThread::msleep(100);
            image = desktop_->capture(window);
        }
        return image;
    }
};

// The map beside the main window.
class EndToEndMap : public EndToEndBeside {
protected:
    EndToEndMap() { screenSize_ = QSize(2048, 540); }
};

// `tolvex disk.img`, then Ctrl+M: the map opens beside the main window, reads
// every byte of a small disk image and shows each kind of data where the
// image holds it, the places past its end hatched. A click on a text cell
// dumps the cell in the main window's log, as Go to its first address and
// F12 do.
TEST_F(EndToEndMap, TheMapOfADiskImageShowsItsDataAndAClickOnATextCellDumpsIt)
{
    Desktop& desk = *desktop_;
    if (!desk.canCapture()) GTEST_SKIP() << "SKIPPED: xwd is not installed (Debian x11-apps), so the map is not seen";
    const QString path = QDir(files_).filePath(QStringLiteral("disk.img"));
    const std::vector<Region> regions = diskImageRegions();
    const qint64 size = regions.back().at + regions.back().size;
    ASSERT_TRUE(writeDiskImage(path, regions));

    program_.start(binary(), {QStringLiteral("disk.img")});
    ASSERT_TRUE(program_.waitForStarted(desk.budget(10000))) << binary().toStdString() << ": " << program_.errorString().toStdString();
    const QString main = desk.waitWindow(exactName(path.toUpper()), 15000);
    ASSERT_FALSE(main.isEmpty()) << "no main window named after the disk image";
    ASSERT_FALSE(desk.visible(AlertWindow)) << "the open raised a message box";
    const QString map = desk.pressUntilWindow(main, {QStringLiteral("ctrl+m")}, QStringLiteral("^Map$"));
    ASSERT_FALSE(map.isEmpty()) << "Ctrl+M showed no \"Map\" window";

    // The picture once every byte is read, of cells laid out for the grid
    // as it is (a resize lays them out anew), and the same twice in a row.
    const auto cellsFor = [size](const MapLook& look) { return CellsFor(size, int(look.places.size())); };
    QImage previous;
    const QImage exact = captureUntil(
        map,
        [&](const QImage& image) {
            const MapLook look = readMap(image);
            const bool settled = !image.isNull() && image == previous && look.exact() && look.cells() == cellsFor(look).count;
            previous = image;
            return settled;
        },
        20000);
    const MapLook look = readMap(exact);
    ASSERT_TRUE(look.exact()) << "the map never said it shows an exact picture";

    // Beside the main window, to its right, covering none of it.
    const QRect mainArea = desk.geometry(main);
    const QRect mapArea = desk.geometry(map);
    ASSERT_FALSE(mainArea.isEmpty() || mapArea.isEmpty()) << "xdotool told no geometry";
    EXPECT_GT(mapArea.left(), mainArea.right()) << "the map is not to the right of the main window";
    EXPECT_EQ(mapArea.top(), mainArea.top());
    EXPECT_TRUE(QRect(QPoint(0, 0), screenSize_).contains(mapArea | mainArea)) << "a window goes past the screen";
    EXPECT_EQ(mapArea.size(), exact.size());

    // The cells as the map lays out a file of this size in a grid of this
    // size, then the places past the end, hatched.
    const MapCells cells = cellsFor(look);
    ASSERT_GT(cells.count, 0);
    ASSERT_LT(cells.count, int(look.places.size())) << "the file fills the grid: no place past its end";
    for (int place = 0; place < int(look.places.size()); ++place)
        ASSERT_EQ(int(look.places[std::size_t(place)]), int(place < cells.count ? Place::Cell : Place::PastTheEnd))
            << "place " << place << " of " << look.places.size() << " (0: a cell, 1: hatched, 2: neither), the file's "
            << cells.count << " cells";

    // Each cell wholly inside a region shows the region's kind of data.
    int textCell = -1;
    qint64 widestText = 0;
    for (const Region& region : regions) {
        const int first = int((region.at + cells.cellBytes - 1) / cells.cellBytes);
        const int last = int((region.at + region.size) / cells.cellBytes) - 1;
        EXPECT_LE(first, last) << "no cell lies wholly inside the region at " << region.at;
        for (int cell = first; cell <= last; ++cell)
            ASSERT_EQ(CellClassName(look.classes[std::size_t(cell)]), CellClassName(classOf(region.fill)))
                << "cell " << cell << ", " << cells.cellBytes << " bytes from " << cells.start(cell);
        if (region.fill == Fill::Text && region.size > widestText && last >= first) {
            widestText = region.size;
            textCell = (first + last) / 2;
        }
    }
    ASSERT_GE(textCell, 0) << "no cell wholly of text";
    const qint64 address = cells.start(textCell);

    // A click on the middle cell of the widest text.
    MapGrid grid = GridFor(look.view.size());
    grid.origin = look.view.topLeft();
    const QPoint target = grid.cellRect(textCell).center();
    const QImage beforeClick = desk.capture(main);
    ASSERT_TRUE(desk.click(map, target.x(), target.y()));
    ASSERT_TRUE(desk.pointerAway());
    const QImage dumped = desk.captureSettled(main, beforeClick);
    const QImage outlined = desk.captureSettled(map, exact);
    ASSERT_FALSE(desk.visible(AlertWindow)) << "the click raised a message box";
    EXPECT_TRUE(readMap(outlined).exact());
    screenshotSideBySide({{mainArea, dumped}, {mapArea, outlined}}, "tolvex-map.png");

    // The log after a clear and the click, then after a clear, Go to the
    // cell's first address and F12: the same, the map having the keyboard
    // both times. (The log cleared is seen once it no longer shows what it
    // showed.)
    const auto clearLog = [&](const QImage& shown) {
        if (!desk.focus(main) || !desk.keys({QStringLiteral("ctrl+c")})) return QImage();
        return desk.captureSettled(main, shown);
    };
    const QImage cleared = clearLog(dumped);
    ASSERT_NE(cleared, dumped) << "Ctrl+C did not clear the log";
    ASSERT_TRUE(desk.click(map, target.x(), target.y()));
    ASSERT_TRUE(desk.focus(map));
    ASSERT_TRUE(desk.pointerAway());
    const QImage clicked = desk.captureSettled(main, cleared);
    ASSERT_NE(clicked, cleared) << "the click on the cell dumped nothing";
    ASSERT_NE(clearLog(clicked), clicked) << "Ctrl+C did not clear the log";
    ASSERT_NO_FATAL_FAILURE(goTo(main, QString::number(address, 16).toUpper()));
    ASSERT_TRUE(desk.focus(main));
    ASSERT_TRUE(desk.keys({QStringLiteral("F12")}));
    ASSERT_TRUE(desk.focus(map));
    ASSERT_TRUE(desk.pointerAway());
    const QImage wentTo = captureUntil(main, [&](const QImage& image) { return image == clicked; }, 5000);
    if (wentTo != clicked) {
        save(clicked, QStringLiteral("tolvex-e2e-map-click.png"));
        save(wentTo, QStringLiteral("tolvex-e2e-map-goto.png"));
        ADD_FAILURE() << "the click did not dump from " << QString::number(address, 16).toStdString()
                      << ", the cell's first address, as Go to and F12 do";
    }

    ASSERT_NO_FATAL_FAILURE(quit(main));
    ASSERT_FALSE(deadline_.hasExpired()) << "the run went past its " << TotalBudgetMs / 1000 << " seconds";
    EXPECT_EQ(QFileInfo(path).size(), size);
}

// The Compare window beside the main window, both at their own sizes.
class EndToEndCompare : public EndToEndBeside {
protected:
    EndToEndCompare() { screenSize_ = QSize(2048, 600); }
};

// `tolvex before.bin`, then Ctrl+K and the later build typed into the file
// dialog: the Compare window opens beside the main window, lists every range
// that differs and paints each where it lies in the strip. F6 in the main
// window dumps 256 bytes from the first difference, each dump line with a
// differing byte followed by the other file's line: "other:", its digits
// where a byte differs, ".." where it is equal.
TEST_F(EndToEndCompare, TheCompareWindowListsTheRangesThatDifferAndF6DumpsTheFirstWithTheOtherFilesLines)
{
    Desktop& desk = *desktop_;
    if (!desk.canCapture()) GTEST_SKIP() << "SKIPPED: xwd is not installed (Debian x11-apps), so the windows are not seen";
    const FirmwareBuilds builds = firmwareBuilds();
    const qint64 size = builds.before.size();
    const auto ranges = differingRanges(builds.before, builds.after);
    ASSERT_GE(ranges.size(), 10u);
    const QString before = QDir(files_).filePath(QStringLiteral("before.bin"));
    const QString after = QDir(files_).filePath(QStringLiteral("after.bin"));
    ASSERT_TRUE(WriteFile(before, builds.before));
    ASSERT_TRUE(WriteFile(after, builds.after));

    program_.start(binary(), {QStringLiteral("before.bin")});
    ASSERT_TRUE(program_.waitForStarted(desk.budget(10000))) << binary().toStdString() << ": " << program_.errorString().toStdString();
    const QString main = desk.waitWindow(exactName(before.toUpper()), 15000);
    ASSERT_FALSE(main.isEmpty()) << "no main window named after before.bin";
    ASSERT_FALSE(desk.visible(AlertWindow)) << "the open raised a message box";

    // The other file's path typed whole into the file dialog's name field;
    // the first Enter may only close the name completer's list.
    const QString dialog = desk.pressUntilWindow(main, {QStringLiteral("ctrl+k")}, QStringLiteral("^Compare with$"));
    ASSERT_FALSE(dialog.isEmpty()) << "Ctrl+K showed no \"Compare with\" file dialog";
    ASSERT_TRUE(desk.focus(dialog));
    ASSERT_TRUE(desk.type(after));
    QString compare;
    for (int attempt = 0; attempt < 3 && compare.isEmpty(); ++attempt) {
        if (desk.visible(QStringLiteral("^Compare with$")) && desk.focus(dialog)) desk.keys({QStringLiteral("Return")});
        compare = desk.waitWindow(QStringLiteral("^Compare$"), 3000);
    }
    ASSERT_FALSE(compare.isEmpty()) << "no \"Compare\" window after the other file was chosen";
    ASSERT_FALSE(desk.visible(AlertWindow)) << "the comparison raised a message box";
    ASSERT_TRUE(desk.pointerAway());

    // Done once the strip shows every range where it lies and nothing left to
    // compare, and the list a row for each range.
    const auto done = [&](const CompareLook& look) {
        return !look.columns.empty() && look.columns == stripFor(ranges, size, look.strip.width())
            && look.rows == int(ranges.size());
    };
    const QImage compared = captureUntil(compare, [&](const QImage& image) { return done(readCompare(image)); }, 20000);
    const CompareLook look = readCompare(compared);
    ASSERT_FALSE(look.columns.empty()) << "no strip seen in the Compare window";
    const std::vector<QRgb> expected = stripFor(ranges, size, look.strip.width());
    const auto wrong = std::mismatch(look.columns.begin(), look.columns.end(), expected.begin(), expected.end());
    EXPECT_TRUE(wrong.first == look.columns.end())
        << "the strip does not show the " << ranges.size() << " ranges where they lie, every byte compared: column "
        << (wrong.first - look.columns.begin()) << " of " << look.columns.size() << " is #" << std::hex << *wrong.first
        << ", not #" << (wrong.second == expected.end() ? 0u : *wrong.second) << std::dec;
    EXPECT_EQ(look.rows, int(ranges.size())) << "the list does not show a row for each range";
    EXPECT_TRUE(std::count(look.columns.begin(), look.columns.end(), StripColour(StripState::Differs).rgb()) > 0);

    // Beside the main window, to its right, covering none of it.
    const QRect mainArea = desk.geometry(main);
    const QRect compareArea = desk.geometry(compare);
    ASSERT_FALSE(mainArea.isEmpty() || compareArea.isEmpty()) << "xdotool told no geometry";
    EXPECT_GT(compareArea.left(), mainArea.right()) << "the Compare window is not to the right of the main window";
    EXPECT_EQ(compareArea.top(), mainArea.top());
    EXPECT_TRUE(QRect(QPoint(0, 0), screenSize_).contains(compareArea | mainArea)) << "a window goes past the screen";
    EXPECT_EQ(compareArea.size(), compared.size());

    // F6 in the main window: 256 bytes from the first difference, 16 dump
    // lines, and under each that holds a differing byte the other file's line.
    const qint64 first = ranges.front().first;
    ASSERT_EQ(first % 16, 0) << "the fixture's first difference starts no line of the dump";
    const int dumpLines = 16;
    std::vector<bool> followed(dumpLines);
    for (int line = 0; line < dumpLines; ++line)
        for (int k = 0; k < 16; ++k) {
            const qsizetype at = first + 16 * line + k;
            if (builds.before[at] != builds.after[at]) followed[std::size_t(line)] = true;
        }
    ASSERT_TRUE(followed[0] && std::count(followed.begin(), followed.end(), false) > 0);
    // The tops of the last dump's lines, in rows, each line followed by the
    // other file's or not as `followed` says: one pitch, or two.
    const auto dumpShown = [&](const LogLook& log) {
        if (int(log.dumpTops.size()) < dumpLines || log.pitch <= 0) return false;
        const std::vector<int> tops(log.dumpTops.end() - dumpLines, log.dumpTops.end());
        for (int line = 1; line < dumpLines; ++line)
            if (tops[std::size_t(line)] - tops[std::size_t(line - 1)] != log.pitch * (followed[std::size_t(line - 1)] ? 2 : 1))
                return false;
        return true;
    };
    const QImage beforeF6 = desk.capture(main);
    ASSERT_TRUE(desk.focus(main));
    ASSERT_TRUE(desk.keys({QStringLiteral("F6")}));
    ASSERT_TRUE(desk.pointerAway());
    desk.captureSettled(main, beforeF6);
    const QImage dumped = captureUntil(main, [&](const QImage& image) { return dumpShown(readLog(image)); }, 5000);
    ASSERT_FALSE(desk.visible(AlertWindow)) << "F6 raised a message box";
    const LogLook log = readLog(dumped);
    if (!dumpShown(log)) save(dumped, QStringLiteral("tolvex-e2e-compare-log.png"));
    ASSERT_TRUE(dumpShown(log)) << "the log does not show 16 dump lines, the other file's line under each with a "
                                   "differing byte (" << log.dumpTops.size() << " dump lines seen, a pitch of "
                                << log.pitch << " rows)";

    // Each other file's line, against the dump line above it: blank where the
    // address's first digits stand, "other" under the rest, the colon the
    // same, and under each byte its digits where it differs, ".." (ink at the
    // foot of the line only) where it is equal.
    const std::vector<int> tops(log.dumpTops.end() - dumpLines, log.dumpTops.end());
    const int h = log.digitHeight;
    for (int line = 0; line < dumpLines; ++line) {
        if (!followed[std::size_t(line)]) continue;
        const int top = tops[std::size_t(line)], otherTop = top + log.pitch;
        const auto glyphs = inkRuns(dumped, top, top + h - 1, log.left);
        ASSERT_GE(glyphs.size(), 9u + 16u) << "dump line " << line << ": too few characters seen";
        // The address's 8 digits and its colon, then the bytes' digits in pairs.
        int digitGap = 0;
        for (int k = 1; k < 8; ++k) digitGap = std::max(digitGap, glyphs[std::size_t(k)].first - glyphs[std::size_t(k - 1)].second);
        const int advance = (glyphs[7].first - glyphs[0].first) / 7;
        std::vector<std::pair<int, int>> pairs;
        for (std::size_t k = 9; k < glyphs.size() && pairs.size() <= 16; ++k) {
            if (!pairs.empty() && glyphs[k].first - pairs.back().second <= (digitGap + advance) / 2)
                pairs.back().second = glyphs[k].second;
            else
                pairs.push_back(glyphs[k]);
        }
        ASSERT_GE(pairs.size(), 16u);
        const std::string where = "the line under the dump line of " + QString::number(first + 16 * line, 16).toStdString();
        EXPECT_FALSE(inkIn(dumped, log.left, glyphs[2].second, otherTop, otherTop + h - 1)) << where;
        EXPECT_TRUE(inkIn(dumped, glyphs[3].first, glyphs[7].second, otherTop, otherTop + h - 1)) << where;
        const QRect colon(QPoint(glyphs[8].first, top), QPoint(glyphs[8].second, top + h - 1));
        EXPECT_TRUE(dumped.copy(colon) == dumped.copy(colon.translated(0, log.pitch))) << where << ": no colon under the address's";
        for (int k = 0; k < 16; ++k) {
            const auto [left, right] = pairs[std::size_t(k)];
            const qsizetype at = first + 16 * line + k;
            const bool upper = inkIn(dumped, left - 1, right + 1, otherTop, otherTop + h / 2 - 1);
            const bool lower = inkIn(dumped, left - 1, right + 1, otherTop + h / 2, otherTop + h - 1);
            if (builds.before[at] != builds.after[at])
                EXPECT_TRUE(upper && lower) << where << ", byte " << k << ": no digits, though the byte differs";
            else
                EXPECT_TRUE(!upper && lower) << where << ", byte " << k << ": no \"..\", though the byte is equal";
        }
    }

    const QImage shown = desk.captureSettled(compare);
    screenshotSideBySide({{mainArea, dumped}, {compareArea, shown}}, "tolvex-compare.png");

    ASSERT_NO_FATAL_FAILURE(quit(main));
    ASSERT_FALSE(deadline_.hasExpired()) << "the run went past its " << TotalBudgetMs / 1000 << " seconds";
    EXPECT_EQ(ReadFile(before), builds.before);
    EXPECT_EQ(ReadFile(after), builds.after);
}

} // namespace

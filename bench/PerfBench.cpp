// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// Whole-program figures for long dumps, each measured side by side with
// `xxd -g1 -u` on the same file, and for Find, side by side with GNU grep;
// the same for the commands without a window (tolvex --dump, --find); the
// cost of the write history to an Edit write; and Dump > Map..., side by side
// with grep, on a sparse file against a dense one, with its memory, how long
// the main window waits on it and how soon Esc stops it; and tolvex
// --checksum, side by side with sha256sum, with Python's zlib.crc32 and with
// its own slowest algorithm alone, with its memory, and Dump > Checksums...,
// how long the main window waits on it and how soon Esc stops it; and
// tolvex --compare, side by side with cmp (-s, -l), on a sparse pair against
// a dense one, with its memory, tolvex --apply with the history against
// without, and the Compare window: Next difference against cmp -s, its
// memory, how long the main window waits on it and how soon Esc stops it.
// Every measure runs in a child process of its own, so that memory figures
// are not mixed up between measures.
// One run is not a measurement on a machine that does other work: each ratio
// is the median of several pairs of runs of its two sides, the order turned
// about from pair to pair, and every other figure the median of several runs
// (or the worst of several Esc presses), printed with the range of the
// values and whether that range lies on both sides of the figure's target.
#include "core/dump/DumpLine.h"
#include "app/checksum/ChecksumDialog.h"
#include "app/edit/EditDialog.h"
#include "app/find/FindDialog.h"
#include "core/history/HistoryFile.h"
#include "app/map/MapView.h"
#include "app/map/MapWindow.h"
#include "app/compare/CompareWindow.h"
#include "app/compare/DifferenceModel.h"
#include "support/TolvexSession.h"
#include "rtl/UntypedFile.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

constexpr qint64 MiB = 1024LL * 1024;
constexpr qint64 GiB = 1024 * MiB;
constexpr qint64 BigDumpSize = 64 * MiB;
constexpr qint64 BigFindSize = 1 * GiB;
// Past 4 GiB, so that no 32-bit size or address can hold it.
constexpr qint64 SparseFindSize = 64 * GiB;
constexpr qint64 SparseDataRegion = 4 * MiB;
constexpr qint64 HugeOpenSize = 1024 * GiB;
// The first address of the wide line builder measure: ten digits.
constexpr qint64 WideBase = 0x1000000000LL;
constexpr int WideDigits = 10;
// Eight bytes that occur once, as the last ones of the files Find runs on.
const QByteArray FindNeedle = QByteArrayLiteral("Tolvex!?");
// The Esc of Find on its worst data: a file of the unit of 63 'a' then a 'b',
// over and over, searched for 64 'a'. There is no match, and every position
// agrees with the text for up to 63 bytes: each costs the most it can.
constexpr qint64 WorstFindSize = 1 * GiB;
const QByteArray WorstFindText(64, 'a');
// The sparse side of `tolvex --dump --squeeze`: pieces of random data spread
// over a file of holes.
constexpr int SqueezePieces = 8;
constexpr qint64 SqueezePieceSize = 512 * 1024;
// Pairs of runs of each ratio, and runs of each other figure: odd, so that
// the median is one run's own. A pair of the quick measures takes less than
// half a second, and they get more.
constexpr int SlowPairs = 11;
constexpr int QuickPairs = 21;
// The two Open figures compare two times of a few ms each, within one child.
constexpr int OpenPairs = 41;
// Runs of each checksum algorithm alone, which find the slowest of them.
constexpr int SlowestTrials = 3;
// Esc presses of each Esc figure, of which the figure is the worst.
constexpr int EscPresses = 5;
// Edit writes of 4-byte integers, one after the other, into a small file.
constexpr int EditWrites = 50;
constexpr qint64 EditFileSize = 1024;
// The map: a file of chunks of each kind of data in turn, all written.
constexpr qint64 MapMixedSize = 1 * GiB;
constexpr qint64 MapChunk = 1 * MiB;
// The sparse side of the map: pieces of random data spread over a file of
// holes, as much data as the dense side holds.
constexpr qint64 MapSparseSize = 1024 * GiB;
constexpr int MapSparsePieces = 64;
constexpr qint64 MapDenseSize = MapSparsePieces * MapChunk;
// How often the timer ticks that measures how long the main window's event
// loop waits on the map, in ms.
constexpr int MapTickMs = 1;
// Past this, a build that has not reached the exact picture fails.
constexpr qint64 MapTimeoutNs = 120'000'000'000LL;
// Past this, a checksum through the dialog that has not ended fails.
constexpr qint64 ChecksumTimeoutNs = 120'000'000'000LL;
// The comparisons: a 1 GiB random file against an equal copy, against a
// copy with 1% of its bytes inverted in CompareRuns runs spread evenly, and
// against a copy whose last byte alone differs.
constexpr qint64 CompareSize = 1 * GiB;
constexpr int CompareRuns = 10'000;
constexpr qint64 CompareDifferingBytes = CompareSize / 100;
// The sparse pair: the same 64 pieces of 1 MiB scattered over 1 TiB of holes
// in both, CompareSparseDiffs single bytes apart; the dense pair holds the
// pieces end to end, with the same differences.
constexpr qint64 CompareSparseSize = 1024 * GiB;
constexpr int CompareSparsePieces = 64;
constexpr qint64 CompareDenseSize = CompareSparsePieces * MiB;
constexpr int CompareSparseDiffs = 100;
// Past this, a comparison in the window that has not ended fails.
constexpr qint64 CompareTimeoutNs = 120'000'000'000LL;
// tolvex --apply: a patch of ApplyLines lines, each a run of ApplyLineBytes
// inverted bytes, spread over a 16 MiB random file.
constexpr qint64 ApplyFileSize = 16 * MiB;
constexpr int ApplyLines = 10'000;
constexpr qint64 ApplyLineBytes = 16;

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

long statusKiB(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

// The text as the last bytes of a file of `size` bytes.
void plantNeedle(QFile& f, qint64 size)
{
    f.seek(size - FindNeedle.size());
    f.write(FindNeedle);
}

// Random bytes over [at, at + size) of an open file (size a multiple of 512 KiB).
void writeRandomBytes(QFile& f, qint64 at, qint64 size, std::uint64_t seed)
{
    f.seek(at);
    std::mt19937_64 rng(seed);
    std::vector<std::uint64_t> block(1 << 16);
    for (qint64 done = 0; done < size; done += qint64(block.size() * 8)) {
        for (auto& w : block) w = rng();
        f.write(reinterpret_cast<const char*>(block.data()), qint64(block.size() * 8));
    }
}

void writeRandomFile(const QString& path, qint64 size)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    writeRandomBytes(f, 0, size, 12345);
}

// A sparse file of `size` bytes: holes but for random data at its start,
// across 4 GiB and at its end, ending with the text.
void writeSparseFindFile(const QString& path, qint64 size)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.resize(size);
    writeRandomBytes(f, 0, SparseDataRegion, 1);
    writeRandomBytes(f, 4 * GiB - SparseDataRegion / 2, SparseDataRegion, 2);
    writeRandomBytes(f, size - SparseDataRegion, SparseDataRegion, 3);
    plantNeedle(f, size);
}

// The worst data for Find's Esc (WorstFindText never found), `size` a multiple of 1 MiB.
void writeWorstFindFile(const QString& path, qint64 size)
{
    const QByteArray block = (QByteArray(63, 'a') + 'b').repeated(int(MiB / 64));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    for (qint64 done = 0; done < size; done += block.size()) f.write(block);
}

// A sparse file of `size` bytes: holes but for `pieces` pieces of random data
// of `pieceSize` bytes, one in the middle of each of `pieces` equal stretches of it.
void writeScatteredFile(const QString& path, qint64 size, int pieces, qint64 pieceSize)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.resize(size);
    for (int i = 0; i < pieces; ++i) writeRandomBytes(f, (2 * i + 1) * (size / (2 * pieces)), pieceSize, 100 + i);
}

// Chunks of MapChunk bytes of random bytes, text lines, zeros, FF bytes and
// a pattern of few distinct bytes, in turn, every one written (no holes),
// ending with the text Find looks for; `size` a multiple of MapChunk.
void writeMixedFile(const QString& path, qint64 size)
{
    QByteArray text;
    for (int n = 0; text.size() < MapChunk; ++n)
        text += "Line " + QByteArray::number(n) + ": the map tells text from code, tables and noise.\n";
    text.truncate(int(MapChunk));
    QByteArray pattern(int(MapChunk), '\0');
    for (int i = 0; i < pattern.size(); ++i) pattern[i] = char((i / 64) % 7 * (i % 3));
    const QByteArray zeros(int(MapChunk), '\0');
    const QByteArray erased(int(MapChunk), '\xFF');
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    for (qint64 k = 0; k * MapChunk < size; ++k) {
        switch (k % 5) {
        case 0: writeRandomBytes(f, k * MapChunk, MapChunk, 1000 + std::uint64_t(k)); break;
        case 1: f.write(text); break;
        case 2: f.write(zeros); break;
        case 3: f.write(erased); break;
        default: f.write(pattern); break;
        }
    }
    plantNeedle(f, size);
}

// Inverts `count` bytes of an open file from `at`, so that each differs from what it was.
void invertBytes(QFile& f, qint64 at, qint64 count)
{
    f.seek(at);
    QByteArray bytes = f.read(count);
    for (char& c : bytes) c = char(~c);
    f.seek(at);
    f.write(bytes);
}

// Run k of the 1% pair, (address, length): the runs start evenly apart and
// add up to CompareDifferingBytes.
std::pair<qint64, qint64> percentRun(int k)
{
    const qint64 first = k * CompareDifferingBytes / CompareRuns;
    const qint64 next = (k + 1) * CompareDifferingBytes / CompareRuns;
    return {k * (CompareSize / CompareRuns), next - first};
}

// A copy of the 1 GiB random file (writeRandomFile) with 1% of its bytes
// inverted in CompareRuns runs, with its last byte inverted, or equal.
enum class CompareCopy { Equal, Percent, LastByte };
void writeCompareCopy(const QString& path, CompareCopy copy)
{
    writeRandomFile(path, CompareSize);
    QFile f(path);
    f.open(QIODevice::ReadWrite);
    if (copy == CompareCopy::Percent)
        for (int k = 0; k < CompareRuns; ++k) {
            const auto [at, length] = percentRun(k);
            invertBytes(f, at, length);
        }
    if (copy == CompareCopy::LastByte) invertBytes(f, CompareSize - 1, 1);
}

// Where byte `d` of the sparse pair's data lies, in the sparse files
// (`sparse`) or the dense ones: piece d / 1 MiB is in the middle of its
// stretch of the sparse file, as writeScatteredFile places it.
qint64 pieceAddress(qint64 d, bool sparse)
{
    if (!sparse) return d;
    const qint64 piece = d / MiB;
    return (2 * piece + 1) * (CompareSparseSize / (2 * CompareSparsePieces)) + d % MiB;
}

// One side of the sparse and dense pairs: the same 64 pieces of 1 MiB of
// random data, scattered over 1 TiB of holes or end to end in 64 MiB; the
// second file of each pair (`differing`) with CompareSparseDiffs bytes of
// its data inverted, evenly apart.
void writeCompareSparse(const QString& path, bool sparse, bool differing)
{
    if (sparse) writeScatteredFile(path, CompareSparseSize, CompareSparsePieces, MiB);
    else {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        for (int i = 0; i < CompareSparsePieces; ++i) writeRandomBytes(f, i * MiB, MiB, 100 + std::uint64_t(i));
    }
    if (!differing) return;
    QFile f(path);
    f.open(QIODevice::ReadWrite);
    for (int j = 0; j < CompareSparseDiffs; ++j)
        invertBytes(f, pieceAddress(j * (CompareDenseSize / CompareSparseDiffs) + 4321, sparse), 1);
}

// The new side of the patch that tolvex --apply applies: the 16 MiB random
// file with ApplyLines runs of ApplyLineBytes bytes inverted, evenly apart.
void writeApplyNew(const QString& path)
{
    writeRandomFile(path, ApplyFileSize);
    QFile f(path);
    f.open(QIODevice::ReadWrite);
    for (int k = 0; k < ApplyLines; ++k) invertBytes(f, k * (ApplyFileSize / ApplyLines), ApplyLineBytes);
}

// The real main window, shown, with its configuration in a temporary folder.
struct Session : TolvexSession {
    Session()
    {
        mainWindow().show();
        QCoreApplication::processEvents();
    }
};

// The line builder alone: bytes read from the file, lines built and dropped,
// with the addresses from `base` on in `digits` digits.
int childEngine(const QString& path, qint64 base, int digits)
{
    const DisplayTable table = MakeDisplayTable();
    for (bool words : {false, true}) {
        std::vector<double> runs;
        for (int rep = 0; rep < 3; ++rep) {
            rtl::UntypedFile file;
            file.open(path);
            const std::int64_t size = file.size();
            std::uint8_t buffer[16];
            std::size_t sink = 0;
            QElapsedTimer clock;
            clock.start();
            for (std::int64_t at = 0; at < size; at += 16) {
                const int n = int(std::min<std::int64_t>(16, size - at));
                file.read(buffer, n);
                char16_t line[MaxDumpLineLength];
                sink += std::size_t(words ? WriteLine16(line, base + at, digits, buffer, n, table)
                                          : WriteLine8(line, base + at, digits, buffer, n, table));
            }
            runs.push_back(double(clock.nsecsElapsed()) / 1e9);
            if (sink == 0) std::puts("");
        }
        std::printf("%s %.6f\n", words ? "engine16_s" : "engine8_s", median(runs));
    }
    return 0;
}

// To EOF through the real main window, with the memory it takes.
int childToEof(const QString& path)
{
    Session s;
    s.open(path);
    QCoreApplication::processEvents();
    const long idle = statusKiB("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    s.mainWindow().dumpToEndAction()->trigger();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const long peak = statusKiB("VmHWM:");
    std::printf("to_eof_s %.6f\nrss_idle_kib %ld\nrss_peak_kib %ld\nlog_lines %d\n", seconds, idle, peak,
                s.mainWindow().log().count());
    return s.mainWindow().file().pointer() == s.mainWindow().file().size() ? 0 : 1;
}

// Whether a long work was stopped by the Esc key: it ended after the key was
// pressed, and the log says it stopped. Why not, on the standard error.
bool stoppedByKey(Session& s, qint64 pressedAt, qint64 endedAt, const QString& stoppedLine, const char* what)
{
    QCoreApplication::processEvents(); // delivers a key that came too late
    const auto& lines = s.mainWindow().log().lines();
    if (endedAt < pressedAt) {
        std::fprintf(stderr, "%s: the work ended %.1f ms before the key was pressed\n", what,
                     double(pressedAt - endedAt) / 1e6);
        return false;
    }
    if (lines.size() < 2 || lines[lines.size() - 2] != stoppedLine) {
        std::fprintf(stderr, "%s: the work ended %.1f ms after the key was pressed, not stopped by it\n", what,
                     double(endedAt - pressedAt) / 1e6);
        return false;
    }
    return true;
}

// Esc pressed at a random moment of To EOF, from another thread as a real key
// arrives: the time from the key event being posted to the dump loop ending.
int childEsc(const QString& path)
{
    Session s;
    for (int rep = 0; rep < EscPresses; ++rep) {
        s.open(path);
        std::atomic<qint64> pressedAt{0};
        // Made here: a key event created on another thread would create Qt's
        // keyboard device object there.
        auto* esc = new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QElapsedTimer clock;
        clock.start();
        std::thread presser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200 + 37 * rep));
            pressedAt = clock.nsecsElapsed();
            QCoreApplication::postEvent(s.mainWindow().logView(), esc);
        });
        s.mainWindow().dumpToEndAction()->trigger();
        const qint64 endedAt = clock.nsecsElapsed();
        presser.join();
        if (!stoppedByKey(s, pressedAt, endedAt, QStringLiteral("** Dump stopped."), "esc")) return 1;
        std::printf("esc_latency_ms %.3f\n", double(endedAt - pressedAt) / 1e6);
    }
    return 0;
}

// Open and the first F12, on a big sparse file and on a small one: `pairs`
// pairs, the big one first in every other pair, each pair's two times
// printed. A first pair is not measured: the first Open of a process also
// pays for what Qt sets up once, which is not the file's doing.
int childOpen(const QString& big, const QString& small, int pairs)
{
    Session s;
    for (int rep = -1; rep < pairs; ++rep) {
        double bigSeconds = 0, smallSeconds = 0;
        for (int side = 0; side < 2; ++side) {
            const bool isBig = (side == 0) == (rep % 2 == 0);
            QElapsedTimer clock;
            clock.start();
            s.open(isBig ? big : small);
            s.mainWindow().dumpNext256Action()->trigger();
            (isBig ? bigSeconds : smallSeconds) = double(clock.nsecsElapsed()) / 1e9;
        }
        if (rep >= 0) std::printf("open_big_s %.6f\nopen_small_s %.6f\n", bigSeconds, smallSeconds);
    }
    return 0;
}

// Dump > Find... through the real dialog, as a person types the text.
void findThroughDialog(Session& s, const QByteArray& text)
{
    s.platform.modalScripts.push_back([text](ModalDialog& dialog) {
        auto& d = static_cast<FindDialog&>(dialog);
        d.searchEdit()->setText(QString::fromLatin1(text));
        d.charactersButton()->setChecked(true);
        d.findButton()->click();
    });
    s.mainWindow().findAction()->trigger();
}

// Find of the text at the very end of the file, `reps` times, each one's
// time printed, with the memory they take.
int childFind(const QString& path, int reps)
{
    Session s;
    s.open(path);
    findThroughDialog(s, QByteArrayLiteral("x")); // the dialog's first showing, not measured
    QCoreApplication::processEvents();
    const long idle = statusKiB("VmRSS:");
    for (int rep = 0; rep < reps; ++rep) {
        s.mainWindow().rewindAction()->trigger();
        QElapsedTimer clock;
        clock.start();
        findThroughDialog(s, FindNeedle);
        std::printf("find_s %.6f\n", double(clock.nsecsElapsed()) / 1e9);
        if (s.mainWindow().file().pointer() != s.mainWindow().file().size() - FindNeedle.size()) {
            std::fputs("find: the text was not found at the end\n", stderr);
            return 1;
        }
    }
    const long peak = statusKiB("VmHWM:");
    std::printf("find_rss_idle_kib %ld\nfind_rss_peak_kib %ld\n", idle, peak);
    return 0;
}

// Esc pressed at a random moment of a Find through the whole file, from
// another thread as a real key arrives: the time from the key event being
// posted to the command's end. The file is the worst one (writeWorstFindFile).
int childFindEsc(const QString& path)
{
    Session s;
    s.open(path);
    QElapsedTimer whole;
    whole.start();
    findThroughDialog(s, WorstFindText);
    const qint64 wholeNs = whole.nsecsElapsed();
    std::mt19937 rng(77);
    for (int rep = 0; rep < EscPresses; ++rep) {
        s.mainWindow().rewindAction()->trigger();
        std::atomic<qint64> pressedAt{0};
        auto* esc = new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Somewhere in the first three quarters of the search.
        const auto delayNs = qint64(std::uniform_real_distribution<double>(0.1, 0.75)(rng) * double(wholeNs));
        QElapsedTimer clock;
        clock.start();
        std::thread presser([&] {
            std::this_thread::sleep_for(std::chrono::nanoseconds(delayNs));
            pressedAt = clock.nsecsElapsed();
            QCoreApplication::postEvent(s.mainWindow().logView(), esc);
        });
        s.mainWindow().findNextAction()->trigger();
        const qint64 endedAt = clock.nsecsElapsed();
        presser.join();
        if (!stoppedByKey(s, pressedAt, endedAt, QStringLiteral("** Search stopped."), "find esc")) return 1;
        std::printf("find_esc_latency_ms %.3f\n", double(endedAt - pressedAt) / 1e6);
    }
    return 0;
}

// Whether the map's build still reads the file, or its last figures have
// not reached the window yet: sampling or reading every byte, as the window knows it.
bool mapReads(const MapWindow* map)
{
    const MapBuilder::Phase phase = map->phase();
    return map->builder().running() && (phase == MapBuilder::Phase::Sampling || phase == MapBuilder::Phase::Reading);
}

// The time the calling thread has spent runnable but waiting for a
// processor, in ns: the second figure of /proc/thread-self/schedstat; 0 when
// the kernel does not tell it.
qint64 processorWaitNs()
{
    QFile f(QStringLiteral("/proc/thread-self/schedstat"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return f.readAll().split(' ').value(1).toLongLong();
}

// The main window's events run while `working` (the map's build reads, a
// checksum runs) and for at most `timeoutNs` of `clock`, with a timer ticking
// every MapTickMs on its thread: when the work ended on `clock`, the longest
// gap between two ticks (or from the start to the first) and how long of it
// the thread waited for a processor, and the longest gap less that wait: what
// the event loop waited on the work, not on other work of the machine. All in ns.
struct LoopWaits {
    qint64 endedAt = 0;
    qint64 longestGap = 0;
    qint64 longestGapProcessorWait = 0;
    qint64 longestStall = 0;
};
LoopWaits runEventsWhile(const std::function<bool()>& working, const QElapsedTimer& clock, qint64 timeoutNs)
{
    LoopWaits build;
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(MapTickMs);
    qint64 last = clock.nsecsElapsed();
    qint64 lastWait = processorWaitNs();
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 wait = processorWaitNs();
        if (now - last > build.longestGap) {
            build.longestGap = now - last;
            build.longestGapProcessorWait = wait - lastWait;
        }
        build.longestStall = std::max(build.longestStall, now - last - (wait - lastWait));
        last = now;
        lastWait = wait;
        if (!working() || now > timeoutNs) {
            build.endedAt = now;
            loop.quit();
        }
    });
    tick.start();
    loop.exec();
    return build;
}

// Dump > Map... until the exact picture, on each file in turn, `rounds`
// rounds, the files' order turned about in every other round, after `warmup`
// rounds not measured (the first map of a process also pays for what is set
// up once: its threads, the map window's first showing). Each build prints
// the seconds from the action to phase Exact, and the longest the main
// window's event loop waited from when the action returned (the map window's
// creation is the action's; its first paint, which comes on the event loop,
// counts), as it was and less the time its thread waited for a processor,
// that other work on the machine took; with the index of its file. Then the
// resident memory before the first map opened and at its peak. The map
// window is closed before each file is opened, so that the open builds nothing.
int childMap(int warmup, int rounds, const QStringList& paths)
{
    Session s;
    long idle = -1;
    for (int round = -warmup; round < rounds; ++round) {
        for (int i = 0; i < paths.size(); ++i) {
            const int k = round % 2 == 0 ? i : int(paths.size()) - 1 - i;
            if (MapWindow* map = s.mainWindow().mapWindow()) map->close();
            s.open(paths[k]);
            QCoreApplication::processEvents();
            if (idle < 0) idle = statusKiB("VmRSS:");
            QElapsedTimer clock;
            clock.start();
            s.mainWindow().mapAction()->trigger();
            const MapWindow* map = s.mainWindow().mapWindow();
            const LoopWaits build = runEventsWhile([map] { return mapReads(map); }, clock, MapTimeoutNs);
            if (map->phase() != MapBuilder::Phase::Exact) {
                std::fprintf(stderr, "map: %s: no exact picture: %s\n", qPrintable(paths[k]),
                             qPrintable(map->stateText()));
                return 1;
            }
            if (round < 0) continue;
            std::printf("map_exact_s_%d %.6f\nmap_gap_ms_%d %.3f\nmap_gap_processor_wait_ms_%d %.3f\nmap_stall_ms_%d %.3f\n",
                        k, double(build.endedAt) / 1e9, k, double(build.longestGap) / 1e6, k,
                        double(build.longestGapProcessorWait) / 1e6, k, double(build.longestStall) / 1e6);
        }
    }
    const long peak = statusKiB("VmHWM:");
    std::printf("map_rss_idle_kib %ld\nmap_rss_peak_kib %ld\n", idle, peak);
    return 0;
}

// Esc pressed on the map's view at a random moment of its build, from
// another thread as a real key arrives: the time from the key event being
// posted to the build no longer running. The moment is a share of the data
// read, not a time, as other work on the machine makes the build's length
// vary. A build that had already reached the exact picture when the key
// came fails the measure.
int childMapEsc(const QString& path)
{
    Session s;
    s.open(path);
    std::mt19937 rng(78);
    for (int rep = 0; rep < EscPresses; ++rep) {
        std::atomic<qint64> pressedAt{0};
        auto* esc = new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Somewhere in the first three quarters of the data.
        const double share = std::uniform_real_distribution<double>(0.1, 0.75)(rng);
        QElapsedTimer clock;
        clock.start();
        s.mainWindow().mapAction()->trigger(); // builds the map from the start
        MapWindow* map = s.mainWindow().mapWindow();
        std::thread presser([&] {
            const MapBuilder& builder = map->builder();
            for (;;) {
                const MapBuilder::Phase phase = builder.phase();
                if (phase != MapBuilder::Phase::Sampling && phase != MapBuilder::Phase::Reading) break;
                if (builder.dataBytes() > 0 && double(builder.bytesRead()) >= share * double(builder.dataBytes())) break;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            pressedAt = clock.nsecsElapsed();
            QCoreApplication::postEvent(map->view(), esc);
        });
        while (mapReads(map) && clock.nsecsElapsed() < MapTimeoutNs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qint64 endedAt = clock.nsecsElapsed();
        const MapBuilder::Phase ended = map->builder().phase();
        presser.join();
        QCoreApplication::processEvents(); // delivers a key that came too late
        if (ended == MapBuilder::Phase::Exact) {
            std::fprintf(stderr, "map esc: the map was exact %.1f ms before the key was pressed\n",
                         double(pressedAt - endedAt) / 1e6);
            return 1;
        }
        if (ended != MapBuilder::Phase::Stopped || map->builder().running() || pressedAt == 0 || endedAt < pressedAt) {
            std::fprintf(stderr, "map esc: the build ended %.1f ms after the key was pressed, not stopped by it: %s\n",
                         double(endedAt - pressedAt) / 1e6, qPrintable(map->stateText()));
            return 1;
        }
        std::printf("map_esc_latency_ms %.3f\n", double(endedAt - pressedAt) / 1e6);
    }
    return 0;
}

// A window's work in the background, as an Esc measure watches it.
struct BackgroundWork {
    QWidget* window = nullptr;            // where the key goes: its focus widget, else itself
    std::function<bool()> running;        // the window says the work runs
    std::function<bool()> stopped;        // the window says it was stopped
    std::function<bool()> busy;           // the work's threads have yet to end
    std::function<std::int64_t()> done;   // the bytes done so far
    std::function<QString()> stateText;
};

// One Esc for a work that `start` starts (the clock already running): posted
// once `share` of `size` bytes are done, as a real key arrives, the end looked
// for at every turn of the event loop from then on. The time from the key to
// the work's threads having ended, or nothing, and why on the standard error
// (`what` names the measure, `work` the work), when the work ended before the
// key or was not stopped by it.
std::optional<double> escLatencyMs(const std::function<BackgroundWork()>& start, double share, double size,
                                   qint64 timeoutNs, const char* what, const char* work)
{
    qint64 pressedAt = 0, endedAt = 0;
    bool endedBeforeKey = false;
    QElapsedTimer clock;
    clock.start();
    const BackgroundWork w = start();
    if (!w.window) return std::nullopt;
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(MapTickMs);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        const bool running = w.running();
        if (pressedAt == 0) {
            if (!running) {
                endedBeforeKey = true;
                endedAt = now;
                loop.quit();
            } else if (double(w.done()) >= share * size) {
                QWidget* focus = w.window->focusWidget();
                pressedAt = clock.nsecsElapsed();
                QCoreApplication::postEvent(focus ? focus : w.window,
                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
                tick.setInterval(0); // from the key on, the end is looked for at every turn of the loop
            }
        } else if ((!running && !w.busy()) || now > timeoutNs) {
            endedAt = now;
            loop.quit();
        }
    });
    tick.start();
    loop.exec();
    if (endedBeforeKey) {
        std::fprintf(stderr, "%s: the %s ended before the key was pressed: %s\n", what, work, qPrintable(w.stateText()));
        return std::nullopt;
    }
    if (!w.stopped() || w.busy()) {
        std::fprintf(stderr, "%s: the %s was not stopped by the key %.1f ms after it: %s\n", what, work,
                     double(endedAt - pressedAt) / 1e6, qPrintable(w.stateText()));
        return std::nullopt;
    }
    return double(endedAt - pressedAt) / 1e6;
}

// Dump > Checksums... on the open file, with every checksum chosen: the
// dialog and its Compute button, or nullptr, and why on the standard error.
std::pair<ChecksumDialog*, QPushButton*> checksumDialogOfAll(Session& s)
{
    s.mainWindow().checksumAction()->trigger();
    QCoreApplication::processEvents();
    ChecksumDialog* dialog = s.mainWindow().checksumDialog();
    if (!dialog || dialog->objectName() != QLatin1String("checksumDialog") || !dialog->isVisible()) {
        std::fputs("checksum: Dump > Checksums... showed no checksumDialog\n", stderr);
        return {};
    }
    for (const char* stem : {"crc32", "md5", "sha1", "sha256", "sha512"}) {
        auto* box = dialog->findChild<QCheckBox*>(QLatin1String(stem) + QLatin1String("Box"));
        if (!box) {
            std::fprintf(stderr, "checksum: the dialog has no %sBox\n", stem);
            return {};
        }
        box->setChecked(true);
    }
    auto* compute = dialog->findChild<QPushButton*>(QStringLiteral("computeButton"));
    if (!compute) std::fputs("checksum: the dialog has no computeButton\n", stderr);
    return {compute ? dialog : nullptr, compute};
}

// Every checksum of the whole file through the dialog, from Compute to the
// results, `runs` times after `warmup` runs not measured (the first run of a
// process also starts what is made once): each prints its seconds and the
// longest the main window's event loop waited meanwhile, as it was and less
// the time its thread waited for a processor.
int childChecksum(const QString& path, int warmup, int runs)
{
    Session s;
    s.open(path);
    const auto [dialog, compute] = checksumDialogOfAll(s);
    if (!dialog) return 1;
    auto* sha256 = dialog->findChild<QLineEdit*>(QStringLiteral("sha256Result"));
    for (int run = -warmup; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        compute->click();
        const LoopWaits waits = runEventsWhile(
            [dialog] { return dialog->state() == ChecksumDialog::State::Running; }, clock, ChecksumTimeoutNs);
        if (dialog->state() != ChecksumDialog::State::Done || !sha256 || sha256->text().size() != 64) {
            std::fprintf(stderr, "checksum: no results: %s\n", qPrintable(dialog->stateText()));
            return 1;
        }
        if (run < 0) continue;
        std::printf("checksum_window_s %.6f\nchecksum_gap_ms %.3f\nchecksum_gap_processor_wait_ms %.3f\n"
                    "checksum_stall_ms %.3f\n",
                    double(waits.endedAt) / 1e9, double(waits.longestGap) / 1e6,
                    double(waits.longestGapProcessorWait) / 1e6, double(waits.longestStall) / 1e6);
    }
    return 0;
}

// Esc pressed in the dialog at a random share (10 to 75%) of the bytes read
// of a run of every checksum over the whole file, posted to the dialog's
// focus widget as a real key arrives: the time from the key event being
// posted to the work's threads having ended. A run that had given its results
// when the key came fails the measure.
int childChecksumEsc(const QString& path)
{
    Session s;
    s.open(path);
    const auto [dialog, compute] = checksumDialogOfAll(s);
    if (!dialog) return 1;
    const double size = double(QFileInfo(path).size());
    std::mt19937 rng(79);
    for (int rep = 0; rep < EscPresses; ++rep) {
        const double share = std::uniform_real_distribution<double>(0.1, 0.75)(rng);
        const auto latency = escLatencyMs(
            [dialog, compute] {
                compute->click();
                return BackgroundWork{dialog,
                                      [dialog] { return dialog->state() == ChecksumDialog::State::Running; },
                                      [dialog] { return dialog->state() == ChecksumDialog::State::Stopped; },
                                      [dialog] { return dialog->job().busy(); },
                                      [dialog] { return dialog->job().bytesDone(); },
                                      [dialog] { return dialog->stateText(); }};
            },
            share, size, ChecksumTimeoutNs, "checksum esc", "run");
        if (!latency) return 1;
        std::printf("checksum_esc_latency_ms %.3f\n", *latency);
    }
    return 0;
}

// The value of the n-th measured Edit write: a different one each time.
std::int32_t editValue(int n)
{
    return std::int32_t(0x01020304 + n * 7919);
}

// Edit writes through the real dialog, as a person makes them: select
// "Integer", type a value, Patch file; each timed on its own. With the write
// history or, as --no-history makes the run, without it.
int childEditWrites(const QString& path, bool keepHistory)
{
    Session s;
    if (!keepHistory) s.mainWindow().setNoHistoryRun();
    s.open(path);
    int integer = -1;
    for (int i = 0; i < EditDialog::TypeCount; ++i)
        if (QLatin1String(ItemTypes[i].caption) == QLatin1String("Integer")) integer = i;
    if (integer < 0 || EditDialog::typeSize(integer) != 4) {
        std::fputs("edit: no 4-byte Integer type\n", stderr);
        return 1;
    }

    std::vector<double> runs;
    s.platform.modalScripts.push_back([&](ModalDialog& dialog) {
        auto& d = static_cast<EditDialog&>(dialog);
        for (int n = 0; n < EditWrites; ++n) {
            QElapsedTimer clock;
            clock.start();
            d.typeButton(integer)->click();
            d.valueEdit()->setText(QString::number(editValue(n)));
            d.patchButton()->click();
            runs.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    });
    s.mainWindow().editAction()->trigger();
    if (int(runs.size()) != EditWrites) {
        std::fputs("edit: the Edit dialog was not shown\n", stderr);
        return 1;
    }

    // Measured only when each write really happened, and the history (or
    // none) is where it must be: the session's own state folder.
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    for (int n = 0; n < EditWrites; ++n) {
        const std::int32_t value = editValue(n);
        if (bytes.mid(4 * n, 4) != QByteArray(reinterpret_cast<const char*>(&value), 4)) {
            std::fprintf(stderr, "edit: write %d is not in the file\n", n);
            return 1;
        }
    }
    const HistoryFile history = HistoryFile::Of(path, s.mainWindow().file().bytes());
    if (!history.path().startsWith(s.stateFolder() + u'/')) {
        std::fputs("edit: the history is not in the session's state folder\n", stderr);
        return 1;
    }
    const std::size_t entries = history.entries().size();
    if (entries != (keepHistory ? std::size_t(EditWrites) : 0)) {
        std::fprintf(stderr, "edit: %zu history entries\n", entries);
        return 1;
    }
    std::printf("edit_write_ms %.6f\n", median(runs));
    return 0;
}

// Dump > Compare with... of the open file with `other`, the file dialog
// answering it: the Compare window, or nullptr, and why on the standard error.
CompareWindow* compareWith(Session& s, const QString& other)
{
    s.platform.fileAnswers.push_back(other);
    s.mainWindow().compareAction()->trigger();
    CompareWindow* window = s.mainWindow().compareWindow();
    if (!window || window->objectName() != QLatin1String("compareWindow") || !window->isVisible()) {
        std::fputs("compare: Dump > Compare with... showed no compareWindow\n", stderr);
        return nullptr;
    }
    return window;
}

// Whether the comparison in the window has ended with what the 1% pair
// holds: every run found, 1% of the bytes. Why not, on the standard error.
bool comparedPercent(const CompareWindow& window)
{
    if (window.state() != CompareWindow::State::Done) {
        std::fprintf(stderr, "compare: the comparison did not end: %s\n", qPrintable(window.stateText()));
        return false;
    }
    const DifferenceList& list = window.model().list();
    if (list.ranges() != CompareRuns || list.bytes() != CompareDifferingBytes) {
        std::fprintf(stderr, "compare: not %d ranges of %lld bytes in all: %s\n", CompareRuns,
                     static_cast<long long>(CompareDifferingBytes), qPrintable(window.summaryText()));
        return false;
    }
    return true;
}

// Dump > Compare with... of `path` with `other`, from the command to the
// comparison's end, `rounds` times after `warmup` not measured (the first
// also shows the window): each prints its seconds and the longest the main
// window's event loop waited meanwhile, as it was and less the time its
// thread waited for a processor; then the resident memory before the first
// comparison and at its peak.
int childCompareWindow(int warmup, int rounds, const QString& path, const QString& other)
{
    Session s;
    s.open(path);
    QCoreApplication::processEvents();
    const long idle = statusKiB("VmRSS:");
    for (int round = -warmup; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        CompareWindow* window = compareWith(s, other);
        if (!window) return 1;
        const LoopWaits waits = runEventsWhile(
            [window] { return window->state() == CompareWindow::State::Running; }, clock, CompareTimeoutNs);
        if (!comparedPercent(*window)) return 1;
        if (round < 0) continue;
        std::printf("compare_window_s %.6f\ncompare_gap_ms %.3f\ncompare_gap_processor_wait_ms %.3f\n"
                    "compare_stall_ms %.3f\n",
                    double(waits.endedAt) / 1e9, double(waits.longestGap) / 1e6,
                    double(waits.longestGapProcessorWait) / 1e6, double(waits.longestStall) / 1e6);
    }
    const long peak = statusKiB("VmHWM:");
    std::printf("compare_rss_idle_kib %ld\ncompare_rss_peak_kib %ld\n", idle, peak);
    return 0;
}

// Esc pressed in the Compare window at a random share (10 to 75%) of the
// bytes compared, posted to its focus widget as a real key arrives: the
// time from the key event being posted to the work's thread having ended. A
// comparison that had ended when the key came fails the measure.
int childCompareEsc(const QString& path, const QString& other)
{
    Session s;
    s.open(path);
    const double size = double(QFileInfo(path).size());
    std::mt19937 rng(80);
    for (int rep = 0; rep < EscPresses; ++rep) {
        const double share = std::uniform_real_distribution<double>(0.1, 0.75)(rng);
        const auto latency = escLatencyMs(
            [&s, &other] {
                CompareWindow* window = compareWith(s, other);
                if (!window) return BackgroundWork{};
                return BackgroundWork{window,
                                      [window] { return window->state() == CompareWindow::State::Running; },
                                      [window] { return window->state() == CompareWindow::State::Stopped; },
                                      [window] { return window->job().busy(); },
                                      [window] { return window->job().bytesDone(); },
                                      [window] { return window->stateText(); }};
            },
            share, size, CompareTimeoutNs, "compare esc", "comparison");
        if (!latency) return 1;
        std::printf("compare_esc_latency_ms %.3f\n", *latency);
    }
    return 0;
}

// Dump > Next difference (F6) with the pointer at 0, the comparison with
// `other` over (its only difference is the last byte): the time from the
// command to the log view showing the dump of that byte. A first F6 is not
// measured: the first dump with the other file's lines sets up what it
// needs once.
int childNextDifference(const QString& path, const QString& other)
{
    Session s;
    s.open(path);
    CompareWindow* window = compareWith(s, other);
    if (!window) return 1;
    QElapsedTimer wait;
    wait.start();
    while (window->state() == CompareWindow::State::Running && wait.nsecsElapsed() < CompareTimeoutNs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    if (window->state() != CompareWindow::State::Done) {
        std::fprintf(stderr, "next difference: the comparison did not end: %s\n", qPrintable(window->stateText()));
        return 1;
    }
    QAction* next = s.mainWindow().nextDifferenceAction();
    if (next->shortcut() != QKeySequence(Qt::Key_F6)) {
        std::fprintf(stderr, "next difference: its key is %s, not F6\n", qPrintable(next->shortcut().toString()));
        return 1;
    }
    // The dump's line of the last byte, as the log shows it.
    const QRegularExpression last(QStringLiteral("^%1:").arg(CompareSize - 1, 8, 16, QLatin1Char('0')).toUpper(),
                                  QRegularExpression::MultilineOption);
    for (int rep = 0; rep < 2; ++rep) {
        s.mainWindow().rewindAction()->trigger();
        s.mainWindow().clearScreenAction()->trigger();
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        next->trigger();
        while (!last.match(s.mainWindow().logView()->toPlainText()).hasMatch() && clock.nsecsElapsed() < CompareTimeoutNs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        const qint64 shownAt = clock.nsecsElapsed();
        if (s.mainWindow().file().pointer() < CompareSize - 1 || shownAt >= CompareTimeoutNs) {
            std::fprintf(stderr, "next difference: the log does not show the line of %s:\n%s\n", qPrintable(last.pattern()),
                         qPrintable(s.mainWindow().log().text().right(2000)));
            return 1;
        }
        if (rep > 0) std::printf("next_difference_s %.6f\n", double(shownAt) / 1e9);
    }
    return 0;
}

// Reads the file once in small pieces, so that every measure finds it in the
// page cache while no process's memory grows by it.
void cacheFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    std::vector<char> piece(1 << 20);
    while (f.read(piece.data(), qint64(piece.size())) > 0) {
    }
}

// Why the measures that failed did: any makes the bench fail.
QStringList failures;

// What a child printed: each name with its values in the order printed.
using Printed = QMap<QString, std::vector<double>>;

// Runs a child and appends the values it printed under each name to the
// vector given for it: false, and a failure, when it failed or printed none
// of a name.
bool runChild(const QStringList& args, const std::vector<std::pair<QString, std::vector<double>*>>& into)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
    child.waitForFinished(-1);
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "child %s failed:\n%s\n", qPrintable(args.join(' ')),
                     child.readAllStandardError().constData());
        failures << QStringLiteral("child ") + args.join(' ');
        return false;
    }
    Printed printed;
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(' ');
        if (parts.size() == 2) printed[parts[0]].push_back(parts[1].toDouble());
    }
    for (const auto& [name, values] : into) {
        if (!printed.contains(name)) {
            failures << name + QStringLiteral(" was not measured by child ") + args.join(' ');
            return false;
        }
        values->insert(values->end(), printed[name].begin(), printed[name].end());
    }
    return true;
}

// One whole run of a program, from its start to its end, its standard output
// written to the file `output`, made anew each time (so that no truncation of
// the last run's output is timed), or to the null device: appends the seconds
// it took to `into`, or returns false, and a failure, when it did not exit
// with 0. With `cLocale`, it runs in the C locale.
bool processSeconds(const QStringList& command, const QString& output, std::vector<double>& into, bool cLocale = false)
{
    const bool toNull = output == QProcess::nullDevice();
    if (!toNull) QFile::remove(output);
    QProcess process;
    process.setStandardOutputFile(output);
    if (cLocale) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        process.setProcessEnvironment(env);
    }
    QElapsedTimer clock;
    clock.start();
    process.start(command.first(), command.mid(1));
    process.waitForFinished(-1);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
        into.push_back(seconds);
        return true;
    }
    std::fprintf(stderr, "%s failed, exit code %d:\n%s\n", qPrintable(command.join(' ')), process.exitCode(),
                 process.readAllStandardError().constData());
    failures << command.join(' ');
    return false;
}

QStringList xxdCommand(const QString& path)
{
    return {QStringLiteral("xxd"), QStringLiteral("-g1"), QStringLiteral("-u"), path};
}

// GNU grep counting the lines that hold the text, in the C locale, its count
// written to `output`: false when the text is not there once.
bool grepSeconds(const QString& path, const QByteArray& text, const QString& output, std::vector<double>& into)
{
    if (!processSeconds({QStringLiteral("grep"), QStringLiteral("-c"), QStringLiteral("-F"), QStringLiteral("-a"),
                         QString::fromLatin1(text), path},
                        output, into, true))
        return false;
    QFile f(output);
    f.open(QIODevice::ReadOnly);
    if (f.readAll().trimmed() != "1") {
        std::fprintf(stderr, "grep: the text is not there once in %s\n", qPrintable(path));
        failures << QStringLiteral("grep on ") + path;
        return false;
    }
    return true;
}

// One whole run of a command through tolvex_bench_run, its standard output
// written to the file `output`, made anew each time: appends the seconds from
// its start to its end to `seconds` and, when `peakKiB` is given, its peak
// resident memory in KiB; or returns false, and a failure, when it did not
// exit with 0.
// How launchedRun runs a command, beyond the plain run that must exit with 0.
struct Launch {
    int exitCode = 0;          // the exit code the command must end with
    QStringList through;       // when not empty, the reader of the command's output, through a pipe
    QProcessEnvironment env{}; // when not empty, the command's whole environment
};

bool launchedRun(const QStringList& command, const QString& output, std::vector<double>& seconds,
                 std::vector<double>* peakKiB = nullptr, const Launch& how = {})
{
    QProcess launcher;
    if (!how.env.isEmpty()) launcher.setProcessEnvironment(how.env);
    QStringList args;
    if (!how.through.isEmpty()) args << QStringLiteral("--through") << how.through << QStringLiteral("--");
    launcher.start(QStringLiteral(TOLVEX_BENCH_RUN), args + QStringList{output} + command);
    launcher.waitForFinished(-1);
    Printed printed;
    for (const QString& line : QString::fromLocal8Bit(launcher.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(' ');
        if (parts.size() == 2) printed[parts[0]].push_back(parts[1].toDouble());
    }
    if (launcher.exitStatus() != QProcess::NormalExit || launcher.exitCode() != how.exitCode ||
        printed.value(QStringLiteral("run_s")).size() != 1 || printed.value(QStringLiteral("run_peak_kib")).size() != 1 ||
        printed.value(QStringLiteral("run_exit")) != std::vector<double>{double(how.exitCode)}) {
        std::fprintf(stderr, "%s%s failed, exit code %d (%d wanted):\n%s\n", qPrintable(command.join(' ')),
                     how.through.isEmpty() ? "" : qPrintable(QStringLiteral(" | ") + how.through.join(' ')),
                     launcher.exitCode(), how.exitCode, launcher.readAllStandardError().constData());
        failures << command.join(' ');
        return false;
    }
    seconds.push_back(printed[QStringLiteral("run_s")].front());
    if (peakKiB) peakKiB->push_back(printed[QStringLiteral("run_peak_kib")].front());
    return true;
}

// The lower-case hexadecimal that starts the output (a line as sha256sum
// writes it), appended to `into`; false, and a failure, when it does not
// start with `digits` hexadecimal digits.
bool checksumPrinted(const QString& output, int digits, const QString& who, QStringList& into)
{
    QFile f(output);
    f.open(QIODevice::ReadOnly);
    const QByteArray hex = f.readAll().simplified().split(' ').value(0);
    if (hex.size() != digits || !QRegularExpression(QStringLiteral("^[0-9a-f]+$")).match(QLatin1String(hex)).hasMatch()) {
        std::fprintf(stderr, "%s printed no checksum of %d digits: \"%s\"\n", qPrintable(who), digits, hex.constData());
        failures << who + QStringLiteral(" printed no checksum");
        return false;
    }
    into << QString::fromLatin1(hex);
    return true;
}

// Whether every run of both sides gave the same checksum; when not, says so
// loudly and fails the measure: a quick wrong answer is no figure.
bool sameChecksums(const char* what, const QStringList& ours, const QStringList& theirs)
{
    QStringList all = ours + theirs;
    all.removeDuplicates();
    if (all.size() == 1) return true;
    QStringList ourValues = ours, theirValues = theirs;
    ourValues.removeDuplicates();
    theirValues.removeDuplicates();
    std::fprintf(stderr, "CHECKSUM MISMATCH in %s: tolvex printed %s, the reference %s\n", what,
                 qPrintable(ourValues.join(QStringLiteral(" and "))), qPrintable(theirValues.join(QStringLiteral(" and "))));
    failures << QStringLiteral("checksum mismatch in ") + QLatin1String(what);
    return false;
}

// Whether the processor has the SHA instructions: sha_ni among the flags of
// /proc/cpuinfo. libcrypto's SHA-1 and SHA-256 run several times faster with them.
bool hasShaInstructions()
{
    static const bool has = [] {
        QFile f(QStringLiteral("/proc/cpuinfo"));
        if (!f.open(QIODevice::ReadOnly)) return false;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("flags")) return line.mid(line.indexOf(':') + 1).simplified().split(' ').contains("sha_ni");
        return false;
    }();
    return has;
}

// The Python interpreter beside `tolvex --checksum crc32`: the system's own
// when there is one, as a python3 found first in PATH may be a wrapper
// (pyenv's shims take a tenth of a second before the interpreter starts).
QString python3()
{
    const QFileInfo system(QStringLiteral("/usr/bin/python3"));
    return system.isExecutable() ? system.filePath() : QStringLiteral("python3");
}

// The CRC-32 of a file as a Python user computes it: zlib.crc32 over blocks
// of 1 MiB, printed as `tolvex --checksum crc32` prints it.
const QString PythonCrc32 = QStringLiteral("import sys, zlib\n"
                                           "crc = 0\n"
                                           "with open(sys.argv[1], 'rb') as f:\n"
                                           "    while block := f.read(1 << 20):\n"
                                           "        crc = zlib.crc32(block, crc)\n"
                                           "print(f'{crc:08x}  {sys.argv[1]}')\n");

// `pairs` pairs of runs of two sides, the first side first in even pairs and
// second in odd ones, so that a drift in the machine's speed weighs on both
// alike: false as soon as a run fails.
bool inPairs(int pairs, const std::function<bool()>& first, const std::function<bool()>& second)
{
    for (int k = 0; k < pairs; ++k)
        if (!(k % 2 == 0 ? first() && second() : second() && first())) return false;
    return true;
}

// Each pair's a over its b.
std::vector<double> ratios(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> r;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) r.push_back(b[i] > 0 ? a[i] / b[i] : 0.0);
    return r;
}

// Each run's peak over its idle, in MiB, from figures in KiB.
std::vector<double> growthMiB(const std::vector<double>& idleKiB, const std::vector<double>& peakKiB)
{
    std::vector<double> r;
    for (std::size_t i = 0; i < std::min(idleKiB.size(), peakKiB.size()); ++i)
        r.push_back((peakKiB[i] - idleKiB[i]) / 1024);
    return r;
}

// What a patch that tolvex --compare wrote says: the bytes its lines hold
// and, from its summary note ("# N ranges differ, M bytes of the ..."), the
// ranges and bytes it counted (0 and 0 for "# No byte differs ...").
struct PatchCount {
    qint64 lineBytes = 0;
    qint64 lines = 0;
    qint64 summaryRanges = -1;
    qint64 summaryBytes = -1;
};
std::optional<PatchCount> countPatch(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray all = f.readAll();
    PatchCount count;
    static const QRegularExpression summary(QStringLiteral("^# (\\d+) ranges? differs?, (\\d+) bytes? of the"));
    for (qsizetype at = 0; at < all.size();) {
        qsizetype end = all.indexOf('\n', at);
        if (end < 0) end = all.size();
        const QByteArrayView line(all.constData() + at, end - at);
        at = end + 1;
        if (line.startsWith("#")) {
            if (line.startsWith("# No byte differs")) count.summaryRanges = count.summaryBytes = 0;
            const auto match = summary.match(QString::fromLatin1(line));
            if (match.hasMatch()) {
                count.summaryRanges = match.captured(1).toLongLong();
                count.summaryBytes = match.captured(2).toLongLong();
            }
            continue;
        }
        if (line.isEmpty()) continue;
        // "ADDR  B1 B2 ... Bn  ->  ...": n pairs of 3 characters less one.
        const qsizetype bytesAt = line.indexOf("  ") + 2;
        const qsizetype arrow = line.indexOf("  ->  ");
        if (bytesAt < 2 || arrow < bytesAt) return std::nullopt;
        count.lineBytes += (arrow - bytesAt + 1) / 3;
        ++count.lines;
    }
    return count;
}

// The number that wc -c (or wc -l) wrote into `path`, or -1.
qint64 wcCount(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    bool ok = false;
    const qint64 n = f.readAll().trimmed().toLongLong(&ok);
    return ok ? n : -1;
}

// Whether a patch that tolvex --compare wrote into `path` holds `bytes`
// differing bytes in `ranges` ranges, both by its lines and by its summary
// note: when not, says so loudly and fails the measure. Its count, when given.
bool patchHolds(const QString& path, const char* what, qint64 ranges, qint64 bytes, PatchCount* into = nullptr)
{
    const std::optional<PatchCount> count = countPatch(path);
    if (count && count->lineBytes == bytes && count->summaryBytes == bytes && count->summaryRanges == ranges) {
        if (into) *into = *count;
        return true;
    }
    std::fprintf(stderr, "COUNT MISMATCH in %s: %lld ranges of %lld differing bytes wanted, tolvex --compare wrote ",
                 what, static_cast<long long>(ranges), static_cast<long long>(bytes));
    if (count)
        std::fprintf(stderr, "lines of %lld bytes, its summary %lld ranges of %lld bytes\n",
                     static_cast<long long>(count->lineBytes), static_cast<long long>(count->summaryRanges),
                     static_cast<long long>(count->summaryBytes));
    else std::fputs("no patch\n", stderr);
    failures << QStringLiteral("count mismatch in ") + QLatin1String(what);
    return false;
}

// Whether the file at `path` holds what `expected` does.
bool sameBytes(const QString& path, const QByteArray& expected)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.readAll() == expected;
}

// Writes `bytes` over the file at `path`, in place, and syncs them: a
// restored file leaves nothing for the next run to write back.
bool restoreFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || f.write(bytes) != bytes.size() || !f.resize(bytes.size())) return false;
    f.flush();
    return ::fdatasync(f.handle()) == 0;
}

enum class Goal { AtLeast, AtMost };

// What a figure's values are: the ratios of pairs of runs, the figures of
// runs (the figure is the median of either), or the latencies of Esc
// presses, of which the figure is the worst.
enum class Kind { Pairs, Runs, WorstOf };

struct Figure {
    const char* name;
    Kind kind;
    Goal goal;
    double target;
    int decimals;
    // When not 0, the target on a processor with the SHA instructions
    // (hasShaInstructions), `target` being the one on any other.
    double targetWithSha = 0;
};

// Every figure, in the order they are printed, with its target (as in the
// table in docs/benchmarks.md).
constexpr Figure Figures[] = {
    {"engine_vs_xxd", Kind::Pairs, Goal::AtLeast, 5, 2},
    {"engine_wide_vs_xxd", Kind::Pairs, Goal::AtLeast, 5, 2},
    {"to_eof_vs_xxd", Kind::Pairs, Goal::AtMost, 0.3, 2},
    {"esc_latency_ms", Kind::WorstOf, Goal::AtMost, 50, 1},
    {"rss_growth_mib", Kind::Runs, Goal::AtMost, 10, 1},
    {"open_big_vs_small", Kind::Pairs, Goal::AtMost, 1, 2},
    {"open_huge_vs_small", Kind::Pairs, Goal::AtMost, 1, 2},
    {"find_vs_grep", Kind::Pairs, Goal::AtMost, 1, 2},
    {"find_esc_latency_ms", Kind::WorstOf, Goal::AtMost, 50, 1},
    {"find_rss_growth_mib", Kind::Runs, Goal::AtMost, 16, 1},
    {"find_sparse_vs_dense", Kind::Pairs, Goal::AtMost, 2, 2},
    {"find_sparse_rss_growth_mib", Kind::Runs, Goal::AtMost, 16, 1},
    {"write_history_vs_none", Kind::Pairs, Goal::AtMost, 2, 2},
    {"cli_dump_vs_xxd", Kind::Pairs, Goal::AtMost, 0.3, 2},
    {"cli_squeeze_sparse_vs_dense", Kind::Pairs, Goal::AtMost, 2, 2},
    {"cli_find_vs_grep", Kind::Pairs, Goal::AtMost, 1, 2},
    {"map_exact_vs_grep", Kind::Pairs, Goal::AtMost, 1.5, 2},
    {"map_sparse_vs_dense", Kind::Pairs, Goal::AtMost, 2, 2},
    {"map_rss_growth_mib", Kind::Runs, Goal::AtMost, 16, 1},
    {"map_stall_ms", Kind::Runs, Goal::AtMost, 50, 1},
    {"map_esc_latency_ms", Kind::WorstOf, Goal::AtMost, 50, 1},
    {"checksum_sha256_vs_sha256sum", Kind::Pairs, Goal::AtMost, 1.0, 2, 0.5},
    {"checksum_all_vs_slowest", Kind::Pairs, Goal::AtMost, 1.3, 2},
    {"checksum_crc32_vs_python", Kind::Pairs, Goal::AtMost, 1.0, 2},
    {"checksum_rss_mib", Kind::Runs, Goal::AtMost, 16, 1},
    {"checksum_stall_ms", Kind::Runs, Goal::AtMost, 50, 1},
    {"checksum_esc_latency_ms", Kind::WorstOf, Goal::AtMost, 50, 1},
    {"compare_vs_cmp", Kind::Pairs, Goal::AtMost, 0.4, 2},
    {"compare_quiet_vs_cmp_s", Kind::Pairs, Goal::AtMost, 0.5, 2},
    {"compare_diffs_vs_cmp_l", Kind::Pairs, Goal::AtMost, 0.25, 2},
    {"compare_rss_mib", Kind::Runs, Goal::AtMost, 16, 1},
    {"compare_sparse_vs_dense", Kind::Pairs, Goal::AtMost, 2, 2},
    {"apply_history_vs_none", Kind::Pairs, Goal::AtMost, 2, 2},
    {"next_difference_vs_cmp_s", Kind::Pairs, Goal::AtMost, 0.5, 2},
    {"compare_window_rss_mib", Kind::Runs, Goal::AtMost, 16, 1},
    {"compare_stall_ms", Kind::Runs, Goal::AtMost, 50, 1},
    {"compare_esc_latency_ms", Kind::WorstOf, Goal::AtMost, 50, 1},
};

// The target of a figure on this machine.
double targetOf(const Figure& f)
{
    return f.targetWithSha > 0 && hasShaInstructions() ? f.targetWithSha : f.target;
}

const Figure* figureNamed(const QString& name)
{
    for (const Figure& f : Figures)
        if (name == QLatin1String(f.name)) return &f;
    return nullptr;
}

// The values each figure was measured as; a figure whose measure failed has none.
QMap<QString, std::vector<double>> measured;

// The line of a figure: its value, the range of its values and how many
// there were, and whether they fall on both sides of its target; or FAILED.
void printFigure(const Figure& f)
{
    const std::vector<double> values = measured.value(QLatin1String(f.name));
    if (values.empty()) {
        std::printf("%s: FAILED\n", f.name);
        failures << QLatin1String(f.name) + QStringLiteral(" was not measured");
        return;
    }
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    const double value = f.kind == Kind::WorstOf ? *hi : median(values);
    const int n = int(values.size());
    const QString count = f.kind == Kind::Pairs  ? QStringLiteral("%1 pairs").arg(n)
                          : f.kind == Kind::Runs ? QStringLiteral("%1 runs").arg(n)
                                                 : QStringLiteral("worst of %1").arg(n);
    std::printf("%s: %.*f (%.*f-%.*f, %s)", f.name, f.decimals, value, f.decimals, *lo, f.decimals, *hi,
                qPrintable(count));
    const double target = targetOf(f);
    const auto meets = [&](double v) { return f.goal == Goal::AtLeast ? v >= target : v <= target; };
    if (std::any_of(values.begin(), values.end(), meets) && !std::all_of(values.begin(), values.end(), meets))
        std::printf("  spread crosses the target (%s %g)", f.goal == Goal::AtLeast ? "at least" : "at most", target);
    std::printf("\n");
}

// The files the measures read, each made in the temporary folder when a
// measure first needs it and removed once no measure still to run does.
class BenchFiles {
public:
    explicit BenchFiles(const QTemporaryDir& dir) : dir_(dir) {}

    QString path(const QString& name) const { return dir_.filePath(name + QStringLiteral(".bin")); }

    void make(const QString& name)
    {
        const QString p = path(name);
        if (name == QLatin1String("small")) writeRandomFile(p, 1024);
        else if (name == QLatin1String("edit-history") || name == QLatin1String("edit-none"))
            writeRandomFile(p, EditFileSize);
        else if (name == QLatin1String("dump64")) {
            // The Find text at its end changes nothing for the dumps.
            writeRandomFile(p, BigDumpSize);
            QFile f(p);
            f.open(QIODevice::ReadWrite);
            plantNeedle(f, BigDumpSize);
        } else if (name == QLatin1String("sparse1900m")) makeHoles(p, 1900 * MiB); // no whole-file pass may touch it
        else if (name == QLatin1String("huge1t")) makeHoles(p, HugeOpenSize); // more than any 32-bit size
        else if (name == QLatin1String("squeeze64g"))
            writeScatteredFile(p, SparseFindSize, SqueezePieces, SqueezePieceSize);
        else if (name == QLatin1String("sparse64g")) writeSparseFindFile(p, SparseFindSize);
        else if (name == QLatin1String("find1g")) {
            writeRandomFile(p, BigFindSize);
            QFile f(p);
            f.open(QIODevice::ReadWrite);
            plantNeedle(f, BigFindSize);
        } else if (name == QLatin1String("worst1g")) writeWorstFindFile(p, WorstFindSize);
        else if (name == QLatin1String("mixed1g")) writeMixedFile(p, MapMixedSize);
        else if (name == QLatin1String("map1t")) writeScatteredFile(p, MapSparseSize, MapSparsePieces, MapChunk);
        else if (name == QLatin1String("map64m")) writeRandomFile(p, MapDenseSize);
        else if (name == QLatin1String("cmp1g")) writeRandomFile(p, CompareSize);
        else if (name == QLatin1String("cmp1g-equal")) writeCompareCopy(p, CompareCopy::Equal);
        else if (name == QLatin1String("cmp1g-percent")) writeCompareCopy(p, CompareCopy::Percent);
        else if (name == QLatin1String("cmp1g-last")) writeCompareCopy(p, CompareCopy::LastByte);
        else if (name == QLatin1String("cmp1t")) writeCompareSparse(p, true, false);
        else if (name == QLatin1String("cmp1t-diff")) writeCompareSparse(p, true, true);
        else if (name == QLatin1String("cmp64m")) writeCompareSparse(p, false, false);
        else if (name == QLatin1String("cmp64m-diff")) writeCompareSparse(p, false, true);
        else if (name == QLatin1String("apply-old")) writeRandomFile(p, ApplyFileSize);
        else if (name == QLatin1String("apply-new")) writeApplyNew(p);
        else qFatal("no bench file %s", qPrintable(name));
        // The sparse files' data is cached as written: reading their holes would take long.
        if (QFileInfo(p).size() <= 1 * GiB) cacheFile(p);
    }

private:
    static void makeHoles(const QString& p, qint64 size)
    {
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.resize(size);
    }

    const QTemporaryDir& dir_;
};

// One measure: the figures it gives, the files it reads, and its runs, false
// when one failed.
struct Measure {
    QStringList figures;
    QStringList files;
    std::function<bool()> run;
};

std::vector<Measure> measures(const BenchFiles& files, const QTemporaryDir& dir)
{
    const QString tolvex = QStringLiteral(TOLVEX_BINARY);
    const QString output = dir.filePath(QStringLiteral("output.txt"));
    const QString null = QProcess::nullDevice();
    std::vector<Measure> all;

    // First, while no big file written just before keeps the disk busy
    // syncing: every history entry is synced before its write. Both sides
    // cost mostly a sync each, which the disk's other work slows, so the
    // pairs start after a sync of everything.
    all.push_back({{QStringLiteral("write_history_vs_none")},
                   {QStringLiteral("edit-history"), QStringLiteral("edit-none")},
                   [=] {
                       ::sync();
                       std::vector<double> with, without;
                       const auto edits = [&](const char* name, const char* how, std::vector<double>& into) {
                           return runChild({QStringLiteral("edit-writes"), files.path(QLatin1String(name)),
                                            QLatin1String(how)},
                                           {{QStringLiteral("edit_write_ms"), &into}});
                       };
                       if (!inPairs(QuickPairs, [&] { return edits("edit-history", "history", with); },
                                    [&] { return edits("edit-none", "none", without); }))
                           return false;
                       std::printf("Edit write through the dialog, median of %d writes a run: with history %.3f ms, "
                                   "without %.3f ms (medians of %d runs)\n",
                                   EditWrites, median(with), median(without), QuickPairs);
                       measured[QStringLiteral("write_history_vs_none")] = ratios(with, without);
                       return true;
                   }});

    // The line builder against xxd, both on the 64 MiB file: the builder's
    // figure is the slower of its 8-bit and 16-bit lines.
    for (const bool wide : {false, true}) {
        const QString figure = wide ? QStringLiteral("engine_wide_vs_xxd") : QStringLiteral("engine_vs_xxd");
        all.push_back({{figure}, {QStringLiteral("dump64")}, [=] {
                           const QString path = files.path(QStringLiteral("dump64"));
                           QStringList args = {QStringLiteral("engine"), path};
                           if (wide) args << QString::number(WideBase) << QString::number(WideDigits);
                           std::vector<double> xxd, e8, e16;
                           if (!inPairs(SlowPairs, [&] { return processSeconds(xxdCommand(path), null, xxd); },
                                        [&] {
                                            return runChild(args, {{QStringLiteral("engine8_s"), &e8},
                                                                   {QStringLiteral("engine16_s"), &e16}});
                                        }))
                               return false;
                           std::vector<double> worst;
                           for (std::size_t i = 0; i < e8.size(); ++i) worst.push_back(std::max(e8[i], e16[i]));
                           if (wide)
                               std::printf("line builder, %d-digit addresses, 8-bit: %.3f s, 16-bit: %.3f s; xxd -g1 -u "
                                           "on 64 MiB: %.3f s (medians of %d runs)\n",
                                           WideDigits, median(e8), median(e16), median(xxd), SlowPairs);
                           else
                               std::printf("line builder, 8-bit: %.3f s, 16-bit: %.3f s; xxd -g1 -u on 64 MiB: %.3f s "
                                           "(medians of %d runs)\n",
                                           median(e8), median(e16), median(xxd), SlowPairs);
                           measured[figure] = ratios(xxd, worst);
                           return true;
                       }});
    }

    all.push_back({{QStringLiteral("to_eof_vs_xxd"), QStringLiteral("rss_growth_mib")}, {QStringLiteral("dump64")}, [=] {
                       const QString path = files.path(QStringLiteral("dump64"));
                       std::vector<double> toEof, idle, peak, lines, xxd;
                       if (!inPairs(SlowPairs,
                                    [&] {
                                        return runChild({QStringLiteral("to-eof"), path},
                                                        {{QStringLiteral("to_eof_s"), &toEof},
                                                         {QStringLiteral("rss_idle_kib"), &idle},
                                                         {QStringLiteral("rss_peak_kib"), &peak},
                                                         {QStringLiteral("log_lines"), &lines}});
                                    },
                                    [&] { return processSeconds(xxdCommand(path), null, xxd); }))
                           return false;
                       std::printf("To EOF through the main window: %.3f s, %g log lines; xxd -g1 -u: %.3f s; resident "
                                   "memory: idle %.1f MiB, peak %.1f MiB (medians of %d runs)\n",
                                   median(toEof), median(lines), median(xxd), median(idle) / 1024,
                                   median(peak) / 1024, SlowPairs);
                       measured[QStringLiteral("to_eof_vs_xxd")] = ratios(toEof, xxd);
                       measured[QStringLiteral("rss_growth_mib")] = growthMiB(idle, peak);
                       return true;
                   }});

    // Esc comes up to 0.35 s into the dump: the sparse file lasts far longer
    // than the 64 MiB one, whatever the machine.
    all.push_back({{QStringLiteral("esc_latency_ms")}, {QStringLiteral("sparse1900m")}, [=] {
                       std::vector<double> presses;
                       if (!runChild({QStringLiteral("esc"), files.path(QStringLiteral("sparse1900m"))},
                                     {{QStringLiteral("esc_latency_ms"), &presses}}))
                           return false;
                       measured[QStringLiteral("esc_latency_ms")] = presses;
                       return true;
                   }});

    for (const bool huge : {false, true}) {
        const QString figure = huge ? QStringLiteral("open_huge_vs_small") : QStringLiteral("open_big_vs_small");
        const QString big = huge ? QStringLiteral("huge1t") : QStringLiteral("sparse1900m");
        all.push_back({{figure}, {big, QStringLiteral("small")}, [=] {
                           std::vector<double> bigRuns, smallRuns;
                           if (!runChild({QStringLiteral("open"), files.path(big), files.path(QStringLiteral("small")),
                                          QString::number(OpenPairs)},
                                         {{QStringLiteral("open_big_s"), &bigRuns},
                                          {QStringLiteral("open_small_s"), &smallRuns}}))
                               return false;
                           std::printf("Open + F12: %s sparse %.3f ms, 1 KiB %.3f ms (medians of %d runs)\n",
                                       huge ? "1 TiB" : "1.9 GiB", median(bigRuns) * 1e3, median(smallRuns) * 1e3,
                                       OpenPairs);
                           measured[figure] = ratios(bigRuns, smallRuns);
                           return true;
                       }});
    }

    all.push_back({{QStringLiteral("find_vs_grep"), QStringLiteral("find_rss_growth_mib")}, {QStringLiteral("find1g")}, [=] {
                       const QString path = files.path(QStringLiteral("find1g"));
                       std::vector<double> find, idle, peak, grep;
                       if (!inPairs(SlowPairs,
                                    [&] {
                                        return runChild({QStringLiteral("find"), path, QStringLiteral("1")},
                                                        {{QStringLiteral("find_s"), &find},
                                                         {QStringLiteral("find_rss_idle_kib"), &idle},
                                                         {QStringLiteral("find_rss_peak_kib"), &peak}});
                                    },
                                    [&] { return grepSeconds(path, FindNeedle, output, grep); }))
                           return false;
                       std::printf("Find through the main window on 1 GiB: %.3f s; grep -c -F -a: %.3f s; resident memory "
                                   "during Find: idle %.1f MiB, peak %.1f MiB (medians of %d runs)\n",
                                   median(find), median(grep), median(idle) / 1024, median(peak) / 1024, SlowPairs);
                       measured[QStringLiteral("find_vs_grep")] = ratios(find, grep);
                       measured[QStringLiteral("find_rss_growth_mib")] = growthMiB(idle, peak);
                       return true;
                   }});

    all.push_back({{QStringLiteral("find_esc_latency_ms")}, {QStringLiteral("worst1g")}, [=] {
                       std::vector<double> presses;
                       if (!runChild({QStringLiteral("find-esc"), files.path(QStringLiteral("worst1g"))},
                                     {{QStringLiteral("find_esc_latency_ms"), &presses}}))
                           return false;
                       measured[QStringLiteral("find_esc_latency_ms")] = presses;
                       return true;
                   }});

    all.push_back({{QStringLiteral("find_sparse_vs_dense"), QStringLiteral("find_sparse_rss_growth_mib")},
                   {QStringLiteral("sparse64g"), QStringLiteral("dump64")},
                   [=] {
                       std::vector<double> sparse, idle, peak, dense, denseIdle, densePeak;
                       if (!inPairs(QuickPairs,
                                    [&] {
                                        return runChild({QStringLiteral("find"), files.path(QStringLiteral("sparse64g")),
                                                         QStringLiteral("1")},
                                                        {{QStringLiteral("find_s"), &sparse},
                                                         {QStringLiteral("find_rss_idle_kib"), &idle},
                                                         {QStringLiteral("find_rss_peak_kib"), &peak}});
                                    },
                                    [&] {
                                        return runChild({QStringLiteral("find"), files.path(QStringLiteral("dump64")),
                                                         QStringLiteral("1")},
                                                        {{QStringLiteral("find_s"), &dense},
                                                         {QStringLiteral("find_rss_idle_kib"), &denseIdle},
                                                         {QStringLiteral("find_rss_peak_kib"), &densePeak}});
                                    }))
                           return false;
                       std::printf("Find through the main window: on 64 GiB sparse %.3f s, on 64 MiB %.3f s; resident "
                                   "memory during sparse Find: idle %.1f MiB, peak %.1f MiB (medians of %d runs)\n",
                                   median(sparse), median(dense), median(idle) / 1024, median(peak) / 1024, QuickPairs);
                       measured[QStringLiteral("find_sparse_vs_dense")] = ratios(sparse, dense);
                       measured[QStringLiteral("find_sparse_rss_growth_mib")] = growthMiB(idle, peak);
                       return true;
                   }});

    // The commands without a window: the program itself, run as a user runs
    // it, its output to a file.
    all.push_back({{QStringLiteral("cli_dump_vs_xxd")}, {QStringLiteral("dump64")}, [=] {
                       const QString path = files.path(QStringLiteral("dump64"));
                       std::vector<double> dump, xxd;
                       if (!inPairs(SlowPairs, [&] { return processSeconds({tolvex, QStringLiteral("--dump"), path}, output, dump); },
                                    [&] { return processSeconds(xxdCommand(path), output, xxd); }))
                           return false;
                       std::printf("tolvex --dump on 64 MiB: %.3f s, xxd -g1 -u: %.3f s (medians of %d runs)\n",
                                   median(dump), median(xxd), SlowPairs);
                       measured[QStringLiteral("cli_dump_vs_xxd")] = ratios(dump, xxd);
                       return true;
                   }});

    all.push_back({{QStringLiteral("cli_squeeze_sparse_vs_dense")}, {QStringLiteral("squeeze64g"), QStringLiteral("dump64")}, [=] {
                       const QStringList squeeze = {tolvex, QStringLiteral("--dump"), QStringLiteral("--squeeze")};
                       std::vector<double> sparse, dense;
                       if (!inPairs(QuickPairs,
                                    [&] {
                                        return processSeconds(squeeze + QStringList{files.path(QStringLiteral("squeeze64g"))},
                                                              output, sparse);
                                    },
                                    [&] {
                                        return processSeconds(squeeze + QStringList{files.path(QStringLiteral("dump64"))},
                                                              output, dense);
                                    }))
                           return false;
                       std::printf("tolvex --dump --squeeze: 64 GiB sparse %.3f s, 64 MiB %.3f s (medians of %d runs)\n",
                                   median(sparse), median(dense), QuickPairs);
                       measured[QStringLiteral("cli_squeeze_sparse_vs_dense")] = ratios(sparse, dense);
                       return true;
                   }});

    all.push_back({{QStringLiteral("cli_find_vs_grep")}, {QStringLiteral("find1g")}, [=] {
                       const QString path = files.path(QStringLiteral("find1g"));
                       std::vector<double> find, grep;
                       if (!inPairs(QuickPairs,
                                    [&] {
                                        return processSeconds({tolvex, QStringLiteral("--find"), QStringLiteral("--hex"),
                                                               QString::fromLatin1(FindNeedle.toHex(' ')), path},
                                                              output, find);
                                    },
                                    [&] { return grepSeconds(path, FindNeedle, output, grep); }))
                           return false;
                       std::printf("tolvex --find --hex on 1 GiB: %.3f s, grep -c -F -a: %.3f s (medians of %d runs)\n",
                                   median(find), median(grep), QuickPairs);
                       measured[QStringLiteral("cli_find_vs_grep")] = ratios(find, grep);
                       return true;
                   }});

    // The checksums of the 1 GiB random file, each side a whole process
    // started through tolvex_bench_run, and each run's checksum checked
    // against the other side's.
    const QString reference = dir.filePath(QStringLiteral("reference.txt"));
    all.push_back({{QStringLiteral("checksum_sha256_vs_sha256sum")}, {QStringLiteral("find1g")}, [=] {
                       const QString path = files.path(QStringLiteral("find1g"));
                       std::vector<double> ours, theirs;
                       QStringList ourHex, theirHex;
                       if (!inPairs(SlowPairs,
                                    [&] {
                                        return launchedRun({tolvex, QStringLiteral("--checksum"), QStringLiteral("sha256"), path},
                                                           output, ours) &&
                                               checksumPrinted(output, 64, QStringLiteral("tolvex --checksum sha256"), ourHex);
                                    },
                                    [&] {
                                        return launchedRun({QStringLiteral("sha256sum"), path}, reference, theirs) &&
                                               checksumPrinted(reference, 64, QStringLiteral("sha256sum"), theirHex);
                                    }) ||
                           !sameChecksums("checksum_sha256_vs_sha256sum", ourHex, theirHex))
                           return false;
                       std::printf("tolvex --checksum sha256 on 1 GiB: %.3f s, sha256sum: %.3f s (medians of %d runs); "
                                   "%s, so the target is at most %g\n",
                                   median(ours), median(theirs), SlowPairs,
                                   hasShaInstructions() ? "the processor has the SHA instructions (sha_ni)"
                                                        : "the processor has no SHA instructions (no sha_ni)",
                                   targetOf(*figureNamed(QStringLiteral("checksum_sha256_vs_sha256sum"))));
                       measured[QStringLiteral("checksum_sha256_vs_sha256sum")] = ratios(ours, theirs);
                       return true;
                   }});

    // Every algorithm at once against the slowest of them alone on this
    // machine, found first from a few runs of each alone; each run of all of
    // them also gives its peak memory, over that of `tolvex --version` run
    // just before it.
    all.push_back({{QStringLiteral("checksum_all_vs_slowest"), QStringLiteral("checksum_rss_mib")}, {QStringLiteral("find1g")}, [=] {
                       const QString path = files.path(QStringLiteral("find1g"));
                       const QStringList algorithms = {QStringLiteral("crc32"), QStringLiteral("md5"), QStringLiteral("sha1"),
                                                       QStringLiteral("sha256"), QStringLiteral("sha512")};
                       const int digits[] = {8, 32, 40, 64, 128};
                       const auto alone = [&](int a) {
                           return QStringList{tolvex, QStringLiteral("--checksum"), algorithms[a], path};
                       };
                       std::vector<std::vector<double>> trials(std::size_t(algorithms.size()));
                       QStringList singleHex[5];
                       for (int round = 0; round < SlowestTrials; ++round)
                           for (int i = 0; i < int(algorithms.size()); ++i) {
                               const int a = round % 2 == 0 ? i : int(algorithms.size()) - 1 - i;
                               if (!launchedRun(alone(a), reference, trials[std::size_t(a)]) ||
                                   !checksumPrinted(reference, digits[a], QStringLiteral("tolvex --checksum ") + algorithms[a],
                                                    singleHex[a]))
                                   return false;
                           }
                       int slowest = 0;
                       QStringList trialTimes;
                       for (int a = 0; a < int(algorithms.size()); ++a) {
                           if (median(trials[std::size_t(a)]) > median(trials[std::size_t(slowest)])) slowest = a;
                           trialTimes << QStringLiteral("%1 %2 s").arg(algorithms[a]).arg(median(trials[std::size_t(a)]), 0, 'f', 3);
                       }
                       std::printf("tolvex --checksum of each alone on 1 GiB: %s (medians of %d runs); the slowest: %s\n",
                                   qPrintable(trialTimes.join(QStringLiteral(", "))), SlowestTrials,
                                   qPrintable(algorithms[slowest]));

                       std::vector<double> every, idle, peak, idleSeconds, one;
                       QStringList everyHex[5], oneHex;
                       const QStringList everyCommand = {tolvex, QStringLiteral("--checksum"), algorithms.join(','), path};
                       if (!inPairs(SlowPairs,
                                    [&] {
                                        if (!launchedRun({tolvex, QStringLiteral("--version")}, output, idleSeconds, &idle) ||
                                            !launchedRun(everyCommand, output, every, &peak))
                                            return false;
                                        // Lines of the form `TAG (FILE) = HEX`, in the order asked.
                                        QFile f(output);
                                        f.open(QIODevice::ReadOnly);
                                        const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
                                        if (lines.size() != algorithms.size()) {
                                            std::fprintf(stderr, "tolvex --checksum %s printed %d lines, not %d\n",
                                                         qPrintable(algorithms.join(',')), int(lines.size()),
                                                         int(algorithms.size()));
                                            failures << QStringLiteral("tolvex --checksum ") + algorithms.join(',');
                                            return false;
                                        }
                                        for (int a = 0; a < int(algorithms.size()); ++a)
                                            everyHex[a] << QString::fromLatin1(lines[a].mid(lines[a].lastIndexOf(" = ") + 3));
                                        return true;
                                    },
                                    [&] {
                                        return launchedRun(alone(slowest), reference, one) &&
                                               checksumPrinted(reference, digits[slowest],
                                                               QStringLiteral("tolvex --checksum ") + algorithms[slowest], oneHex);
                                    }))
                           return false;
                       for (int a = 0; a < int(algorithms.size()); ++a)
                           if (!sameChecksums(qPrintable(QStringLiteral("checksum_all_vs_slowest (%1)").arg(algorithms[a])),
                                              everyHex[a], a == slowest ? singleHex[a] + oneHex : singleHex[a]))
                               return false;
                       std::printf("tolvex --checksum %s on 1 GiB: %.3f s, %s alone: %.3f s; resident memory: tolvex --version "
                                   "%.1f MiB, peak of all five %.1f MiB (medians of %d runs)\n",
                                   qPrintable(algorithms.join(',')), median(every), qPrintable(algorithms[slowest]), median(one),
                                   median(idle) / 1024, median(peak) / 1024, SlowPairs);
                       measured[QStringLiteral("checksum_all_vs_slowest")] = ratios(every, one);
                       measured[QStringLiteral("checksum_rss_mib")] = growthMiB(idle, peak);
                       return true;
                   }});

    all.push_back({{QStringLiteral("checksum_crc32_vs_python")}, {QStringLiteral("find1g")}, [=] {
                       const QString path = files.path(QStringLiteral("find1g"));
                       std::vector<double> ours, theirs;
                       QStringList ourHex, theirHex;
                       if (!inPairs(QuickPairs,
                                    [&] {
                                        return launchedRun({tolvex, QStringLiteral("--checksum"), QStringLiteral("crc32"), path},
                                                           output, ours) &&
                                               checksumPrinted(output, 8, QStringLiteral("tolvex --checksum crc32"), ourHex);
                                    },
                                    [&] {
                                        return launchedRun({python3(), QStringLiteral("-c"), PythonCrc32, path}, reference, theirs) &&
                                               checksumPrinted(reference, 8, QStringLiteral("python3 zlib.crc32"), theirHex);
                                    }) ||
                           !sameChecksums("checksum_crc32_vs_python", ourHex, theirHex))
                           return false;
                       std::printf("tolvex --checksum crc32 on 1 GiB: %.3f s, %s -c with zlib.crc32 over 1 MiB blocks: %.3f s "
                                   "(medians of %d runs)\n",
                                   median(ours), qPrintable(python3()), median(theirs), QuickPairs);
                       measured[QStringLiteral("checksum_crc32_vs_python")] = ratios(ours, theirs);
                       return true;
                   }});

    // The window's Checksums dialog over the same file, every checksum
    // chosen: runs in one child, after one not measured; Esc in a child of its own.
    all.push_back({{QStringLiteral("checksum_stall_ms")}, {QStringLiteral("find1g")}, [=] {
                       std::vector<double> seconds, gap, wait, stall;
                       if (!runChild({QStringLiteral("checksum"), QStringLiteral("1"), QString::number(SlowPairs),
                                      files.path(QStringLiteral("find1g"))},
                                     {{QStringLiteral("checksum_window_s"), &seconds},
                                      {QStringLiteral("checksum_gap_ms"), &gap},
                                      {QStringLiteral("checksum_gap_processor_wait_ms"), &wait},
                                      {QStringLiteral("checksum_stall_ms"), &stall}}))
                           return false;
                       std::printf("every checksum of 1 GiB through the Checksums dialog: %.3f s; longest wait of the main "
                                   "window's event loop meanwhile: %.1f ms, %.1f ms of it waiting for a processor; the "
                                   "longest less such waits: %.1f ms (medians of %d runs)\n",
                                   median(seconds), median(gap), median(wait), median(stall), SlowPairs);
                       measured[QStringLiteral("checksum_stall_ms")] = stall;
                       return true;
                   }});

    all.push_back({{QStringLiteral("checksum_esc_latency_ms")}, {QStringLiteral("find1g")}, [=] {
                       std::vector<double> presses;
                       if (!runChild({QStringLiteral("checksum-esc"), files.path(QStringLiteral("find1g"))},
                                     {{QStringLiteral("checksum_esc_latency_ms"), &presses}}))
                           return false;
                       measured[QStringLiteral("checksum_esc_latency_ms")] = presses;
                       return true;
                   }});

    // The map, on mixed data as grep reads it: each run a child of its own,
    // with a first map not measured.
    all.push_back({{QStringLiteral("map_exact_vs_grep"), QStringLiteral("map_rss_growth_mib"), QStringLiteral("map_stall_ms")},
                   {QStringLiteral("mixed1g")},
                   [=] {
                       const QString path = files.path(QStringLiteral("mixed1g"));
                       std::vector<double> exact, gap, wait, stall, idle, peak, grep;
                       if (!inPairs(SlowPairs,
                                    [&] {
                                        return runChild({QStringLiteral("map"), QStringLiteral("1"), QStringLiteral("1"), path},
                                                        {{QStringLiteral("map_exact_s_0"), &exact},
                                                         {QStringLiteral("map_gap_ms_0"), &gap},
                                                         {QStringLiteral("map_gap_processor_wait_ms_0"), &wait},
                                                         {QStringLiteral("map_stall_ms_0"), &stall},
                                                         {QStringLiteral("map_rss_idle_kib"), &idle},
                                                         {QStringLiteral("map_rss_peak_kib"), &peak}});
                                    },
                                    [&] { return grepSeconds(path, FindNeedle, output, grep); }))
                           return false;
                       std::printf("Map to the exact picture through the main window on 1 GiB of mixed data: %.3f s; "
                                   "grep -c -F -a: %.3f s (medians of %d runs)\n",
                                   median(exact), median(grep), SlowPairs);
                       std::printf("longest wait of the main window's event loop during the map: %.1f ms, %.1f ms of it "
                                   "waiting for a processor; the longest less such waits: %.1f ms (medians of %d runs)\n",
                                   median(gap), median(wait), median(stall), SlowPairs);
                       std::printf("resident memory during the map: idle %.1f MiB, peak %.1f MiB (medians of %d runs)\n",
                                   median(idle) / 1024, median(peak) / 1024, SlowPairs);
                       measured[QStringLiteral("map_exact_vs_grep")] = ratios(exact, grep);
                       measured[QStringLiteral("map_rss_growth_mib")] = growthMiB(idle, peak);
                       measured[QStringLiteral("map_stall_ms")] = stall;
                       return true;
                   }});

    all.push_back({{QStringLiteral("map_esc_latency_ms")}, {QStringLiteral("mixed1g")}, [=] {
                       std::vector<double> presses;
                       if (!runChild({QStringLiteral("map-esc"), files.path(QStringLiteral("mixed1g"))},
                                     {{QStringLiteral("map_esc_latency_ms"), &presses}}))
                           return false;
                       measured[QStringLiteral("map_esc_latency_ms")] = presses;
                       return true;
                   }});

    // A sparse file and a dense one of as much data, mapped in turns in one
    // child, after a round not measured.
    all.push_back({{QStringLiteral("map_sparse_vs_dense")}, {QStringLiteral("map1t"), QStringLiteral("map64m")}, [=] {
                       std::vector<double> sparse, dense;
                       if (!runChild({QStringLiteral("map"), QStringLiteral("1"), QString::number(QuickPairs),
                                      files.path(QStringLiteral("map1t")), files.path(QStringLiteral("map64m"))},
                                     {{QStringLiteral("map_exact_s_0"), &sparse}, {QStringLiteral("map_exact_s_1"), &dense}}))
                           return false;
                       std::printf("Map to the exact picture: 1 TiB sparse with 64 MiB of data %.3f s, 64 MiB %.3f s "
                                   "(medians of %d runs)\n",
                                   median(sparse), median(dense), QuickPairs);
                       measured[QStringLiteral("map_sparse_vs_dense")] = ratios(sparse, dense);
                       return true;
                   }});
    // The comparisons: tolvex --compare and cmp, each a whole process
    // started through tolvex_bench_run; every run's result checked.
    const QString cmp = QStringLiteral("cmp");
    const Launch differing{1, {}, {}}; // exit 1: the files differ
    all.push_back({{QStringLiteral("compare_vs_cmp")}, {QStringLiteral("cmp1g"), QStringLiteral("cmp1g-equal")}, [=] {
                       const QString a = files.path(QStringLiteral("cmp1g")), b = files.path(QStringLiteral("cmp1g-equal"));
                       ::sync(); // the files just written go to the disk before, not during, the runs
                       std::vector<double> ours, theirs;
                       if (!inPairs(SlowPairs,
                                    [&] {
                                        return launchedRun({tolvex, QStringLiteral("--compare"), a, b}, output, ours) &&
                                               patchHolds(output, "compare_vs_cmp", 0, 0);
                                    },
                                    [&] {
                                        if (!launchedRun({cmp, a, b}, reference, theirs)) return false;
                                        if (QFileInfo(reference).size() == 0) return true;
                                        std::fputs("cmp printed something on two equal files\n", stderr);
                                        failures << QStringLiteral("cmp on equal files");
                                        return false;
                                    }))
                           return false;
                       std::printf("tolvex --compare of two equal 1 GiB files: %.3f s, cmp: %.3f s (medians of %d runs)\n",
                                   median(ours), median(theirs), SlowPairs);
                       measured[QStringLiteral("compare_vs_cmp")] = ratios(ours, theirs);
                       return true;
                   }});

    all.push_back({{QStringLiteral("compare_quiet_vs_cmp_s")}, {QStringLiteral("cmp1g"), QStringLiteral("cmp1g-equal")}, [=] {
                       const QString a = files.path(QStringLiteral("cmp1g")), b = files.path(QStringLiteral("cmp1g-equal"));
                       std::vector<double> ours, theirs;
                       // Exit 0 on both sides: equal, every byte read.
                       if (!inPairs(SlowPairs,
                                    [&] {
                                        if (!launchedRun({tolvex, QStringLiteral("--compare"), QStringLiteral("--quiet"), a, b},
                                                         output, ours))
                                            return false;
                                        if (QFileInfo(output).size() == 0) return true;
                                        std::fputs("tolvex --compare --quiet printed something\n", stderr);
                                        failures << QStringLiteral("tolvex --compare --quiet printed something");
                                        return false;
                                    },
                                    [&] { return launchedRun({cmp, QStringLiteral("-s"), a, b}, reference, theirs); }))
                           return false;
                       std::printf("tolvex --compare --quiet of two equal 1 GiB files: %.3f s, cmp -s: %.3f s (medians of %d "
                                   "runs)\n",
                                   median(ours), median(theirs), SlowPairs);
                       measured[QStringLiteral("compare_quiet_vs_cmp_s")] = ratios(ours, theirs);
                       return true;
                   }});

    // 1% of the bytes differing, in 10,000 runs: each side writes into a
    // pipe that wc -c reads (cmp -l into /dev/null stops at the first
    // difference, as cmp -s). Both sides' counts are checked first, once,
    // then every timed run's output must be as long as that run's; each
    // tolvex run also gives its peak memory, over that of `tolvex --version`
    // run just before it.
    all.push_back({{QStringLiteral("compare_diffs_vs_cmp_l"), QStringLiteral("compare_rss_mib")},
                   {QStringLiteral("cmp1g"), QStringLiteral("cmp1g-percent")},
                   [=] {
                       const QString a = files.path(QStringLiteral("cmp1g")), b = files.path(QStringLiteral("cmp1g-percent"));
                       const QStringList ourCommand = {tolvex, QStringLiteral("--compare"), a, b};
                       const QStringList theirCommand = {cmp, QStringLiteral("-l"), a, b};
                       std::vector<double> ignored;
                       PatchCount patch;
                       if (!launchedRun(ourCommand, output, ignored, nullptr, differing) ||
                           !patchHolds(output, "compare_diffs_vs_cmp_l", CompareRuns, CompareDifferingBytes, &patch))
                           return false;
                       const qint64 patchSize = QFileInfo(output).size();
                       // cmp -l writes a line per differing byte.
                       if (!launchedRun(theirCommand, reference, ignored, nullptr, {1, {QStringLiteral("wc"), QStringLiteral("-l")}, {}}))
                           return false;
                       if (wcCount(reference) != CompareDifferingBytes) {
                           std::fprintf(stderr, "COUNT MISMATCH in compare_diffs_vs_cmp_l: cmp -l wrote %lld lines, not %lld\n",
                                        static_cast<long long>(wcCount(reference)),
                                        static_cast<long long>(CompareDifferingBytes));
                           failures << QStringLiteral("count mismatch in compare_diffs_vs_cmp_l (cmp -l)");
                           return false;
                       }
                       const Launch toWc{1, {QStringLiteral("wc"), QStringLiteral("-c")}, {}};
                       std::vector<double> ours, idle, peak, idleSeconds, theirs, theirSizes;
                       ::sync();
                       if (!inPairs(SlowPairs,
                                    [&] {
                                        if (!launchedRun({tolvex, QStringLiteral("--version")}, output, idleSeconds, &idle) ||
                                            !launchedRun(ourCommand, output, ours, &peak, toWc))
                                            return false;
                                        if (wcCount(output) == patchSize) return true;
                                        std::fprintf(stderr, "tolvex --compare wrote %lld bytes into the pipe, %lld into a file\n",
                                                     static_cast<long long>(wcCount(output)), static_cast<long long>(patchSize));
                                        failures << QStringLiteral("tolvex --compare | wc -c");
                                        return false;
                                    },
                                    [&] {
                                        if (!launchedRun(theirCommand, reference, theirs, nullptr, toWc)) return false;
                                        theirSizes.push_back(double(wcCount(reference)));
                                        if (theirSizes.back() == theirSizes.front() && theirSizes.back() > 0) return true;
                                        std::fputs("cmp -l | wc -c counted different sizes\n", stderr);
                                        failures << QStringLiteral("cmp -l | wc -c");
                                        return false;
                                    }))
                           return false;
                       std::printf("1 GiB files, 1%% of the bytes differing in %d runs (%lld bytes, found by both): tolvex "
                                   "--compare | wc -c: %.3f s, %lld lines, %.1f MiB; cmp -l | wc -c: %.3f s, %.1f MiB; "
                                   "resident memory: tolvex --version %.1f MiB, peak of tolvex --compare %.1f MiB "
                                   "(medians of %d runs)\n",
                                   CompareRuns, static_cast<long long>(CompareDifferingBytes), median(ours),
                                   static_cast<long long>(patch.lines), double(patchSize) / MiB, median(theirs),
                                   theirSizes.front() / MiB, median(idle) / 1024, median(peak) / 1024, SlowPairs);
                       measured[QStringLiteral("compare_diffs_vs_cmp_l")] = ratios(ours, theirs);
                       measured[QStringLiteral("compare_rss_mib")] = growthMiB(idle, peak);
                       return true;
                   }});

    // The Compare window on the 1% pair: each run a child of its own, with
    // a first comparison not measured.
    all.push_back({{QStringLiteral("compare_window_rss_mib"), QStringLiteral("compare_stall_ms")},
                   {QStringLiteral("cmp1g"), QStringLiteral("cmp1g-percent")},
                   [=] {
                       std::vector<double> seconds, gap, wait, stall, idle, peak;
                       for (int run = 0; run < SlowPairs; ++run)
                           if (!runChild({QStringLiteral("compare-window"), QStringLiteral("1"), QStringLiteral("1"),
                                          files.path(QStringLiteral("cmp1g")), files.path(QStringLiteral("cmp1g-percent"))},
                                         {{QStringLiteral("compare_window_s"), &seconds},
                                          {QStringLiteral("compare_gap_ms"), &gap},
                                          {QStringLiteral("compare_gap_processor_wait_ms"), &wait},
                                          {QStringLiteral("compare_stall_ms"), &stall},
                                          {QStringLiteral("compare_rss_idle_kib"), &idle},
                                          {QStringLiteral("compare_rss_peak_kib"), &peak}}))
                               return false;
                       std::printf("Compare with... in the window, 1 GiB with 1%% differing in %d runs: %.3f s to the end; "
                                   "longest wait of the main window's event loop meanwhile: %.1f ms, %.1f ms of it waiting "
                                   "for a processor; the longest less such waits: %.1f ms; resident memory: idle %.1f MiB, "
                                   "peak %.1f MiB (medians of %d runs)\n",
                                   CompareRuns, median(seconds), median(gap), median(wait), median(stall),
                                   median(idle) / 1024, median(peak) / 1024, SlowPairs);
                       measured[QStringLiteral("compare_window_rss_mib")] = growthMiB(idle, peak);
                       measured[QStringLiteral("compare_stall_ms")] = stall;
                       return true;
                   }});

    all.push_back({{QStringLiteral("compare_esc_latency_ms")}, {QStringLiteral("cmp1g"), QStringLiteral("cmp1g-percent")}, [=] {
                       std::vector<double> presses;
                       if (!runChild({QStringLiteral("compare-esc"), files.path(QStringLiteral("cmp1g")),
                                      files.path(QStringLiteral("cmp1g-percent"))},
                                     {{QStringLiteral("compare_esc_latency_ms"), &presses}}))
                           return false;
                       measured[QStringLiteral("compare_esc_latency_ms")] = presses;
                       return true;
                   }});
    // F6 in the main window to the only difference, in the last byte of
    // 1 GiB (a child per run, the comparison over before it), against
    // cmp -s of the same pair.
    all.push_back({{QStringLiteral("next_difference_vs_cmp_s")}, {QStringLiteral("cmp1g"), QStringLiteral("cmp1g-last")}, [=] {
                       const QString a = files.path(QStringLiteral("cmp1g")), b = files.path(QStringLiteral("cmp1g-last"));
                       std::vector<double> ours, theirs;
                       ::sync();
                       if (!inPairs(SlowPairs,
                                    [&] {
                                        return runChild({QStringLiteral("next-difference"), a, b},
                                                        {{QStringLiteral("next_difference_s"), &ours}});
                                    },
                                    [&] { return launchedRun({cmp, QStringLiteral("-s"), a, b}, reference, theirs, nullptr, differing); }))
                           return false;
                       std::printf("Next difference (F6) from 0 to the last byte of 1 GiB, to the log showing it: %.3f s; "
                                   "cmp -s: %.3f s (medians of %d runs)\n",
                                   median(ours), median(theirs), SlowPairs);
                       measured[QStringLiteral("next_difference_vs_cmp_s")] = ratios(ours, theirs);
                       return true;
                   }});


    // Two 1 TiB sparse files with 64 MiB of the same data against two dense
    // files of that data, 100 bytes differing in both pairs.
    all.push_back({{QStringLiteral("compare_sparse_vs_dense")},
                   {QStringLiteral("cmp1t"), QStringLiteral("cmp1t-diff"), QStringLiteral("cmp64m"), QStringLiteral("cmp64m-diff")},
                   [=] {
                       const auto side = [&](const char* name, std::vector<double>& into) {
                           const QString file = QLatin1String(name);
                           return launchedRun({tolvex, QStringLiteral("--compare"), files.path(file),
                                               files.path(file + QStringLiteral("-diff"))},
                                              output, into, nullptr, differing) &&
                                  patchHolds(output, "compare_sparse_vs_dense", CompareSparseDiffs, CompareSparseDiffs);
                       };
                       std::vector<double> sparse, dense;
                       ::sync();
                       if (!inPairs(QuickPairs, [&] { return side("cmp1t", sparse); }, [&] { return side("cmp64m", dense); }))
                           return false;
                       std::printf("tolvex --compare, %d bytes differing: 1 TiB sparse files with 64 MiB of data %.3f s, "
                                   "64 MiB files %.3f s (medians of %d runs)\n",
                                   CompareSparseDiffs, median(sparse), median(dense), QuickPairs);
                       measured[QStringLiteral("compare_sparse_vs_dense")] = ratios(sparse, dense);
                       return true;
                   }});

    // tolvex --apply of a patch of 10,000 lines that tolvex --compare wrote,
    // with the history (in a state folder of its own, emptied before each
    // run) and without it; the file is restored and synced between runs,
    // outside the timing, and checked after each.
    const QString patch = dir.filePath(QStringLiteral("apply.patch"));
    const QString target = dir.filePath(QStringLiteral("apply-target.bin"));
    const QString state = dir.filePath(QStringLiteral("apply-state"));
    all.push_back({{QStringLiteral("apply_history_vs_none")}, {QStringLiteral("apply-old"), QStringLiteral("apply-new")}, [=] {
                       std::vector<double> ignored;
                       if (!launchedRun({tolvex, QStringLiteral("--compare"), files.path(QStringLiteral("apply-old")),
                                         files.path(QStringLiteral("apply-new"))},
                                        patch, ignored, nullptr, differing) ||
                           !patchHolds(patch, "apply_history_vs_none", ApplyLines, ApplyLines * ApplyLineBytes))
                           return false;
                       QFile oldFile(files.path(QStringLiteral("apply-old"))), newFile(files.path(QStringLiteral("apply-new")));
                       oldFile.open(QIODevice::ReadOnly);
                       newFile.open(QIODevice::ReadOnly);
                       const QByteArray oldBytes = oldFile.readAll(), newBytes = newFile.readAll();
                       QFile::remove(target);
                       QDir().mkpath(state);
                       QFile::setPermissions(state, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
                       QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                       env.insert(QStringLiteral("XDG_STATE_HOME"), state);
                       const QString histories = state + QStringLiteral("/tolvex/history");
                       const auto apply = [&](bool history, std::vector<double>& into) {
                           QDir(state + QStringLiteral("/tolvex")).removeRecursively();
                           if (!restoreFile(target, oldBytes)) {
                               failures << QStringLiteral("apply: the file cannot be restored");
                               return false;
                           }
                           QStringList command = {tolvex};
                           if (!history) command << QStringLiteral("--no-history");
                           command << QStringLiteral("--apply") << patch << target;
                           if (!launchedRun(command, output, into, nullptr, {0, {}, env})) return false;
                           const qsizetype kept = QDir(histories).entryList(QDir::Files).size();
                           if (sameBytes(target, newBytes) && (kept > 0) == history) return true;
                           std::fprintf(stderr, "apply%s: the file %s the new one, %lld histories kept\n",
                                        history ? "" : " --no-history",
                                        sameBytes(target, newBytes) ? "is" : "IS NOT", static_cast<long long>(kept));
                           failures << QStringLiteral("apply") + (history ? QString() : QStringLiteral(" --no-history"));
                           return false;
                       };
                       std::vector<double> with, without;
                       ::sync();
                       const bool ran = inPairs(QuickPairs, [&] { return apply(true, with); }, [&] { return apply(false, without); });
                       QFile::remove(target);
                       QFile::remove(patch);
                       QDir(state).removeRecursively();
                       if (!ran) return false;
                       std::printf("tolvex --apply of %d lines to a 16 MiB file: with the history %.3f s, --no-history "
                                   "%.3f s (medians of %d runs)\n",
                                   ApplyLines, median(with), median(without), QuickPairs);
                       measured[QStringLiteral("apply_history_vs_none")] = ratios(with, without);
                       return true;
                   }});

    return all;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt's own chatter on the offscreen platform would mix with the figures.
    if (qEnvironmentVariableIsEmpty("TOLVEX_BENCH_VERBOSE"))
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.value(0) == QLatin1String("--child")) {
        const QString what = args.value(1);
        if (what == QLatin1String("engine"))
            return childEngine(args.value(2), args.value(3, QStringLiteral("0")).toLongLong(),
                               args.value(4, QStringLiteral("8")).toInt());
        if (what == QLatin1String("to-eof")) return childToEof(args.value(2));
        if (what == QLatin1String("esc")) return childEsc(args.value(2));
        if (what == QLatin1String("open")) return childOpen(args.value(2), args.value(3), args.value(4).toInt());
        if (what == QLatin1String("find")) return childFind(args.value(2), args.value(3, QStringLiteral("1")).toInt());
        if (what == QLatin1String("find-esc")) return childFindEsc(args.value(2));
        if (what == QLatin1String("map")) return childMap(args.value(2).toInt(), args.value(3).toInt(), args.mid(4));
        if (what == QLatin1String("map-esc")) return childMapEsc(args.value(2));
        if (what == QLatin1String("checksum"))
            return childChecksum(args.value(4), args.value(2).toInt(), args.value(3).toInt());
        if (what == QLatin1String("checksum-esc")) return childChecksumEsc(args.value(2));
        if (what == QLatin1String("compare-window"))
            return childCompareWindow(args.value(2).toInt(), args.value(3).toInt(), args.value(4), args.value(5));
        if (what == QLatin1String("compare-esc")) return childCompareEsc(args.value(2), args.value(3));
        if (what == QLatin1String("next-difference")) return childNextDifference(args.value(2), args.value(3));
        if (what == QLatin1String("edit-writes"))
            return childEditWrites(args.value(2), args.value(3) == QLatin1String("history"));
        return 2;
    }

    // `--only NAME[,NAME...]`: those figures alone.
    QStringList wanted;
    for (const Figure& f : Figures) wanted << QLatin1String(f.name);
    if (args.value(0) == QLatin1String("--only")) {
        const QStringList names = args.value(1).split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
        for (const QString& name : names) {
            if (!figureNamed(name)) {
                std::fprintf(stderr, "no figure named %s; the figures: %s\n", qPrintable(name),
                             qPrintable(wanted.join(' ')));
                return 2;
            }
        }
        if (names.isEmpty()) {
            std::fprintf(stderr, "--only needs figure names; the figures: %s\n", qPrintable(wanted.join(' ')));
            return 2;
        }
        wanted = names;
    } else if (!args.isEmpty()) {
        std::fprintf(stderr, "usage: tolvex_bench [--only NAME[,NAME...]]\n");
        return 2;
    }

    // Every session points the configuration at a temporary folder; this
    // checks that no measure wrote into the user's home all the same.
    const HomeSnapshot homeBefore = HomeSnapshot::take();
    QTemporaryDir dir;
    BenchFiles files(dir);
    std::vector<Measure> toRun;
    for (Measure& m : measures(files, dir))
        if (std::any_of(m.figures.begin(), m.figures.end(), [&](const QString& f) { return wanted.contains(f); }))
            toRun.push_back(std::move(m));
    QStringList made;
    for (std::size_t i = 0; i < toRun.size(); ++i) {
        for (const QString& name : toRun[i].files) {
            if (made.contains(name)) continue;
            files.make(name);
            made << name;
        }
        if (!toRun[i].run())
            for (const QString& f : toRun[i].figures) measured.remove(f);
        std::fflush(stdout);
        for (const QString& name : QStringList(made)) {
            const bool needed = std::any_of(toRun.begin() + std::ptrdiff_t(i) + 1, toRun.end(),
                                            [&](const Measure& m) { return m.files.contains(name); });
            if (!needed) {
                QFile::remove(files.path(name));
                made.removeAll(name);
            }
        }
    }
    QFile::remove(dir.filePath(QStringLiteral("output.txt")));
    QFile::remove(dir.filePath(QStringLiteral("reference.txt")));

    for (const Figure& f : Figures)
        if (wanted.contains(QLatin1String(f.name))) printFigure(f);

    const QStringList homeChanges = HomeSnapshot::take().changesSince(homeBefore);
    if (!homeChanges.isEmpty()) {
        std::fprintf(stderr, "the benchmark changed the home folder:\n  %s\n", qPrintable(homeChanges.join("\n  ")));
        return 1;
    }
    std::printf("home folder: untouched\n");
    if (!failures.isEmpty()) {
        std::fprintf(stderr, "the benchmark failed:\n  %s\n", qPrintable(failures.join("\n  ")));
        return 1;
    }
    return 0;
}

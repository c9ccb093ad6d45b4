// Whole-program figures for long dumps, each measured side by side with
// `xxd -g1 -u` on the same file, and for Find, side by side with GNU grep;
// the same for the commands without a window (tolvex --dump, --find); the
// cost of the write history to an Edit write; and Dump > Map..., side by side
// with grep, on a sparse file against a dense one, with its memory, how long
// the main window waits on it and how soon Esc stops it.
// Every measure runs in a child process of its own, so that memory figures
// are not mixed up between measures.
#include "core/dump/DumpLine.h"
#include "app/edit/EditDialog.h"
#include "app/find/FindDialog.h"
#include "core/history/HistoryFile.h"
#include "app/map/MapView.h"
#include "app/map/MapWindow.h"
#include "support/TolvexSession.h"
#include "rtl/UntypedFile.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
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
// Runs of each command line measured side by side, in turns.
constexpr int CommandRuns = 3;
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
// Builds of the map measured on each file, in turns.
constexpr int MapRuns = 3;
// How often the timer ticks that measures how long the main window's event
// loop waits on the map, in ms.
constexpr int MapTickMs = 1;
// Past this, a build that has not reached the exact picture fails.
constexpr qint64 MapTimeoutNs = 120'000'000'000LL;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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
    std::vector<double> runs;
    for (int rep = 0; rep < 5; ++rep) {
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
        runs.push_back(double(endedAt - pressedAt) / 1e6);
    }
    std::printf("esc_latency_ms %.3f\n", *std::max_element(runs.begin(), runs.end()));
    return 0;
}

// Open and the first F12, on a big sparse file and on a small one, in turns.
int childOpen(const QString& big, const QString& small, int reps)
{
    Session s;
    std::vector<double> bigRuns, smallRuns;
    for (int rep = 0; rep < reps; ++rep) {
        for (const QString& p : {big, small}) {
            QElapsedTimer clock;
            clock.start();
            s.open(p);
            s.mainWindow().dumpNext256Action()->trigger();
            (p == big ? bigRuns : smallRuns).push_back(double(clock.nsecsElapsed()) / 1e9);
        }
    }
    std::printf("open_big_s %.6f\nopen_small_s %.6f\n", median(bigRuns), median(smallRuns));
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

// Find of the text at the very end of the file, with the memory it takes.
int childFind(const QString& path)
{
    Session s;
    s.open(path);
    findThroughDialog(s, QByteArrayLiteral("x")); // the dialog's first showing, not measured
    QCoreApplication::processEvents();
    const long idle = statusKiB("VmRSS:");
    std::vector<double> runs;
    for (int rep = 0; rep < 3; ++rep) {
        s.mainWindow().rewindAction()->trigger();
        QElapsedTimer clock;
        clock.start();
        findThroughDialog(s, FindNeedle);
        runs.push_back(double(clock.nsecsElapsed()) / 1e9);
        if (s.mainWindow().file().pointer() != s.mainWindow().file().size() - FindNeedle.size()) {
            std::fputs("find: the text was not found at the end\n", stderr);
            return 1;
        }
    }
    const long peak = statusKiB("VmHWM:");
    std::printf("find_s %.6f\nfind_rss_idle_kib %ld\nfind_rss_peak_kib %ld\n", median(runs), idle, peak);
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
    std::vector<double> runs;
    for (int rep = 0; rep < 5; ++rep) {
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
        runs.push_back(double(endedAt - pressedAt) / 1e6);
    }
    std::printf("find_esc_latency_ms %.3f\n", *std::max_element(runs.begin(), runs.end()));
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

// The main window's events run until the map's build no longer reads (the
// exact picture, or it failed), with a timer ticking every MapTickMs on its
// thread: when the build ended on `clock`, the longest gap between two ticks
// (or from the start to the first) and how long of it the thread waited for
// a processor, and the longest gap less that wait: what the event loop
// waited on the map, not on other work of the machine. All in ns.
struct MapBuild {
    qint64 endedAt = 0;
    qint64 longestGap = 0;
    qint64 longestGapProcessorWait = 0;
    qint64 longestStall = 0;
};
MapBuild runMapBuild(const MapWindow* map, const QElapsedTimer& clock)
{
    MapBuild build;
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
        if (!mapReads(map) || now > MapTimeoutNs) {
            build.endedAt = now;
            loop.quit();
        }
    });
    tick.start();
    loop.exec();
    return build;
}

// Dump > Map... until the exact picture, on each file in turn, MapRuns
// times: the median seconds from the action to phase Exact; the longest the
// main window's event loop waited from when the action returned (the map
// window's creation is the action's; its first paint, which comes on the
// event loop, counts), as it was and less the time its thread waited for a
// processor, that other work on the machine took; and, on the first file,
// the resident memory before the map opened and at its peak. The map window
// is closed before each file is opened, so that the open builds nothing.
int childMap(const QStringList& paths)
{
    Session s;
    long idle = -1;
    std::vector<std::vector<double>> seconds(std::size_t(paths.size()));
    std::vector<MapBuild> longest(std::size_t(paths.size()));
    for (int rep = 0; rep < MapRuns; ++rep) {
        for (int k = 0; k < paths.size(); ++k) {
            if (MapWindow* map = s.mainWindow().mapWindow()) map->close();
            s.open(paths[k]);
            QCoreApplication::processEvents();
            if (idle < 0) idle = statusKiB("VmRSS:");
            QElapsedTimer clock;
            clock.start();
            s.mainWindow().mapAction()->trigger();
            const MapWindow* map = s.mainWindow().mapWindow();
            const MapBuild build = runMapBuild(map, clock);
            if (map->phase() != MapBuilder::Phase::Exact) {
                std::fprintf(stderr, "map: %s: no exact picture: %s\n", qPrintable(paths[k]),
                             qPrintable(map->stateText()));
                return 1;
            }
            seconds[std::size_t(k)].push_back(double(build.endedAt) / 1e9);
            MapBuild& l = longest[std::size_t(k)];
            if (build.longestGap > l.longestGap) {
                l.longestGap = build.longestGap;
                l.longestGapProcessorWait = build.longestGapProcessorWait;
            }
            l.longestStall = std::max(l.longestStall, build.longestStall);
        }
    }
    const long peak = statusKiB("VmHWM:");
    for (int k = 0; k < paths.size(); ++k) {
        const MapBuild& l = longest[std::size_t(k)];
        std::printf("map_exact_s_%d %.6f\nmap_gap_ms_%d %.3f\nmap_gap_processor_wait_ms_%d %.3f\nmap_stall_ms_%d %.3f\n",
                    k, median(seconds[std::size_t(k)]), k, double(l.longestGap) / 1e6, k,
                    double(l.longestGapProcessorWait) / 1e6, k, double(l.longestStall) / 1e6);
    }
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
    std::vector<double> runs;
    for (int rep = 0; rep < 5; ++rep) {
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
        runs.push_back(double(endedAt - pressedAt) / 1e6);
    }
    std::printf("map_esc_latency_ms %.3f\n", *std::max_element(runs.begin(), runs.end()));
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

// Why the measures that failed did: any makes the bench fail.
QStringList failures;

// The figures a child printed; none when it failed.
QMap<QString, double> runChild(const QStringList& args)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
    child.waitForFinished(-1);
    QMap<QString, double> figures;
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(' ');
        if (parts.size() == 2) figures[parts[0]] = parts[1].toDouble();
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "child %s failed:\n%s\n", qPrintable(args.join(' ')),
                     child.readAllStandardError().constData());
        failures << QStringLiteral("child ") + args.join(' ');
        return {};
    }
    return figures;
}

// The figure `key` of a child's run; none, and a failure, when it is not there.
std::optional<double> childFigure(const QMap<QString, double>& figures, const QString& key)
{
    if (figures.contains(key)) return figures.value(key);
    failures << key + QStringLiteral(" was not measured");
    return std::nullopt;
}

// A line of the figure block, or FAILED in place of a figure not measured.
void printFigure(const char* name, std::optional<double> value, int decimals)
{
    if (value) std::printf("%s: %.*f\n", name, decimals, *value);
    else std::printf("%s: FAILED\n", name);
}

// One whole run of a program, from its start to its end, its standard output
// written to the file `output`, made anew each time (so that no truncation of
// the last run's output is timed): the seconds it took, or none when it did
// not exit with 0.
std::optional<double> processSeconds(const QStringList& command, const QString& output)
{
    QFile::remove(output);
    QProcess process;
    process.setStandardOutputFile(output);
    QElapsedTimer clock;
    clock.start();
    process.start(command.first(), command.mid(1));
    process.waitForFinished(-1);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return seconds;
    std::fprintf(stderr, "%s failed, exit code %d:\n%s\n", qPrintable(command.join(' ')), process.exitCode(),
                 process.readAllStandardError().constData());
    failures << command.join(' ');
    return std::nullopt;
}

// Two command lines, each run CommandRuns times, in turns: the median seconds
// of each, or none when a run failed.
std::optional<std::pair<double, double>> sideBySide(const QStringList& a, const QStringList& b, const QString& output)
{
    std::vector<double> aRuns, bRuns;
    for (int rep = 0; rep < CommandRuns; ++rep) {
        const auto aSeconds = processSeconds(a, output);
        const auto bSeconds = processSeconds(b, output);
        if (!aSeconds || !bSeconds) return std::nullopt;
        aRuns.push_back(*aSeconds);
        bRuns.push_back(*bSeconds);
    }
    QFile::remove(output);
    return std::pair(median(aRuns), median(bRuns));
}

// The ratio of the two figures of a side by side measure, none when it failed.
std::optional<double> ratio(const std::optional<std::pair<double, double>>& figures)
{
    if (!figures || figures->second <= 0) return std::nullopt;
    return figures->first / figures->second;
}

double xxdSeconds(const QString& path)
{
    std::vector<double> runs;
    for (int rep = 0; rep < 3; ++rep) {
        QProcess xxd;
        xxd.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        xxd.start(QStringLiteral("xxd"), {QStringLiteral("-g1"), QStringLiteral("-u"), path});
        xxd.waitForFinished(-1);
        runs.push_back(double(clock.nsecsElapsed()) / 1e9);
    }
    return median(runs);
}

// GNU grep counting the lines that hold the text, in the C locale.
double grepSeconds(const QString& path, const QByteArray& text)
{
    std::vector<double> runs;
    for (int rep = 0; rep < 3; ++rep) {
        QProcess grep;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        grep.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        grep.start(QStringLiteral("grep"), {QStringLiteral("-c"), QStringLiteral("-F"), QStringLiteral("-a"),
                                            QString::fromLatin1(text), path});
        grep.waitForFinished(-1);
        runs.push_back(double(clock.nsecsElapsed()) / 1e9);
        if (grep.readAllStandardOutput().trimmed() != "1") std::fputs("grep: the text is not there once\n", stderr);
    }
    return median(runs);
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
        if (what == QLatin1String("find")) return childFind(args.value(2));
        if (what == QLatin1String("find-esc")) return childFindEsc(args.value(2));
        if (what == QLatin1String("map")) return childMap(args.mid(2));
        if (what == QLatin1String("map-esc")) return childMapEsc(args.value(2));
        if (what == QLatin1String("edit-writes"))
            return childEditWrites(args.value(2), args.value(3) == QLatin1String("history"));
        return 2;
    }

    // Every session points the configuration at a temporary folder; this
    // checks that no measure wrote into the user's home all the same.
    const HomeSnapshot homeBefore = HomeSnapshot::take();
    QTemporaryDir dir;

    // First, while no big file written just before keeps the disk busy
    // syncing: every history entry is synced before its write.
    const QString editHistory = dir.filePath(QStringLiteral("edit-history.bin"));
    const QString editNone = dir.filePath(QStringLiteral("edit-none.bin"));
    writeRandomFile(editHistory, EditFileSize);
    writeRandomFile(editNone, EditFileSize);
    // Both cost mostly a sync each, which the disk's other work slows: after
    // a sync of everything, three runs of each in turn, the one first, then
    // the other, and the median of each.
    ::sync();
    std::vector<double> withHistoryRuns, withoutRuns;
    for (int round = 0; round < 6; ++round) {
        const bool history = round == 0 || round == 3 || round == 4; // H N N H H N
        const auto r = runChild({QStringLiteral("edit-writes"), history ? editHistory : editNone,
                                 history ? QStringLiteral("history") : QStringLiteral("none")});
        (history ? withHistoryRuns : withoutRuns).push_back(r.value("edit_write_ms"));
    }
    const double editWithHistoryMs = median(withHistoryRuns);
    const double editWithoutMs = median(withoutRuns);

    const QString big64 = dir.filePath(QStringLiteral("dump64.bin"));
    const QString sparse = dir.filePath(QStringLiteral("sparse.bin"));
    const QString small = dir.filePath(QStringLiteral("small.bin"));
    writeRandomFile(big64, BigDumpSize);
    writeRandomFile(small, 1024);
    {
        QFile f(sparse);
        f.open(QIODevice::WriteOnly);
        f.resize(1900LL * 1024 * 1024); // sparse: no whole-file pass may touch it
    }

    const double xxd = xxdSeconds(big64);
    // The commands without a window: the program itself, run as a user runs
    // it, its output to a file.
    const QString tolvex = QStringLiteral(TOLVEX_BINARY);
    const QString cliOutput = dir.filePath(QStringLiteral("cli-output.txt"));
    cacheFile(big64);
    const auto cliDump =
        sideBySide({tolvex, QStringLiteral("--dump"), big64},
                   {QStringLiteral("xxd"), QStringLiteral("-g1"), QStringLiteral("-u"), big64}, cliOutput);
    const QString squeezeSparse = dir.filePath(QStringLiteral("squeeze64g.bin"));
    writeScatteredFile(squeezeSparse, SparseFindSize, SqueezePieces, SqueezePieceSize);
    const QStringList squeeze = {tolvex, QStringLiteral("--dump"), QStringLiteral("--squeeze")};
    const auto cliSqueeze = sideBySide(squeeze + QStringList{squeezeSparse}, squeeze + QStringList{big64}, cliOutput);
    QFile::remove(squeezeSparse);
    const auto engine = runChild({QStringLiteral("engine"), big64});
    const auto engineWide = runChild(
        {QStringLiteral("engine"), big64, QString::number(WideBase), QString::number(WideDigits)});
    const auto toEof = runChild({QStringLiteral("to-eof"), big64});
    // Esc comes up to 0.35 s into the dump: the sparse file lasts far longer
    // than the 64 MiB one, whatever the machine.
    const auto esc = runChild({QStringLiteral("esc"), sparse});
    const auto open = runChild({QStringLiteral("open"), sparse, small, QStringLiteral("7")});
    QFile::remove(sparse);
    const QString huge = dir.filePath(QStringLiteral("huge.bin"));
    {
        QFile f(huge);
        f.open(QIODevice::WriteOnly);
        f.resize(HugeOpenSize); // sparse, and more than any 32-bit size
    }
    const auto openHuge = runChild({QStringLiteral("open"), huge, small, QStringLiteral("5")});
    QFile::remove(huge);

    // The dense side of the sparse Find: the dumps are done with this file.
    {
        QFile f(big64);
        f.open(QIODevice::ReadWrite);
        plantNeedle(f, BigDumpSize);
    }
    cacheFile(big64);
    const auto findDense = runChild({QStringLiteral("find"), big64});
    QFile::remove(big64);
    const QString sparseFind = dir.filePath(QStringLiteral("sparse64g.bin"));
    writeSparseFindFile(sparseFind, SparseFindSize);
    const auto findSparse = runChild({QStringLiteral("find"), sparseFind});
    QFile::remove(sparseFind);

    const QString big1g = dir.filePath(QStringLiteral("find1g.bin"));
    writeRandomFile(big1g, BigFindSize);
    {
        QFile f(big1g);
        f.open(QIODevice::ReadWrite);
        plantNeedle(f, BigFindSize);
    }
    cacheFile(big1g);
    const double grep = grepSeconds(big1g, FindNeedle);
    std::vector<double> cliFindRuns;
    for (int rep = 0; rep < CommandRuns; ++rep) {
        const auto seconds = processSeconds({tolvex, QStringLiteral("--find"), QStringLiteral("--hex"),
                                             QString::fromLatin1(FindNeedle.toHex(' ')), big1g},
                                            cliOutput);
        if (seconds) cliFindRuns.push_back(*seconds);
    }
    QFile::remove(cliOutput);
    const std::optional<double> cliFind =
        cliFindRuns.size() == std::size_t(CommandRuns) ? std::optional(median(cliFindRuns)) : std::nullopt;
    const auto find = runChild({QStringLiteral("find"), big1g});
    QFile::remove(big1g);
    const QString worstFind = dir.filePath(QStringLiteral("worst-find.bin"));
    writeWorstFindFile(worstFind, WorstFindSize);
    cacheFile(worstFind);
    const auto findEsc = runChild({QStringLiteral("find-esc"), worstFind});
    QFile::remove(worstFind);

    // The map, on mixed data as grep reads it, then on a sparse file and a
    // dense one of as much data.
    const QString mixed = dir.filePath(QStringLiteral("map1g.bin"));
    writeMixedFile(mixed, MapMixedSize);
    cacheFile(mixed);
    const double mapGrep = grepSeconds(mixed, FindNeedle);
    const auto map = runChild({QStringLiteral("map"), mixed});
    const auto mapEsc = runChild({QStringLiteral("map-esc"), mixed});
    QFile::remove(mixed);
    const QString mapSparse = dir.filePath(QStringLiteral("map1t.bin"));
    const QString mapDense = dir.filePath(QStringLiteral("map64m.bin"));
    writeScatteredFile(mapSparse, MapSparseSize, MapSparsePieces, MapChunk);
    writeRandomFile(mapDense, MapDenseSize);
    cacheFile(mapDense); // the sparse file's data is cached as written: reading its holes would take long
    const auto mapPair = runChild({QStringLiteral("map"), mapSparse, mapDense});
    QFile::remove(mapSparse);
    QFile::remove(mapDense);

    const double engineWorst = std::max(engine.value("engine8_s"), engine.value("engine16_s"));
    const double engineWideWorst = std::max(engineWide.value("engine8_s"), engineWide.value("engine16_s"));
    std::printf("xxd -g1 -u on 64 MiB: %.3f s\n", xxd);
    std::printf("line builder, 8-bit: %.3f s, 16-bit: %.3f s\n", engine.value("engine8_s"), engine.value("engine16_s"));
    std::printf("line builder, %d-digit addresses, 8-bit: %.3f s, 16-bit: %.3f s\n", WideDigits,
                engineWide.value("engine8_s"), engineWide.value("engine16_s"));
    std::printf("To EOF through the main window: %.3f s, %g log lines\n", toEof.value("to_eof_s"), toEof.value("log_lines"));
    std::printf("resident memory: idle %.1f MiB, peak %.1f MiB\n", toEof.value("rss_idle_kib") / 1024,
                toEof.value("rss_peak_kib") / 1024);
    std::printf("Open + F12: 1.9 GiB sparse %.3f ms, 1 KiB %.3f ms\n", open.value("open_big_s") * 1e3,
                open.value("open_small_s") * 1e3);
    std::printf("Open + F12: 1 TiB sparse %.3f ms, 1 KiB %.3f ms\n", openHuge.value("open_big_s") * 1e3,
                openHuge.value("open_small_s") * 1e3);
    std::printf("grep -c -F -a on 1 GiB: %.3f s\n", grep);
    std::printf("Find through the main window on 1 GiB: %.3f s\n", find.value("find_s"));
    std::printf("resident memory during Find: idle %.1f MiB, peak %.1f MiB\n", find.value("find_rss_idle_kib") / 1024,
                find.value("find_rss_peak_kib") / 1024);
    std::printf("Find through the main window on 64 MiB: %.3f s\n", findDense.value("find_s"));
    std::printf("Find through the main window on 64 GiB sparse: %.3f s\n", findSparse.value("find_s"));
    std::printf("resident memory during sparse Find: idle %.1f MiB, peak %.1f MiB\n",
                findSparse.value("find_rss_idle_kib") / 1024, findSparse.value("find_rss_peak_kib") / 1024);
    std::printf("Edit write through the dialog (median of %d): with history %.3f ms, without %.3f ms\n", EditWrites,
                editWithHistoryMs, editWithoutMs);
    if (cliDump)
        std::printf("tolvex --dump on 64 MiB: %.3f s, xxd -g1 -u: %.3f s\n", cliDump->first, cliDump->second);
    if (cliSqueeze)
        std::printf("tolvex --dump --squeeze: 64 GiB sparse %.3f s, 64 MiB %.3f s\n", cliSqueeze->first,
                    cliSqueeze->second);
    if (cliFind) std::printf("tolvex --find --hex on 1 GiB: %.3f s\n", *cliFind);
    std::printf("grep -c -F -a on 1 GiB of mixed data: %.3f s\n", mapGrep);
    std::printf("Map to the exact picture through the main window on 1 GiB of mixed data: %.3f s\n",
                map.value("map_exact_s_0"));
    std::printf("longest wait of the main window's event loop during the map: %.1f ms, %.1f ms of it waiting for a "
                "processor; the longest less such waits: %.1f ms\n",
                map.value("map_gap_ms_0"), map.value("map_gap_processor_wait_ms_0"), map.value("map_stall_ms_0"));
    std::printf("resident memory during the map: idle %.1f MiB, peak %.1f MiB\n", map.value("map_rss_idle_kib") / 1024,
                map.value("map_rss_peak_kib") / 1024);
    std::printf("Map to the exact picture: 1 TiB sparse with 64 MiB of data %.3f s, 64 MiB %.3f s\n",
                mapPair.value("map_exact_s_0"), mapPair.value("map_exact_s_1"));
    std::printf("engine_vs_xxd: %.2f\n", engineWorst > 0 ? xxd / engineWorst : 0.0);
    std::printf("engine_wide_vs_xxd: %.2f\n", engineWideWorst > 0 ? xxd / engineWideWorst : 0.0);
    std::printf("to_eof_vs_xxd: %.2f\n", xxd > 0 ? toEof.value("to_eof_s") / xxd : 0.0);
    printFigure("esc_latency_ms", childFigure(esc, QStringLiteral("esc_latency_ms")), 1);
    std::printf("rss_growth_mib: %.1f\n", (toEof.value("rss_peak_kib") - toEof.value("rss_idle_kib")) / 1024);
    std::printf("open_big_vs_small: %.2f\n",
                open.value("open_small_s") > 0 ? open.value("open_big_s") / open.value("open_small_s") : 0.0);
    std::printf("open_huge_vs_small: %.2f\n", openHuge.value("open_small_s") > 0
                                                   ? openHuge.value("open_big_s") / openHuge.value("open_small_s")
                                                   : 0.0);

    std::printf("find_vs_grep: %.2f\n", grep > 0 ? find.value("find_s") / grep : 0.0);
    printFigure("find_esc_latency_ms", childFigure(findEsc, QStringLiteral("find_esc_latency_ms")), 1);
    std::printf("find_rss_growth_mib: %.1f\n", (find.value("find_rss_peak_kib") - find.value("find_rss_idle_kib")) / 1024);
    std::printf("find_sparse_vs_dense: %.2f\n",
                findDense.value("find_s") > 0 ? findSparse.value("find_s") / findDense.value("find_s") : 0.0);
    std::printf("find_sparse_rss_growth_mib: %.1f\n",
                (findSparse.value("find_rss_peak_kib") - findSparse.value("find_rss_idle_kib")) / 1024);
    std::printf("write_history_vs_none: %.2f\n", editWithoutMs > 0 ? editWithHistoryMs / editWithoutMs : 0.0);
    printFigure("cli_dump_vs_xxd", ratio(cliDump), 2);
    printFigure("cli_squeeze_sparse_vs_dense", ratio(cliSqueeze), 2);
    printFigure("cli_find_vs_grep", cliFind && grep > 0 ? std::optional(*cliFind / grep) : std::nullopt, 2);
    const auto mapExact = childFigure(map, QStringLiteral("map_exact_s_0"));
    printFigure("map_exact_vs_grep", mapExact && mapGrep > 0 ? std::optional(*mapExact / mapGrep) : std::nullopt, 2);
    const auto mapSparseExact = childFigure(mapPair, QStringLiteral("map_exact_s_0"));
    const auto mapDenseExact = childFigure(mapPair, QStringLiteral("map_exact_s_1"));
    printFigure("map_sparse_vs_dense",
                mapSparseExact && mapDenseExact && *mapDenseExact > 0 ? std::optional(*mapSparseExact / *mapDenseExact)
                                                                      : std::nullopt,
                2);
    const auto mapIdle = childFigure(map, QStringLiteral("map_rss_idle_kib"));
    const auto mapPeak = childFigure(map, QStringLiteral("map_rss_peak_kib"));
    printFigure("map_rss_growth_mib", mapIdle && mapPeak ? std::optional((*mapPeak - *mapIdle) / 1024) : std::nullopt, 1);
    printFigure("map_stall_ms", childFigure(map, QStringLiteral("map_stall_ms_0")), 1);
    printFigure("map_esc_latency_ms", childFigure(mapEsc, QStringLiteral("map_esc_latency_ms")), 1);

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

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// The map of the whole file: the classes of bytes, the cells' layout, the
// reading of a cell, and the window built in the background beside the main one.
#include "support/Fixture.h"
#include "support/LoopDevice.h"
#include "support/RandomBytes.h"

#include "core/map/CellClass.h"
#include "core/map/CellReader.h"
#include "core/map/MapCells.h"
#include "app/map/MapView.h"
#include "app/map/MapWindow.h"
#include "rtl/TextConv.h"
#include "rtl/UntypedFile.h"
#include "support/Files.h"
#include "support/Controls.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

QByteArray textBytes(qsizetype count)
{
    const QByteArray line = "The quick brown fox jumps over the lazy dog.\tLine ends follow.\r\n";
    QByteArray bytes;
    while (bytes.size() < count) bytes += line;
    return bytes.left(count);
}

QByteArray repeated(const QByteArray& unit, qsizetype count)
{
    QByteArray bytes;
    while (bytes.size() < count) bytes += unit;
    return bytes.left(count);
}

CellClass classOf(const QByteArray& bytes)
{
    ByteCounts counts;
    counts.add(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    return ClassOf(counts);
}

double entropyOf(const QByteArray& bytes)
{
    ByteCounts counts;
    counts.add(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    return EntropyBits(counts);
}

// Runs the events until `done` or 20 s have passed.
bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 20000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// 64 KiB of each kind, in this order: a hole, zeros written, FF, text, random bytes.
constexpr qsizetype Region = 64 * 1024;
const CellClass RegionClasses[] = {CellClass::Hole, CellClass::Zeros, CellClass::Erased, CellClass::Text,
                                   CellClass::HighEntropy};

class MapTest : public TolvexTest {
protected:
    QString writeKinds()
    {
        const QString name = path(QStringLiteral("kinds.bin"));
        const QByteArray written =
            QByteArray(Region, '\0') + QByteArray(Region, '\xFF') + textBytes(Region) + RandomBytes(Region);
        EXPECT_TRUE(MakeSparse(name, 5 * Region, {{Region, written}}));
        return name;
    }
    // Whether the file system keeps the first region as a hole.
    static bool hasHole(const QString& name)
    {
        rtl::UntypedFile file;
        file.open(name, rtl::FileAccess::ReadOnly);
        return file.dataFrom(0) == Region;
    }
    MapWindow* openMap(const QString& name)
    {
        open(name);
        mainWindow().mapAction()->trigger();
        MapWindow* map = mainWindow().mapWindow();
        EXPECT_NE(map, nullptr);
        EXPECT_TRUE(waitFor([map] { return map->phase() == MapBuilder::Phase::Exact; }))
            << map->stateText().toStdString();
        return map;
    }
};

} // namespace

// Each kind of bytes has its class; random bytes are high entropy whatever
// the size of the range, since the small sample's bias is corrected.
TEST(CellClassTest, EachKindOfBytesHasItsClassWhateverTheSize)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        CellClass expected;
    };
    const Case cases[] = {
        {"nothing", QByteArray(), CellClass::Unread},
        {"zeros", QByteArray(4096, '\0'), CellClass::Zeros},
        {"FF", QByteArray(4096, '\xFF'), CellClass::Erased},
        {"text", textBytes(4096), CellClass::Text},
        {"text with a few other bytes", textBytes(4000) + QByteArray(96, '\x01'), CellClass::Text},
        {"a short text padded with zeros", textBytes(1000) + QByteArray(3096, '\0'), CellClass::Text},
        {"a few letters among zeros", QByteArray(4000, '\0') + "abc", CellClass::LowEntropy},
        {"two byte values", repeated("\x01\x02", 4096), CellClass::LowEntropy},
        {"zeros with a little else", QByteArray(3900, '\0') + RandomBytes(196), CellClass::LowEntropy},
        {"32 byte values, evenly", repeated(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"
                                                                 "101112131415161718191a1b1c1d1e1f"),
                                            4096),
         CellClass::Mixed},
        {"random, 256 B", RandomBytes(256), CellClass::HighEntropy},
        {"random, 1 KiB", RandomBytes(1024), CellClass::HighEntropy},
        {"random, 1 MiB", RandomBytes(1024 * 1024), CellClass::HighEntropy},
    };
    for (const Case& c : cases) EXPECT_EQ(classOf(c.bytes), c.expected) << c.what;

    // The corrected entropy of random bytes is about 8, in 1 KiB as in 4 MiB.
    EXPECT_NEAR(entropyOf(RandomBytes(1024)), 8.0, 0.15);
    EXPECT_NEAR(entropyOf(RandomBytes(4 * 1024 * 1024)), 8.0, 0.01);
    EXPECT_NEAR(entropyOf(repeated("\x01\x02", 4096)), 1.0, 0.01);
    EXPECT_EQ(entropyOf(QByteArray(100, 'x')), 0.0);
}

TEST(MapCellsTest, CellsAreEqualMultiplesOfADumpAndNoMoreThanFit)
{
    struct Case {
        std::int64_t size;
        int maxCells;
        std::int64_t cellBytes;
        int count;
    };
    const Case cases[] = {
        {0, 100, 256, 0},
        {1, 100, 256, 1},
        {256, 100, 256, 1},
        {257, 100, 256, 2},
        {100 * 1024, 100, 1024, 100},
        {100 * 1024, 90, 1280, 80},         // 1138 a cell would fit: 1280 is the granule's multiple
        {100 * 1024, 4000, 256, 400},       // never below 256
        {std::int64_t(1) << 40, 5000, 219902464, 5000},
        {(std::int64_t(1) << 40) + 1, 1, (std::int64_t(1) << 40) + 256, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " in " + std::to_string(c.maxCells));
        const MapCells cells = CellsFor(c.size, c.maxCells);
        EXPECT_EQ(cells.cellBytes, c.cellBytes);
        EXPECT_EQ(cells.count, c.count);
        EXPECT_LE(cells.count, c.maxCells);
        if (cells.count == 0) continue;
        EXPECT_EQ(cells.end(cells.count - 1), c.size);
        EXPECT_EQ(cells.cellOf(c.size - 1), cells.count - 1);
        EXPECT_EQ(cells.cellOf(c.size), -1);
    }
}

// A cell read whole or from a sample has the class of its bytes; a hole is
// never read.
TEST_F(MapTest, ACellReadWholeOrSampledHasTheClassOfItsBytes)
{
    const QString name = writeKinds();
    const bool hole = hasHole(name);
    rtl::UntypedFile file;
    file.open(name, rtl::FileAccess::ReadOnly);
    const std::atomic<bool> stop{false};
    std::vector<std::uint8_t> buffer;
    for (const std::int64_t sample : {std::int64_t(0), std::int64_t(4096)}) {
        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE("region " + std::to_string(k) + ", sample " + std::to_string(sample));
            std::atomic<std::int64_t> read{0};
            const CellFigure figure = ReadCell(file, k * Region, (k + 1) * Region, sample, stop, read, buffer);
            EXPECT_EQ(figure.cellClass, k == 0 && !hole ? CellClass::Zeros : RegionClasses[k]);
            EXPECT_EQ(read, k == 0 && hole ? 0 : sample == 0 ? Region : sample);
            EXPECT_EQ(figure.exact, sample == 0 || (k == 0 && hole));
        }
    }
    if (!hole) GTEST_SKIP() << "SKIPPED in part: this file system keeps no holes";
    // Half hole and half zeros written: the hole counts as zeros, unread.
    std::atomic<std::int64_t> read{0};
    const CellFigure straddling = ReadCell(file, Region / 2, Region + Region / 2, 0, stop, read, buffer);
    EXPECT_EQ(straddling.cellClass, CellClass::Zeros);
    EXPECT_EQ(read, Region / 2);
}

// The map window builds in the background to an exact picture, tells each
// cell's class when hovered, follows the pointer, and a click or Enter takes
// the pointer to a cell and dumps from there.
TEST_F(MapTest, TheMapShowsEachRegionAndAChosenCellMovesThePointerAndDumps)
{
    const QString name = writeKinds();
    const bool hole = hasHole(name);
    MapWindow* map = openMap(name);
    ASSERT_NE(map, nullptr);
    MapView* view = map->view();
    const MapCells& cells = view->cells();
    ASSERT_GT(cells.count, 0);
    EXPECT_EQ(cells.fileSize, 5 * Region);
    EXPECT_EQ(Label(*map, "stateLabel")->text(), QStringLiteral("Exact picture: every byte read."));
    EXPECT_EQ(Label(*map, "cellLabel")->text(), QStringLiteral("A cell: %1 bytes (%2)")
                                                     .arg(rtl::IntToHex8(std::int32_t(cells.cellBytes)))
                                                     .arg(cells.cellBytes));
    for (int cell = 0; cell < cells.count; ++cell) {
        const int region = int(cells.start(cell) / Region);
        if (cells.cellOf((region + 1) * Region - 1) != cell && cells.start(cell) + cells.cellBytes > (region + 1) * Region)
            continue; // a cell over two regions
        const CellClass expected = region == 0 && !hole ? CellClass::Zeros : RegionClasses[region];
        ASSERT_EQ(view->figures()[std::size_t(cell)].cellClass, expected) << "cell " << cell;
        EXPECT_TRUE(view->figures()[std::size_t(cell)].exact);
    }
    const int textCell = cells.cellOf(3 * Region);
    EXPECT_TRUE(view->cellText(textCell).startsWith(
        QStringLiteral("%1-%2  Text, ").arg(rtl::IntToHex8(std::int32_t(cells.start(textCell))),
                                            rtl::IntToHex8(std::int32_t(cells.end(textCell) - 1)))))
        << view->cellText(textCell).toStdString();
    EXPECT_TRUE(view->cellText(textCell).endsWith(QStringLiteral(" bits a byte")));

    // The pointer's cell is marked, and follows it.
    EXPECT_EQ(view->pointerCell(), 0);
    goTo(QString::number(4 * Region + 5, 16));
    EXPECT_EQ(view->pointerCell(), cells.cellOf(4 * Region + 5));

    // A click: the pointer at the cell's first address, as Go to puts it, and the dump from there.
    const int randomCell = cells.cellOf(4 * Region + 300);
    QTest::mouseClick(view, Qt::LeftButton, {}, view->grid().cellRect(randomCell).center());
    const QString address = rtl::IntToHex8(std::int32_t(cells.start(randomCell)));
    EXPECT_EQ(mainWindow().file().pointer(), cells.start(randomCell) + 256);
    const QStringList lines = log();
    const qsizetype moved = lines.indexOf(QStringLiteral("** Internal file pointer: ") + address);
    ASSERT_GE(moved, 0) << lines.join(u'\n').toStdString();
    ASSERT_GT(lines.size(), moved + 2);
    EXPECT_TRUE(lines[moved + 2].startsWith(address + u':')) << lines[moved + 2].toStdString();
    EXPECT_EQ(view->pointerCell(), cells.cellOf(cells.start(randomCell) + 256));

    // The keyboard: the cursor one cell on, then Enter.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(view->cursorCell(), randomCell + 1);
    EXPECT_EQ(mainWindow().file().pointer(), cells.start(randomCell + 1) + 256);
    EXPECT_TRUE(view->accessibleDescription().startsWith(rtl::IntToHex8(std::int32_t(cells.start(randomCell + 1)))));
    EXPECT_TRUE(platform.exceptions.empty());
}

// An edit redraws the cells it touched; Esc, closing the file or the map's
// window stop the work, with no thread left running.
TEST_F(MapTest, AnEditRedrawsItsCellAndStoppingLeavesNothingRunning)
{
    const QString name = writeKinds();
    MapWindow* map = openMap(name);
    ASSERT_NE(map, nullptr);
    MapView* view = map->view();
    const int zeroCell = view->cells().cellOf(Region + Region / 2);
    ASSERT_EQ(view->figures()[std::size_t(zeroCell)].cellClass, CellClass::Zeros);
    const QByteArray text = textBytes(view->cells().cellBytes);
    ASSERT_FALSE(mainWindow().file().writeAt(view->cells().start(zeroCell), text.constData(), std::int32_t(text.size()),
                                            QStringLiteral("Edit")));
    EXPECT_TRUE(waitFor([&] { return view->figures()[std::size_t(zeroCell)].cellClass == CellClass::Text; }));
    EXPECT_EQ(view->figures()[std::size_t(zeroCell - 1)].cellClass, CellClass::Zeros) << "its neighbour stays";

    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(map->builder().running());
    // Stopped, an edit leaves its cell unread rather than showing what it held.
    const int ffCell = view->cells().cellOf(2 * Region);
    ASSERT_FALSE(mainWindow().file().writeAt(view->cells().start(ffCell), "x", 1, QStringLiteral("Edit")));
    EXPECT_EQ(view->figures()[std::size_t(ffCell)].cellClass, CellClass::Unread);

    mainWindow().mapAction()->trigger(); // built again
    EXPECT_TRUE(map->builder().running());
    mainWindow().file().close();
    open(name); // closing the file stops the map's work, and the new one is mapped
    EXPECT_TRUE(map->builder().running());
    map->close();
    EXPECT_FALSE(map->builder().running());
}

// "Save picture..." writes a PNG of the map with its legend, under the name chosen.
TEST_F(MapTest, SavePictureWritesAPng)
{
    const QString name = writeKinds();
    MapWindow* map = openMap(name);
    ASSERT_NE(map, nullptr);
    const QString picture = path(QStringLiteral("map.png"));
    platform.fileAnswers.push_back(picture);
    Button(*map, "saveButton")->click();
    QImage image;
    ASSERT_TRUE(image.load(picture, "PNG"));
    EXPECT_GE(image.width(), map->view()->grid().columns * MapGrid::Pitch);
    // The colour of the random region is in it.
    bool highEntropyShown = false;
    for (int y = 0; y < image.height() && !highEntropyShown; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)) == CellColour(CellClass::HighEntropy)) highEntropyShown = true;
    EXPECT_TRUE(highEntropyShown);
    EXPECT_TRUE(platform.messages.empty());
}

// The map goes wherever the window reads: a read-only run, a file over 4 GiB
// (its addresses with the log's digits, its holes unread) and a disk.
TEST_F(MapTest, TheMapWorksInAReadOnlyRunOverFourGiBAndOnADisk)
{
    constexpr std::int64_t FourGiB = std::int64_t(1) << 32;
    const QString big = path(QStringLiteral("big.bin"));
    // More text than a cell of this file holds.
    ASSERT_TRUE(MakeSparse(big, FourGiB + 16 * 1024 * 1024, {{FourGiB, textBytes(8 * 1024 * 1024)}}));
    mainWindow().setReadOnlyRun();
    MapWindow* map = openMap(big);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(mainWindow().file().isReadOnly());
    const MapView* view = map->view();
    const int textCell = view->cells().cellOf(FourGiB + 4 * 1024 * 1024);
    EXPECT_EQ(view->figures()[std::size_t(textCell)].cellClass, CellClass::Text);
    EXPECT_EQ(view->figures()[0].cellClass, CellClass::Hole);
    EXPECT_TRUE(view->cellText(textCell).startsWith(
        rtl::IntToHex(std::uint64_t(view->cells().start(textCell)), 9) + u'-'))
        << view->cellText(textCell).toStdString();
    EXPECT_LE(map->builder().bytesRead(), 16 * 1024 * 1024) << "the holes are not read";

}

// On a disk the window holds open for writing, the map reads through a
// read-only descriptor of its own.
TEST_F(MapTest, TheMapReadsADiskTheWindowHoldsForWriting)
{
    const QString kinds = writeKinds();
    loopdev::LoopDevice loop;
    if (const QString why = loop.attach(kinds); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    MapWindow* map = openMap(loop.name());
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(mainWindow().file().bytes().isBlockDevice());
    ASSERT_FALSE(mainWindow().file().isReadOnly());
    const MapView* view = map->view();
    for (int k = 1; k < 5; ++k)
        EXPECT_EQ(view->figures()[std::size_t(view->cells().cellOf(k * Region + Region / 2))].cellClass, RegionClasses[k]);
    map->close();
    EXPECT_FALSE(map->builder().running());
    mainWindow().file().close();
    EXPECT_TRUE(loop.detach());
}

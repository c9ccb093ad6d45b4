// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// Dump > Compare with...: the window beside the main one, the list and the
// summary as the work in the background finds them, the picture, a chosen
// range or place, and what stops the work.
#include "app/compare/CompareTest.h"

#include "app/compare/DifferenceStripView.h"
#include "support/FaultInjection.h"
#include "support/LoopDevice.h"

#include <QProgressBar>
#include <QTest>

namespace {

using State = CompareWindow::State;

} // namespace

// Both names and sizes show, and whether the sizes differ; the window is
// not modal and stands beside the main one; the start is 0.
TEST_F(CompareTest, TheWindowShowsBothFilesAndWhetherTheirSizesDiffer)
{
    const QString mine = writeFile(QStringLiteral("mine.bin"), counting(100));
    struct Case {
        int otherSize;
        const char* sizes;
    };
    const Case cases[] = {
        {100, "The sizes are equal."},
        {120, "The sizes differ: the other file is 20 bytes longer."},
        {99, "The sizes differ: the other file is 1 byte shorter."},
    };
    open(mine);
    mainWindow().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.otherSize);
        const QString other = writeFile(QStringLiteral("other%1.bin").arg(c.otherSize), counting(c.otherSize));
        CompareWindow* window = compared(other);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->objectName(), "compareWindow");
        EXPECT_EQ(window->windowTitle(), "Compare");
        EXPECT_FALSE(window->isModal());
        EXPECT_FALSE(window->frameGeometry().intersects(mainWindow().frameGeometry()));
        EXPECT_EQ(Label(*window, "fileLabel")->text(),
                  QStringLiteral("This file: %1, 100 bytes (00000064)").arg(mine));
        EXPECT_EQ(Label(*window, "otherLabel")->text(),
                  QStringLiteral("Other file: %1, %2 bytes (%3)")
                      .arg(other)
                      .arg(c.otherSize)
                      .arg(QStringLiteral("%1").arg(c.otherSize, 8, 16, QLatin1Char('0')).toUpper()));
        EXPECT_EQ(Label(*window, "sizesLabel")->text(), QString::fromLatin1(c.sizes));
        EXPECT_EQ(Field(*window, "startField")->text(), "00000000");
        EXPECT_EQ(window->state(), State::Done);
        EXPECT_EQ(Label(*window, "stateLabel")->text(), "Done: every byte compared.");
        EXPECT_TRUE(mainWindow().nextDifferenceAction()->isEnabled());
        EXPECT_TRUE(mainWindow().previousDifferenceAction()->isEnabled());
    }
    EXPECT_TRUE(platform.exceptions.empty());
    EXPECT_TRUE(platform.messages.empty());
    ASSERT_FALSE(platform.fileRequests.empty());
    EXPECT_EQ(platform.fileRequests.back().title, "Compare with");
}

// The ranges that differ, in address order, with their first bytes on both
// sides; the summary counts them and the bytes past the shorter file; the
// picture shows where they are.
TEST_F(CompareTest, TheListAndTheSummaryHoldEveryRangeThatDiffers)
{
    const QByteArray base = counting(100);
    struct Case {
        const char* what;
        QByteArray theirs;
        QString start; // typed in the start field, then Enter; empty: 0
        std::vector<QStringList> rows;
        const char* summary;
    };
    const Case cases[] = {
        {"equal", base, {}, {}, "No byte differs."},
        {"the first and the last byte",
         inverted(base, {{0, 1}, {99, 1}}),
         {},
         {{"00000000", "1", "00", "FF"}, {"00000063", "1", "63", "9C"}},
         "2 ranges differ, 2 bytes in all."},
        {"a run across lines",
         inverted(base, {{0x0C, 0x18}}),
         {},
         {{"0000000C", "24", "0C 0D 0E 0F 10 11 12 13 ...", "F3 F2 F1 F0 EF EE ED EC ..."}},
         "1 range differs, 24 bytes in all."},
        {"a longer other file", base + "more", {}, {}, "No byte differs. 4 bytes of the other file lie past the end of "
                                                        "the open file."},
        {"a shorter other file",
         inverted(base.left(90), {{50, 2}}),
         {},
         {{"00000032", "2", "32 33", "CD CC"}},
         "1 range differs, 2 bytes in all. 10 bytes of the open file lie past the end of the other."},
        {"a start in the other file",
         "header" + inverted(base, {{0x30, 1}}),
         "6",
         {{"00000030", "1", "30", "CF"}},
         "1 range differs, 1 byte in all."},
    };
    open(writeFile(QStringLiteral("mine.bin"), base));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompareWindow* window = compared(writeFile(QStringLiteral("theirs.bin"), c.theirs));
        ASSERT_NE(window, nullptr);
        if (!c.start.isEmpty()) {
            QLineEdit* start = Field(*window, "startField");
            start->setText(c.start);
            QTest::keyClick(start, Qt::Key_Return);
            EXPECT_TRUE(finished(*window));
            EXPECT_EQ(start->text(), "00000006");
        }
        EXPECT_EQ(rows(*window), c.rows);
        EXPECT_EQ(Label(*window, "summaryLabel")->text(), QString::fromLatin1(c.summary));

        // Every byte of the strip has its state: each part here is one byte.
        const DifferenceStrip& strip = window->strip();
        ASSERT_EQ(strip.partBytes(), 1);
        const std::int64_t otherLength = c.theirs.size() - c.start.toInt(nullptr, 16);
        const std::int64_t compared = std::min<std::int64_t>(100, otherLength);
        EXPECT_EQ(strip.end(), std::max<std::int64_t>(100, otherLength));
        for (std::int64_t at = 0; at < strip.end(); ++at) {
            const bool differs = at < compared && base.at(at) != c.theirs.at(at + c.start.toInt(nullptr, 16));
            const StripState expected = at >= compared ? StripState::Past
                                        : differs      ? StripState::Differs
                                                       : StripState::Equal;
            ASSERT_EQ(strip.state(at, at + 1), expected) << at;
        }
    }
    EXPECT_TRUE(platform.exceptions.empty());
    EXPECT_TRUE(platform.messages.empty());
}

// Past the list's room the ranges are counted all the same: the list stops,
// and says so, the summary and the picture go on to the end.
TEST_F(CompareTest, TheListStopsAtItsCapAndTheCountingGoesOn)
{
    std::vector<std::pair<qsizetype, qsizetype>> every3;
    for (qsizetype at = 0; at < 300; at += 3) every3.emplace_back(at, 1);
    const QString theirs = writeFile(QStringLiteral("theirs.bin"), inverted(counting(300), every3));
    open(writeFile(QStringLiteral("mine.bin"), counting(300)));
    CompareWindow window(mainWindow().file(), nullptr, 10);
    ASSERT_TRUE(window.compareWith(theirs));
    EXPECT_TRUE(finished(window));
    const std::vector<QStringList> listed = rows(window);
    ASSERT_EQ(listed.size(), 10u);
    EXPECT_EQ(listed.front()[0], "00000000");
    EXPECT_EQ(listed.back()[0], "0000001B");
    EXPECT_EQ(window.summaryText(), "100 ranges differ, 100 bytes in all. The list holds the first 10 ranges only.");
    EXPECT_EQ(window.strip().state(297, 298), StripState::Differs) << "the picture goes on past the list";
    EXPECT_EQ(window.strip().state(298, 300), StripState::Equal);
}

// Two hundred thousand ranges reach the window in a few batches, not a call
// each, and the list keeps the first hundred thousand of them.
TEST_F(CompareTest, ManyRangesComeInBatchesUpToTheListsRoom)
{
    constexpr int Size = 400000;
    std::vector<std::pair<qsizetype, qsizetype>> everyOther;
    for (qsizetype at = 0; at < Size; at += 2) everyOther.emplace_back(at, 1);
    const QString theirs = writeFile(QStringLiteral("theirs.bin"), inverted(counting(Size), everyOther));
    open(writeFile(QStringLiteral("mine.bin"), counting(Size)));
    platform.fileAnswers.push_back(theirs);
    mainWindow().compareAction()->trigger();
    CompareWindow* window = mainWindow().compareWindow();
    ASSERT_NE(window, nullptr);
    int inserts = 0;
    QObject::connect(window->listView()->model(), &QAbstractItemModel::rowsInserted, window, [&] { ++inserts; });
    EXPECT_TRUE(finished(*window));
    EXPECT_EQ(window->listView()->model()->rowCount(), 100000);
    EXPECT_EQ(window->summaryText(),
              "200000 ranges differ, 200000 bytes in all. The list holds the first 100000 ranges only.");
    EXPECT_GE(inserts, 1);
    EXPECT_LE(inserts, 100) << "a batch now and then, not a call a range";
}

// A click on a range, or Enter on it, takes the pointer to its first
// address as Go to does and dumps from there; a click in the picture does
// the same for the place clicked.
TEST_F(CompareTest, AChosenRangeOrPlaceMovesThePointerAndDumps)
{
    const QByteArray base = counting(0x400);
    open(writeFile(QStringLiteral("mine.bin"), base));
    CompareWindow* window = compared(writeFile(QStringLiteral("theirs.bin"), inverted(base, {{0x20, 2}, {0x300, 1}})));
    ASSERT_NE(window, nullptr);
    QTreeView* list = window->listView();
    const auto expectDumpedFrom = [this](const QString& address) {
        const QStringList lines = log();
        const qsizetype moved = lines.lastIndexOf(QStringLiteral("** Internal file pointer: ") + address);
        ASSERT_GE(moved, 0) << lines.join(u'\n').toStdString();
        ASSERT_GT(lines.size(), moved + 2);
        EXPECT_TRUE(lines[moved + 2].startsWith(address + u':')) << lines[moved + 2].toStdString();
    };

    const QModelIndex second = list->model()->index(1, DifferenceModel::LengthColumn);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(second).center());
    expectDumpedFrom(QStringLiteral("00000300"));
    EXPECT_EQ(mainWindow().file().pointer(), 0x400);

    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Return);
    expectDumpedFrom(QStringLiteral("00000020"));
    EXPECT_EQ(mainWindow().file().pointer(), 0x120);

    DifferenceStripView* strip = window->stripView();
    ASSERT_GT(strip->width(), 0);
    const QPoint place = strip->pointOf(0x200);
    const std::int64_t clicked = strip->addressAt(place.x());
    EXPECT_NEAR(double(clicked), double(0x200), double(0x400) / strip->width() + 1);
    QTest::mouseClick(strip, Qt::LeftButton, {}, place);
    expectDumpedFrom(QStringLiteral("%1").arg(clicked, 8, 16, QLatin1Char('0')).toUpper());
    EXPECT_EQ(mainWindow().file().pointer(), clicked + 0x100);
    EXPECT_TRUE(strip->columnText(place.x()).endsWith(": equal")) << strip->columnText(place.x()).toStdString();
    EXPECT_TRUE(platform.exceptions.empty());
}

// The other file opens for reading only, whatever the run: one that nobody
// may write compares, and so does a disk.
TEST_F(CompareTest, TheOtherFileOpensForReadingOnlyAndMayBeADisk)
{
    const QByteArray image = counting(64 * 1024);
    open(writeFile(QStringLiteral("mine.bin"), inverted(image, {{0x1234, 2}})));
    const QString locked = writeFile(QStringLiteral("locked.bin"), image);
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    CompareWindow* window = compared(locked);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(rows(*window), (std::vector<QStringList>{{"00001234", "2", "CB CA", "34 35"}}));

    loopdev::LoopDevice loop;
    if (const QString why = loop.attach(path(QStringLiteral("locked.bin")), true); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    window = compared(loop.name());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Label(*window, "otherLabel")->text(), QStringLiteral("Other file: %1, 65536 bytes (00010000)").arg(loop.name()));
    EXPECT_EQ(rows(*window), (std::vector<QStringList>{{"00001234", "2", "CB CA", "34 35"}}));
    window->close();
    mainWindow().file().close();
    EXPECT_TRUE(loop.detach());
    EXPECT_TRUE(platform.exceptions.empty());
}

// The open file itself, by its name or another, is said to be so at once:
// nothing is read and no comparison opens.
TEST_F(CompareTest, AFileIsNeverComparedWithItself)
{
    const QString mine = writeFile(QStringLiteral("mine.bin"), counting(64));
    ASSERT_TRUE(QFile::link(mine, path(QStringLiteral("link.bin"))));
    open(mine);
    for (const QString& same : {mine, path(QStringLiteral("link.bin"))}) {
        SCOPED_TRACE(same.toStdString());
        platform.clearRecords();
        const InjectedFaults calls;
        EXPECT_EQ(compareWith(same), nullptr);
        EXPECT_EQ(calls.reads, 0);
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].text,
                  QStringLiteral("\"%1\" is the open file itself: there is nothing to compare.").arg(same));
        EXPECT_FALSE(mainWindow().nextDifferenceAction()->isEnabled());
        EXPECT_FALSE(mainWindow().compareWindow()->isOpen());
    }
    EXPECT_TRUE(platform.exceptions.empty());
}

// Esc, Close, closing the window, closing the file or opening another stop a
// comparison at once; its thread ends long before the end, and nothing it had
// found by then shows afterwards.
TEST_F(CompareTest, StoppingAComparisonEndsItsThreadAtOnce)
{
    // Eight TiB of holes, the other's with a block of zeros written every
    // 64 MiB: a hole both hold is passed in one step, so these are what
    // make it last, some seconds of reads and seeks.
    constexpr std::int64_t Size = std::int64_t(8) << 40;
    constexpr std::int64_t Every = std::int64_t(64) << 20;
    const QString mine = path(QStringLiteral("mine.bin")), theirs = path(QStringLiteral("theirs.bin"));
    FilePieces zeros;
    for (std::int64_t at = 0; at < Size - Every; at += Every) zeros.push_back({at, QByteArray(1, '\0')});
    zeros.push_back({Size - 1, "b"});
    if (!MakeSparse(mine, Size, {{Size - 1, "a"}}) || !MakeSparse(theirs, Size, zeros))
        GTEST_SKIP() << "SKIPPED: this file system refuses a file of 8 TiB";
    const QString another = writeFile(QStringLiteral("another.bin"), "another");
    struct Case {
        const char* how;
        std::function<void(CompareWindow&)> stop;
        State after;
        bool visible;
    };
    const Case cases[] = {
        {"Esc", [](CompareWindow& w) { QTest::keyClick(w.listView(), Qt::Key_Escape); }, State::Stopped, true},
        {"Close", [](CompareWindow& w) { Button(w, "closeButton")->click(); }, State::NoComparison, false},
        {"closing the window", [](CompareWindow& w) { w.close(); }, State::NoComparison, false},
        {"closing the file",
         [this](CompareWindow&) {
             platform.fileAnswers.push_back(std::nullopt); // File > Open, cancelled
             mainWindow().openAction()->trigger();
         },
         State::NoComparison, true},
        {"opening another file", [&](CompareWindow&) { open(another); }, State::NoComparison, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        open(mine);
        CompareWindow* window = compareWith(theirs);
        ASSERT_NE(window, nullptr);
        auto* bar = Named<QProgressBar>(*window, "progressBar");
        ASSERT_TRUE(waitFor([&] { return bar->value() > 0; }));
        EXPECT_TRUE(Label(*window, "stateLabel")->text().startsWith("Comparing: "));
        EXPECT_EQ(window->strip().state(Size - 1, Size), StripState::NotCompared);

        c.stop(*window);
        EXPECT_EQ(window->state(), c.after) << window->stateText().toStdString();
        EXPECT_EQ(window->isVisible(), c.visible);
        EXPECT_EQ(mainWindow().nextDifferenceAction()->isEnabled(), c.after == State::Stopped);
        EXPECT_TRUE(waitFor([&] { return !window->job().busy(); })) << "the thread goes on";
        EXPECT_LT(window->job().bytesDone(), Size / 2);
        QCoreApplication::processEvents();
        EXPECT_EQ(window->state(), c.after);
        if (c.after == State::Stopped) {
            EXPECT_TRUE(Label(*window, "stateLabel")->text().startsWith("Stopped: "));
            EXPECT_EQ(window->summaryText(), "No byte differs so far.");
            window->close();
        } else {
            EXPECT_TRUE(rows(*window).empty());
            EXPECT_EQ(window->summaryText(), "");
        }
    }
    EXPECT_TRUE(platform.exceptions.empty());
}

// A difference in the first or the last byte shows in the strip's first or
// last column: nothing is painted over them.
TEST(DifferenceStripViewTest, TheFirstAndTheLastColumnsShowTheirDifferences)
{
    const CompareSpan span{0, 1 << 20, 0};
    DifferenceStrip strip(span, span.end());
    strip.add(strip.partOf(0), 1);
    strip.add(strip.partOf(span.end() - 1), 1);
    strip.setCompared(span.end());
    DifferenceStripView view;
    view.resize(300, 20);
    view.setStrip(&strip);
    const QImage picture = view.grab().toImage();
    for (const int x : {0, picture.width() - 1})
        for (const int y : {0, picture.height() / 2, picture.height() - 1})
            EXPECT_EQ(picture.pixelColor(x, y), StripColour(StripState::Differs)) << x << "," << y;
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), StripColour(StripState::Equal));
}

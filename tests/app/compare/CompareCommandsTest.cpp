// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// The commands on an open comparison: Next and Previous difference, from
// wherever the pointer stands, and Take theirs, through the history.
#include "app/compare/CompareTest.h"

#include "app/checksum/ChecksumDialog.h"
#include "app/map/MapWindow.h"
#include "cli/CompareCommand.h"
#include "support/CliRun.h"
#include "core/Texts.h"
#include "core/compare/TakeTheirs.h"
#include "core/history/HistoryFile.h"
#include "core/history/PutBack.h"

#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

QString hex8(std::int64_t address)
{
    return QStringLiteral("%1").arg(address, 8, 16, QLatin1Char('0')).toUpper();
}

std::vector<HistoryEntry> historyOf(const QString& name)
{
    rtl::UntypedFile opened;
    opened.open(name, rtl::FileAccess::ReadOnly);
    return HistoryFile::Of(name, opened).entries();
}

class CompareCommandsTest : public CompareTest {
protected:
    // Ranges of the fixture: a first, one alone, one across lines and the file's last byte.
    static constexpr std::int64_t Size = 0x400;
    const std::vector<std::pair<qsizetype, qsizetype>> ranges{{0x10, 4}, {0x100, 1}, {0x1F0, 0x20}, {0x3FF, 1}};

    CompareWindow* openPair()
    {
        open(writeFile(QStringLiteral("mine.bin"), counting(Size)));
        return compared(writeFile(QStringLiteral("theirs.bin"), inverted(counting(Size), ranges)));
    }

    // Selects the listed range at `row` and clicks Take theirs.
    static void takeTheirs(CompareWindow& window, int row)
    {
        window.listView()->setCurrentIndex(window.listView()->model()->index(row, 0));
        QTest::mouseClick(Button(window, "takeTheirsButton"), Qt::LeftButton);
    }
};

} // namespace

// From before, inside and after a range and at the ends of the file, F6 and
// Shift+F6 go to the range after (before) the current one as Go to then Next
// 256 bytes would: the current range is the one they showed, while nothing
// else moved the pointer, else the one that holds the pointer. Where there is
// none, the log says so and the pointer stays.
TEST_F(CompareCommandsTest, NextAndPreviousDifferenceFromAnywhere)
{
    ASSERT_NE(openPair(), nullptr);
    struct Case {
        std::optional<std::int64_t> goTo; // Go to first, or on from the last step
        Direction direction;
        std::optional<std::int64_t> found; // nothing: none that way
        std::int64_t from = 0;             // then: where the log says it looked from
    };
    constexpr auto Next = Direction::Next, Previous = Direction::Previous;
    const Case cases[] = {
        {0, Next, 0x10},           // before the first
        {std::nullopt, Next, 0x100}, // on from the one shown, though the dump moved the pointer past it
        {std::nullopt, Previous, 0x10},
        {std::nullopt, Previous, std::nullopt, 0x10},
        {0x12, Previous, std::nullopt, 0x10}, // inside the first: from its start
        {0x12, Next, 0x100},
        {0x1F5, Next, 0x3FF},      // inside a range across lines
        {0x1F5, Previous, 0x100},
        {0x300, Next, 0x3FF},      // between two
        {0x300, Previous, 0x1F0},
        {0x3FF, Next, std::nullopt, 0x3FF}, // the last byte
        {Size, Next, std::nullopt, Size},    // the end
        {Size, Previous, 0x3FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.goTo ? "from " + hex8(*c.goTo).toStdString() : std::string("on")) +
                     (c.direction == Next ? ", next" : ", previous"));
        if (c.goTo) goTo(QString::number(*c.goTo, 16));
        const std::int64_t before = mainWindow().file().pointer();
        (c.direction == Next ? mainWindow().nextDifferenceAction() : mainWindow().previousDifferenceAction())->trigger();
        if (c.found) {
            const QStringList lines = log();
            const qsizetype moved = lines.lastIndexOf("** Internal file pointer: " + hex8(*c.found));
            ASSERT_GE(moved, 0) << lines.join(u'\n').toStdString();
            ASSERT_GT(lines.size(), moved + 3);
            EXPECT_EQ(lines[moved + 1], "");
            EXPECT_TRUE(lines[moved + 2].startsWith(hex8(*c.found) + ':')) << lines[moved + 2].toStdString();
            EXPECT_EQ(mainWindow().file().pointer(), std::min(*c.found + 256, Size));
        } else {
            EXPECT_EQ(lastLines(2),
                      (QStringList{QStringLiteral("** No difference %1 %2.")
                                       .arg(c.direction == Next ? "after" : "before", hex8(c.from)),
                                   ""}));
            EXPECT_EQ(mainWindow().file().pointer(), before);
        }
    }
    EXPECT_TRUE(platform.exceptions.empty());
    EXPECT_TRUE(platform.messages.empty());
}

// F6 and Shift+F6 work from the Compare window too.
TEST_F(CompareCommandsTest, F6FromTheCompareWindow)
{
    CompareWindow* window = openPair();
    ASSERT_NE(window, nullptr);
    window->show();
    QApplication::setActiveWindow(window);
    window->listView()->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    EXPECT_TRUE(log().contains("** Internal file pointer: 00000010"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(lastLines(2), (QStringList{"** No difference before 00000010.", ""}));
    EXPECT_TRUE(platform.exceptions.empty());
}

// Esc in the log stops a long search for a difference, forward or back, as
// it stops Find: the log says so and the pointer stays.
TEST_F(CompareCommandsTest, EscStopsALongSearchForADifference)
{
    // Eight TiB of holes on both sides, the one difference at the start.
    constexpr std::int64_t Big = std::int64_t(8) << 40;
    const QString mine = path(QStringLiteral("mine.bin")), theirs = path(QStringLiteral("theirs.bin"));
    if (!MakeSparse(mine, Big, {{0, "a"}}) || !MakeSparse(theirs, Big, {{0, "b"}}))
        GTEST_SKIP() << "SKIPPED: this file system refuses a file of 8 TiB";
    open(mine);
    CompareWindow* window = compareWith(theirs);
    ASSERT_NE(window, nullptr);
    window->stop();
    struct Case {
        const char* from;
        QAction* action;
    };
    const Case cases[] = {{"1", mainWindow().nextDifferenceAction()},
                          {"80000000000", mainWindow().previousDifferenceAction()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        goTo(QString::fromLatin1(c.from));
        const std::int64_t pointer = mainWindow().file().pointer();
        // At the first moment the search lets messages through.
        QTimer::singleShot(0, &mainWindow(), [this] { QTest::keyClick(mainWindow().logView(), Qt::Key_Escape); });
        c.action->trigger();
        EXPECT_EQ(lastLines(2), (QStringList{"** Search stopped.", ""}));
        EXPECT_EQ(mainWindow().file().pointer(), pointer);
        EXPECT_FALSE(mainWindow().workRunning());
    }
    EXPECT_TRUE(platform.exceptions.empty());
}

// Take theirs writes the other file's bytes of the selected range over the
// open file's, piece by piece through the history; the list, the summary
// and the picture show it equal, the checksums and the map hear of it, and
// Put back undoes it.
TEST_F(CompareCommandsTest, TakeTheirsWritesThroughTheHistoryAndPutBackUndoesIt)
{
    const QByteArray base = counting(0x1000);
    const QByteArray other = inverted(base, {{0x10, 3}, {0x800, 2000}});
    const QString mine = writeFile(QStringLiteral("mine.bin"), base);
    open(mine);
    mainWindow().checksumAction()->trigger();
    ChecksumDialog* checksums = mainWindow().checksumDialog();
    Button(*checksums, "computeButton")->click();
    ASSERT_TRUE(waitFor([&] { return checksums->state() == ChecksumDialog::State::Done; }));
    CompareWindow* window = compared(writeFile(QStringLiteral("theirs.bin"), other));
    ASSERT_NE(window, nullptr);
    goTo(QStringLiteral("20"));

    takeTheirs(*window, 1);
    EXPECT_EQ(ReadFile(mine), base.left(0x800) + other.mid(0x800, 2000) + base.mid(0x800 + 2000));
    EXPECT_EQ(lastLines(2), (QStringList{"** 2000 bytes of the other file written at 00000800.", ""}));
    EXPECT_EQ(mainWindow().file().pointer(), 0x20);
    EXPECT_EQ(mainWindow().file().bytes().position(), 0x20);
    const std::vector<HistoryEntry> entries = historyOf(mine);
    ASSERT_EQ(entries.size(), 2u) << "a record for each piece";
    EXPECT_EQ(entries[0].address, 0x800);
    EXPECT_EQ(entries[0].after, other.mid(0x800, TakenPieceBytes));
    EXPECT_EQ(entries[0].before, base.mid(0x800, TakenPieceBytes));
    EXPECT_EQ(entries[1].address, 0x800 + TakenPieceBytes);
    EXPECT_EQ(entries[1].after.size(), 2000 - TakenPieceBytes);
    EXPECT_EQ(entries[1].command, "Take-theirs");

    const std::vector<QStringList> listed = rows(*window);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1][DifferenceModel::LengthColumn], "2000, equal now");
    EXPECT_EQ(listed[1][DifferenceModel::MineColumn], listed[1][DifferenceModel::TheirsColumn]);
    EXPECT_EQ(window->summaryText(), "1 range differs, 3 bytes in all.");
    EXPECT_EQ(window->strip().state(0x800, 0x800 + 2000), StripState::Equal);
    EXPECT_EQ(window->strip().state(0x10, 0x13), StripState::Differs);
    EXPECT_FALSE(Button(*window, "takeTheirsButton")->isEnabled()) << "nothing is left to take there";
    EXPECT_EQ(checksums->state(), ChecksumDialog::State::Stale);
    EXPECT_FALSE(window->stateText().contains("changed")) << "its own write leaves the list true";
    // The comparison's own descriptors read the bytes written.
    mainWindow().nextDifferenceAction()->trigger();
    EXPECT_EQ(lastLines(2), (QStringList{"** No difference after 00000020.", ""}));

    const PutBackResult putBack = PutBack(mainWindow().file(), entries, {1, 0});
    EXPECT_EQ(putBack.putBack, 2);
    EXPECT_EQ(ReadFile(mine), base);
    // Any other write leaves the list behind the file, and the window says so.
    EXPECT_EQ(window->stateText(),
              "Done: every byte compared. The open file changed since: Enter in the start field compares again.");
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(platform.exceptions.empty());
}

// Esc stops Take theirs between two pieces: what was written shows as
// equal, and the rest of the range stays listed, with its own first bytes.
TEST_F(CompareCommandsTest, EscStopsTakeTheirsBetweenTwoPieces)
{
    const QByteArray base = counting(0x2000);
    const QByteArray other = inverted(base, {{0x800, 4 * TakenPieceBytes}});
    const QString mine = writeFile(QStringLiteral("mine.bin"), base);
    open(mine);
    CompareWindow* window = compared(writeFile(QStringLiteral("theirs.bin"), other));
    ASSERT_NE(window, nullptr);
    // At the first moment the writing lets messages through: after its first piece.
    QTimer::singleShot(0, &mainWindow(), [this] { QTest::keyClick(mainWindow().logView(), Qt::Key_Escape); });
    takeTheirs(*window, 0);
    EXPECT_EQ(ReadFile(mine), base.left(0x800) + other.mid(0x800, TakenPieceBytes) + base.mid(0x800 + TakenPieceBytes));
    EXPECT_EQ(lastLines(2), (QStringList{"** 1024 bytes of the other file written at 00000800: stopped.", ""}));
    EXPECT_EQ(rows(*window), (std::vector<QStringList>{{"00000C00", "3072", "00 01 02 03 04 05 06 07 ...",
                                                        "FF FE FD FC FB FA F9 F8 ..."}}));
    EXPECT_EQ(window->summaryText(), "1 range differs, 3072 bytes in all.");
    EXPECT_EQ(window->strip().state(0x800, 0xC00), StripState::Equal);
    EXPECT_EQ(window->strip().state(0xC00, 0xC01), StripState::Differs);
    EXPECT_TRUE(Button(*window, "takeTheirsButton")->isEnabled()) << "the rest can still be taken";
    EXPECT_TRUE(platform.exceptions.empty());
}

// Save as patch... writes every range of the comparison, past the list's
// room too, as tolvex --compare prints it for the same two files and start;
// it never takes the place of a compared file, and Esc keeps nothing.
TEST_F(CompareCommandsTest, SaveAsPatchWritesWhatTheCommandLinePrints)
{
    constexpr int Count = 400000; // 200,000 ranges: twice the list's room
    std::vector<std::pair<qsizetype, qsizetype>> everyOther;
    for (qsizetype at = 0; at < Count; at += 2) everyOther.emplace_back(at, 1);
    const QString mine = writeFile(QStringLiteral("mine.bin"), counting(Count));
    const QString theirs = writeFile(QStringLiteral("theirs.bin"), "header" + inverted(counting(Count), everyOther));
    open(mine);
    CompareWindow* window = compared(theirs);
    ASSERT_NE(window, nullptr);
    QLineEdit* start = Field(*window, "startField");
    start->setText(QStringLiteral("6"));
    QTest::keyClick(start, Qt::Key_Return);
    EXPECT_TRUE(finished(*window));
    ASSERT_EQ(window->listView()->model()->rowCount(), 100000);

    const QString saved = path(QStringLiteral("mine.patch"));
    platform.fileAnswers.push_back(saved);
    QTest::mouseClick(Button(*window, "savePatchButton"), Qt::LeftButton);
    EXPECT_EQ(platform.fileRequests.back().title, "Save as patch");
    const Ran printed = RunCommand<CompareOptions>({"--compare", "--other-from", "6", mine, theirs});
    EXPECT_EQ(printed.exitCode, 1);
    const QByteArray patch = ReadFile(saved);
    EXPECT_EQ(patch.count('\n'), printed.out.count('\n'));
    EXPECT_TRUE(patch == printed.out) << "the saved patch differs from what --compare prints";
    EXPECT_TRUE(patch.contains("\n0005FFFE  FE  ->  01\n"));
    EXPECT_EQ(lastLines(2), (QStringList{QStringLiteral("** Patch saved to %1: 200000 ranges differ, 200000 bytes of the "
                                                        "400000 compared.")
                                             .arg(saved),
                                         ""}));

    // Never in a compared file's place.
    platform.fileAnswers.push_back(theirs);
    QTest::mouseClick(Button(*window, "savePatchButton"), Qt::LeftButton);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text,
              QStringLiteral("\"%1\" is one of the files compared: the patch cannot take its place.").arg(theirs));
    EXPECT_EQ(ReadFile(theirs).left(6), "header");
    EXPECT_TRUE(platform.exceptions.empty());
}

// Esc stops Save as patch...: no part of a patch is kept, and the log says so.
TEST_F(CompareCommandsTest, EscStopsSaveAsPatchAndKeepsNothing)
{
    const QByteArray base(3 << 20, 'z');
    open(writeFile(QStringLiteral("mine.bin"), base));
    CompareWindow* window = compared(writeFile(QStringLiteral("theirs.bin"), inverted(base, {{0, 1}, {(3 << 20) - 1, 1}})));
    ASSERT_NE(window, nullptr);
    const QString saved = path(QStringLiteral("mine.patch"));
    platform.fileAnswers.push_back(saved);
    // At the first moment the writing lets messages through: after the first MiB.
    QTimer::singleShot(0, &mainWindow(), [this] { QTest::keyClick(mainWindow().logView(), Qt::Key_Escape); });
    QTest::mouseClick(Button(*window, "savePatchButton"), Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(saved));
    EXPECT_EQ(lastLines(2), (QStringList{"** Patch not saved: stopped.", ""}));
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(platform.exceptions.empty());
}

// Take theirs refuses, before anything is read or written, in a read-only
// run and for a range over 1 MiB.
TEST_F(CompareCommandsTest, TakeTheirsIsRefusedReadOnlyAndOverOneMiB)
{
    const QByteArray base = counting(int(MaxTakenBytes) + 0x1000);
    struct Case {
        const char* what;
        bool readOnly;
        qsizetype length;
        QString message;
    };
    const Case cases[] = {
        {"over 1 MiB", false, MaxTakenBytes + 1,
         "Take theirs writes at most 1 MiB (1048576 bytes) at a time: this range holds 1048577 bytes."},
        {"read-only", true, 16, ReadOnlyText}, // the run stays read-only: last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.readOnly) mainWindow().setReadOnlyRun();
        const QString mine = writeFile(QStringLiteral("mine.bin"), base);
        open(mine);
        CompareWindow* window = compared(writeFile(QStringLiteral("theirs.bin"), inverted(base, {{0x100, c.length}})));
        ASSERT_NE(window, nullptr);
        platform.clearRecords();
        takeTheirs(*window, 0);
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].text, c.message);
        EXPECT_EQ(ReadFile(mine), base);
        EXPECT_TRUE(historyOf(mine).empty());
        EXPECT_EQ(rows(*window)[0][DifferenceModel::LengthColumn], QString::number(c.length));
        EXPECT_TRUE(platform.exceptions.empty());
    }
}

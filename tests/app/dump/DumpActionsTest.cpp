// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "support/Fixture.h"

#include "support/DialogInput.h"
#include "core/dump/DumpLine.h"
#include "app/dump/DumpActions.h"
#include "app/dump/ScreenLines.h"
#include "support/FaultInjection.h"
#include "support/Files.h"
#include "support/Controls.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

// Runs the dump commands through the main window's actions and checks what they leave behind: log
// lines, file pointer, read position, beeps and status text. A test opens a file, triggers a
// command and compares the log with lines built by line8 plus the closing lines. The trigger
// returns when the dump is over, but the dump handles events while it runs. A test therefore
// reaches into a running dump by posting an event or starting a zero timer before the trigger, and
// that event is handled after the first line.
class DumpActionsTest : public TolvexTest {
protected:
    // The expected line comes from WriteLine8 rather than from text written by hand, so comparing
    // with it checks which bytes stand at which address. The column layout itself is checked where
    // a test spells a line out.
    static QString line8(std::int32_t address, const QByteArray& bytes)
    {
        return BuildLine(WriteLine8, address, reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                         int(bytes.size()), MakeDisplayTable());
    }
    // The log from the line after the size text's empty line.
    QStringList dumped() const { return log().mid(3); }
    // These four lines close a Next 256 bytes that reaches the end. To EOF closes with a different
    // frame: one blank line, the end text and an empty line.
    static QStringList endBlock() { return {" ", " ", "** END-OF-FILE **", " "}; }
    // A file of zeros that takes no room on the disk.
    QString sparseFile(const QString& name, std::int32_t size)
    {
        // ADD_FAILURE marks the test as failed without leaving it, which a function returning a
        // value needs: the ASSERT macros return void. The path is returned either way.
        if (!MakeSparse(path(name), size)) ADD_FAILURE() << "cannot make " << name.toStdString();
        return path(name);
    }
    void postEscToLog()
    {
        // The event waits in the queue until the dump first handles events. Qt owns a posted event
        // and deletes it, so it must come from new and must not be deleted here.
        QCoreApplication::postEvent(mainWindow().logView(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    }
};

} // namespace

TEST_F(DumpActionsTest, SeventeenBytesGiveAFullLineAndAOneByteLineThenTheEndBlock)
{
    const QByteArray bytes = counting(17);
    open(writeFile("a", bytes));
    mainWindow().dumpNext256Action()->trigger();
    const QStringList expected = QStringList{line8(0, bytes.left(16)), line8(16, bytes.mid(16))} + endBlock();
    EXPECT_EQ(dumped(), expected);
    // Spelled out to check the layout: the hex area is 50 wide, 16 times 3 plus 2. One byte takes
    // 3 of them, which leaves 47 blanks before the character column.
    EXPECT_EQ(dumped()[1], "00000010:  10 " + QString(47, ' ') + ".");
    EXPECT_EQ(platform.beeps, std::vector<BeepKind>{BeepKind::Default});
    EXPECT_EQ(mainWindow().file().pointer(), 17);
    // The pointer and the position of the open file are separate values. A dump must leave them
    // equal, since the next one continues from there.
    EXPECT_EQ(mainWindow().file().bytes().position(), 17);
    EXPECT_EQ(mainWindow().statusText(), "  ");
}

TEST_F(DumpActionsTest, SixHundredBytesTakeThreePressesAndOnlyTheThirdEnds)
{
    const QByteArray bytes = counting(600);
    open(writeFile("a", bytes));
    mainWindow().dumpNext256Action()->trigger();
    // 256 bytes give 16 lines, and the blank line after them makes 17. There is no end block, as
    // 344 bytes are still to come.
    EXPECT_EQ(dumped().size(), 17);
    EXPECT_EQ(dumped().last(), " ");
    EXPECT_TRUE(platform.beeps.empty());
    mainWindow().dumpNext256Action()->trigger();
    EXPECT_EQ(mainWindow().file().pointer(), 512);
    EXPECT_TRUE(platform.beeps.empty());
    mainWindow().clearScreenAction()->trigger();
    mainWindow().dumpNext256Action()->trigger();
    QStringList expected;
    // The third press has 88 bytes left, from 512 to 599: five full lines and one of 8 bytes at
    // 592.
    for (int a = 512; a < 600; a += 16) expected << line8(a, bytes.mid(a, 16));
    EXPECT_EQ(log(), expected + endBlock());
    EXPECT_EQ(platform.beeps.size(), 1u);
}

TEST_F(DumpActionsTest, AtTheEndNextWritesTheAddressOnlyLineEveryTime)
{
    open(writeFile("a", "abc"));
    goTo(QStringLiteral("3"));
    mainWindow().clearScreenAction()->trigger();
    mainWindow().dumpNext256Action()->trigger();
    mainWindow().dumpNext256Action()->trigger();
    // With no byte left the line is still written: the address, then the whole 50-wide hex area
    // blank and no characters. The pointer stays at 3, so the second press repeats the first
    // exactly.
    const QStringList once = QStringList{"00000003:  " + QString(50, ' ')} + endBlock();
    EXPECT_EQ(log(), once + once);
    EXPECT_EQ(platform.beeps.size(), 2u);
}

TEST_F(DumpActionsTest, ToEofWritesItsFrameAndNoBeep)
{
    const QByteArray bytes = counting(20);
    open(writeFile("a", bytes));
    mainWindow().dumpToEndAction()->trigger();
    // The blank line before the first dump line belongs to To EOF; Next 256 bytes writes none
    // there.
    EXPECT_EQ(dumped(), (QStringList{" ", line8(0, bytes.left(16)), line8(16, bytes.mid(16)), " ",
                                     "** END-OF-FILE **", ""}));
    EXPECT_TRUE(platform.beeps.empty());
    mainWindow().clearScreenAction()->trigger();
    mainWindow().dumpToEndAction()->trigger(); // at the end: the address-only line
    EXPECT_EQ(log(), (QStringList{" ", "00000014:  " + QString(50, ' '), " ", "** END-OF-FILE **", ""}));
}

TEST_F(DumpActionsTest, LinesStartWhereThePointerStands)
{
    const QByteArray bytes = counting(40);
    open(writeFile("a", bytes));
    goTo(QStringLiteral("5"));
    mainWindow().clearScreenAction()->trigger();
    mainWindow().dumpNext256Action()->trigger();
    // Addresses are not rounded down to a multiple of 16. From 5 the lines start at 5, 21 and 37,
    // and the last holds the 3 bytes that remain of 40.
    EXPECT_EQ(log().mid(0, 3), (QStringList{line8(5, bytes.mid(5, 16)), line8(21, bytes.mid(21, 16)),
                                            line8(37, bytes.mid(37))}));
}

TEST_F(DumpActionsTest, EscInTheLogStopsToEofAfterTheCurrentLine)
{
    const QByteArray bytes = counting(4096);
    open(writeFile("a", bytes));
    postEscToLog(); // handled at the end of the first line
    mainWindow().dumpToEndAction()->trigger();
    EXPECT_EQ(dumped(), (QStringList{" ", line8(0, bytes.left(16)), " ", "** Dump stopped.", ""}));
    // Stopping counts the lines written, not the bytes read: one line went out, so pointer and
    // position are both 16.
    EXPECT_EQ(mainWindow().file().pointer(), 16);
    EXPECT_EQ(mainWindow().file().bytes().position(), 16);
    // An Esc between dumps changes nothing: the next dump clears the flag.
    mainWindow().stopWork();
    mainWindow().dumpNext256Action()->trigger();
    EXPECT_EQ(mainWindow().file().pointer(), 16 + 256);
}

TEST_F(DumpActionsTest, EscDuringNextStillWritesTheBlankLine)
{
    open(writeFile("a", counting(256)));
    postEscToLog();
    mainWindow().dumpNext256Action()->trigger();
    // One dump line and the blank line. The end block is missing because the dump stopped at 16 of
    // 256 bytes.
    EXPECT_EQ(dumped().size(), 2);
    EXPECT_EQ(dumped().last(), " ");
    EXPECT_EQ(mainWindow().file().pointer(), 16);
}

TEST_F(DumpActionsTest, ADumpKeepsTheFormatItStartedWith)
{
    const QByteArray bytes = counting(4096);
    open(writeFile("a", bytes));
    int toggles = 0;
    QTimer::singleShot(0, &mainWindow(), [&] { // during the dump, after its first line
        // Triggering the 8-bit action while 8 bits is already the format switches to 16 bits, as
        // the checks below show.
        mainWindow().format8BitsAction()->trigger();
        ++toggles;
    });
    mainWindow().dumpToEndAction()->trigger();
    // Without this count the test could pass with the format never having changed during the dump.
    ASSERT_EQ(toggles, 1);
    EXPECT_EQ(mainWindow().format(), DumpFormat::Bits16);
    EXPECT_TRUE(mainWindow().format16BitsAction()->isChecked());
    QStringList expected;
    // The log keeps 100 lines. The closing frame takes 3 of them, so the last 97 dump lines
    // remain, starting at 4096 - 1552 = 2544. All of them must still be in the 8-bit format.
    for (int a = 4096 - 97 * 16; a < 4096; a += 16) expected << line8(a, bytes.mid(a, 16));
    EXPECT_EQ(log(), expected + QStringList({" ", "** END-OF-FILE **", ""}));
    // The next dump takes the new format.
    mainWindow().rewindAction()->trigger();
    mainWindow().clearScreenAction()->trigger();
    mainWindow().dumpNext256Action()->trigger();
    // A 16-bit word shows its low byte last, so bytes 00 01 02 03 read 0100 0302. value(0) gives
    // an empty string for an empty log, which fails the check instead of stopping the program.
    EXPECT_TRUE(log().value(0).startsWith("00000000:  0100 0302 ")) << log().value(0).toStdString();
}

TEST_F(DumpActionsTest, SixteenBitDumpOfAnOddFileNeverReadsPastTheEnd)
{
    open(writeFile("abc", "ABC"));
    mainWindow().format16BitsAction()->trigger();
    mainWindow().dumpNext256Action()->trigger();
    // 41 42 form the word 4241. The lone 43 is the low half of a word whose high half does not
    // exist, so dashes stand in its place and the line keeps its width.
    EXPECT_EQ(dumped(), QStringList{"00000000:  4241 --43 " + QString(40, ' ') + "ABC"} + endBlock());
    EXPECT_EQ(mainWindow().file().pointer(), 3);
    EXPECT_EQ(mainWindow().file().bytes().position(), 3);
    EXPECT_TRUE(platform.exceptions.empty());
    mainWindow().clearScreenAction()->trigger();
    mainWindow().dumpNext256Action()->trigger();
    EXPECT_EQ(log(), QStringList{"00000003:  " + QString(50, ' ')} + endBlock());
    EXPECT_EQ(readFile("abc"), "ABC");
}

TEST_F(DumpActionsTest, SixteenBitOddCountInsideTheFileShowsOneByteMore)
{
    open(writeFile("a", counting(8)));
    mainWindow().format16BitsAction()->trigger();
    mainWindow().file().bytes().seek(0);
    ScreenLines lines(mainWindow());
    // Called directly because the commands ask for 256 bytes or for the rest of the file, never
    // for 3 of 8. In 16 bits the odd count is raised to 4 when the file has the byte, so the
    // pointer ends at 4.
    DumpAsLongWork(mainWindow().file(), mainWindow().work(), mainWindow().format(), 3, lines);
    EXPECT_EQ(log().last(), "00000000:  0100 0302 " + QString(40, ' ') + "....");
    EXPECT_EQ(mainWindow().file().pointer(), 4);
}

TEST_F(DumpActionsTest, AFailedReadKeepsTheLinesShownAndTheStatusText)
{
    open(writeFile("a", counting(100)));
    // The window still counts on 100 bytes. The first line is complete, but the second needs bytes
    // 16 to 31 and the file now ends at 20.
    QFile::resize(path("a"), 20); // another program cuts the file
    mainWindow().dumpNext256Action()->trigger();
    ASSERT_EQ(platform.exceptions.size(), 1u);
    EXPECT_TRUE(platform.exceptions[0].contains("fin du fichier")) << platform.exceptions[0].toStdString();
    EXPECT_EQ(dumped().size(), 1);
    EXPECT_EQ(mainWindow().file().pointer(), 16);
    EXPECT_EQ(mainWindow().file().bytes().position(), 16); // the next dump reads from the pointer
    // A dump that ends normally or is stopped resets this text; after a failed read the hint
    // stays.
    EXPECT_EQ(mainWindow().statusText(), "  Hit the 'Esc' key to stop dump.");
    EXPECT_EQ(QFileInfo(path("a")).size(), 20);
}

TEST_F(DumpActionsTest, AFileCutDuringToEofEndsItAtTheCutWithEveryLineBeforeIt)
{
    const QByteArray bytes = counting(0x30000);
    open(writeFile("a", bytes));
    constexpr int Cut = 0x19005; // inside a line, well past what the dump has read when it starts
    QTimer::singleShot(0, &mainWindow(), [&] { QFile::resize(path("a"), Cut); }); // after the first line
    mainWindow().dumpToEndAction()->trigger();
    EXPECT_EQ(platform.exceptions, std::vector<QString>{"Lecture au-delà de la fin du fichier « " + path("a") + " »."});
    // The line at 0x19000 has 5 of its 16 bytes left, so it is not written. The pointer stays at
    // its start, and the last line in the log is the one before, at 0x18FF0.
    EXPECT_EQ(mainWindow().file().pointer(), 0x19000);
    EXPECT_EQ(mainWindow().file().bytes().position(), 0x19000);
    EXPECT_EQ(log().size(), 100);
    EXPECT_EQ(log().last(), line8(0x18FF0, bytes.mid(0x18FF0, 16)));
    EXPECT_EQ(mainWindow().statusText(), "  Hit the 'Esc' key to stop dump.");
}

TEST_F(DumpActionsTest, ReadsThatBringFewerBytesThanAskedChangeNoLine)
{
    const QByteArray bytes = counting(1000);
    open(writeFile("a", bytes));
    goTo(QStringLiteral("5"));
    mainWindow().clearScreenAction()->trigger();
    InjectedFaults faults;
    // Set after the file is open and the pointer moved, so the short reads meet the dump alone. A
    // line of 16 bytes then needs at least three reads.
    faults.shortenReads(7); // lines straddle the reads
    mainWindow().dumpToEndAction()->trigger();
    QStringList expected{" "};
    // 995 bytes from address 5 make 63 lines. With the frame that is 67, below the log's limit of
    // 100, so each line can be compared.
    for (int a = 5; a < 1000; a += 16) expected << line8(a, bytes.mid(a, 16));
    EXPECT_EQ(log(), expected + QStringList({" ", "** END-OF-FILE **", ""}));
    EXPECT_TRUE(platform.exceptions.empty());
    EXPECT_EQ(mainWindow().file().pointer(), 1000);
    EXPECT_EQ(mainWindow().file().bytes().position(), 1000);
}

// The bar comes once long work has run for 0.3 s. The dump's first pump lets
// that time pass, and the next pump looks: 256 MiB of a sparse file outlast
// the 10 ms between the two on any machine.
TEST_F(DumpActionsTest, ProgressShowsOnceALongDumpHasRunAWhileAndGoesWhenItEnds)
{
    constexpr std::int32_t Size = 0x40000000;
    constexpr std::int32_t Start = 0x30000000;
    const QString big = sparseFile("big", Size);
    open(big);
    mainWindow().show();
    enum class Command { ToEof, Print };
    enum class End { Esc, FileCut };
    struct Row { const char* name; Command command; End end; };
    const Row rows[] = {
        {"To EOF, stopped", Command::ToEof, End::Esc},
        {"Print, stopped", Command::Print, End::Esc},
        {"To EOF, failing", Command::ToEof, End::FileCut}, // last: it cuts the file
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears what the previous row recorded, so the count of exceptions below belongs to this
        // row.
        platform.clearRecords();
        goTo(QStringLiteral("30000000"));
        // The starting values are chosen to fail: if the timers never ran, the bar would count as
        // shown too early, and -1 would not equal -2.
        bool shownAtFirstPump = true;
        bool shownLater = false;
        int shownValue = -1;
        int dueValue = -2;
        QTimer::singleShot(0, &mainWindow(), [&] {
            shownAtFirstPump = progressBar()->isVisible();
            // Sleeping inside the first pump carries the dump past the 0.3 s after which the bar
            // is due. The inner timer then looks at the next pump.
            QThread::msleep(350);
            QTimer::singleShot(0, &mainWindow(), [&] {
                shownLater = progressBar()->isVisible();
                shownValue = progressBar()->value();
                // The bar counts thousandths of the range. With 0x1000000 bytes done of 0x10000000
                // it stands at 62, where counting through the whole file would give 765. The
                // product needs 64 bits: times 1000, an offset above about 2 MiB no longer fits in
                // 32.
                dueValue = int(std::int64_t(mainWindow().file().pointer() - Start) * 1000 / (Size - Start));
                if (row.end == End::Esc)
                    mainWindow().stopWork();
                else
                    QFile::resize(big, mainWindow().file().pointer());
            });
        });
        if (row.command == Command::Print)
            PrintRange(platform, mainWindow(), QStringLiteral("30000000"), QStringLiteral("EOF"));
        else
            mainWindow().dumpToEndAction()->trigger();
        EXPECT_FALSE(shownAtFirstPump);
        EXPECT_TRUE(shownLater);
        EXPECT_EQ(shownValue, dueValue); // through the range, not the file
        EXPECT_TRUE(progressBar()->isHidden());
        // A failed read reports one exception; a stop by the user reports none.
        EXPECT_EQ(platform.exceptions.size(), row.end == End::FileCut ? 1u : 0u);
    }
}

// The log takes the lines at every pump; the view follows it while the dump
// runs. The view's refresh is due 50 ms after the second pump, long before
// the look 200 ms after the first.
TEST_F(DumpActionsTest, TheLogAndItsViewFollowALongDumpWhileItRuns)
{
    open(sparseFile("big", 0x40000000));
    mainWindow().show();
    QString loggedAtFirstPump;
    QString shownLater;
    QTimer::singleShot(0, &mainWindow(), [&] {
        loggedAtFirstPump = log().last();
        QTimer::singleShot(200, &mainWindow(), [&] {
            shownLater = mainWindow().logView()->toPlainText().split('\n').last();
            mainWindow().stopWork();
        });
    });
    mainWindow().dumpToEndAction()->trigger();
    EXPECT_EQ(loggedAtFirstPump, line8(0, QByteArray(16, '\0')));
    // The file holds zeros alone, so a line can be rebuilt from its address. Text that is not a
    // hex number converts to 0 and fails the next check.
    const int shownAddress = shownLater.left(8).toInt(nullptr, 16);
    EXPECT_GT(shownAddress, 0);
    EXPECT_EQ(shownLater, line8(shownAddress, QByteArray(16, '\0')));
    EXPECT_EQ(log().mid(log().size() - 2), (QStringList{"** Dump stopped.", ""}));
}

TEST_F(DumpActionsTest, AShortDumpNeverShowsProgress)
{
    // Counts the show events as they happen. Looking at the bar after the dump would miss one that
    // came and went.
    ShowCounter spy;
    open(writeFile("a", counting(1024)));
    mainWindow().show();
    progressBar()->installEventFilter(&spy);
    mainWindow().dumpToEndAction()->trigger();
    mainWindow().rewindAction()->trigger();
    mainWindow().dumpNext256Action()->trigger();
    PrintRange(platform, mainWindow(), QStringLiteral("0"), QStringLiteral("EOF"));
    EXPECT_EQ(mainWindow().file().pointer(), 1024);
    EXPECT_EQ(spy.shows, 0);
    EXPECT_TRUE(progressBar()->isHidden());
}

TEST_F(DumpActionsTest, DuringADumpFileCommandsAreRefusedAndClearScreenWorks)
{
    open(writeFile("a", counting(4096)));
    bool ran = false;
    QTimer::singleShot(0, &mainWindow(), [&] {
        ran = true;
        mainWindow().rewindAction()->trigger();
        mainWindow().dumpNext256Action()->trigger();
        goTo(QStringLiteral("0"));
        mainWindow().openAction()->trigger();
        mainWindow().editAction()->trigger();
        mainWindow().clearScreenAction()->trigger();
        mainWindow().stopWork();
    });
    mainWindow().dumpToEndAction()->trigger();
    ASSERT_TRUE(ran);
    // One beep for each refused command: rewind, Next 256 bytes, go to, open and edit. Clear
    // Screen and the stop make none.
    EXPECT_EQ(platform.beeps.size(), 5u);
    // The single file request is the one that opened the file at the start; the refused commands
    // brought up no dialog.
    EXPECT_TRUE(platform.fileRequests.size() == 1u && platform.modalShown.empty());
    EXPECT_EQ(mainWindow().file().pointer(), 16);
    // Clear Screen removed the opening blank line and the first dump line, so what remains is what
    // the stop wrote afterwards.
    EXPECT_EQ(log(), (QStringList{" ", "** Dump stopped.", ""}));
    EXPECT_FALSE(mainWindow().workRunning());
}

// Esc is Esc with a modifier held too: a user reaching for it in a hurry
// may still hold Shift, Ctrl or Alt.
TEST_F(DumpActionsTest, EscWithAModifierHeldStopsTheDumpToo)
{
    const QByteArray bytes = counting(4096);
    open(writeFile("a", bytes));
    mainWindow().show();
    using Held = Qt::KeyboardModifiers;
    for (Held held : {Held(Qt::ShiftModifier), Held(Qt::ControlModifier), Held(Qt::AltModifier),
                      Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier}) {
        SCOPED_TRACE(int(held));
        // Each round must start from address 0 with an empty log, since the round before left the
        // pointer at 16.
        mainWindow().rewindAction()->trigger();
        mainWindow().clearScreenAction()->trigger();
        // Through the shortcut override and then the key press, as a real key comes.
        QTimer::singleShot(0, &mainWindow(), [&] { QTest::keyClick(mainWindow().logView(), Qt::Key_Escape, held); });
        mainWindow().dumpToEndAction()->trigger();
        EXPECT_EQ(log(), (QStringList{" ", line8(0, bytes.left(16)), " ", "** Dump stopped.", ""}));
        EXPECT_EQ(mainWindow().file().pointer(), 16);
    }
}

TEST_F(DumpActionsTest, ClosingTheWindowDuringADumpStopsItThenCloses)
{
    open(writeFile("a", counting(4096)));
    mainWindow().show();
    QTimer::singleShot(0, &mainWindow(), [&] { mainWindow().close(); });
    mainWindow().dumpToEndAction()->trigger();
    EXPECT_TRUE(mainWindow().isVisible()); // not while the dump still had the file
    EXPECT_EQ(log().mid(log().size() - 2), (QStringList{"** Dump stopped.", ""}));
    // The close asked for during the dump is carried out when events are handled again, after the
    // dump has let go of the file.
    QCoreApplication::processEvents();
    EXPECT_FALSE(mainWindow().isVisible());
    EXPECT_FALSE(mainWindow().file().bytes().isOpen());
}

TEST_F(DumpActionsTest, ToEofBeyondTheEndWarnsAndDumpsNothing)
{
    open(writeFile("a", counting(32)));
    mainWindow().file().setPointer(40); // only a file cut under us can leave the pointer here
    mainWindow().dumpToEndAction()->trigger();
    EXPECT_EQ(platform.messageTexts(), QStringList{"Attempting to read beyond EOF..."});
    mainWindow().dumpNext256Action()->trigger();
    // The texts add up over the test: one warning from To EOF and one from Next 256 bytes. The log
    // below still has just the three lines written on opening.
    EXPECT_EQ(platform.messageTexts().size(), 2);
    EXPECT_EQ(log(), (QStringList{"", "File size: 32 (00000020)", ""}));
}

TEST_F(DumpActionsTest, SixteenBitDumpAtTheEndOfTheLargestFileStaysInRange)
{
    open(sparseFile("largest", 0x7FFFFFFF)); // 2 GiB less one byte
    ASSERT_EQ(mainWindow().file().size(), 0x7FFFFFFF);
    goTo(QStringLiteral("7FFFFFF0"));
    mainWindow().format16BitsAction()->trigger();
    mainWindow().clearScreenAction()->trigger();
    mainWindow().dumpToEndAction()->trigger(); // 15 bytes: the count is raised to 16
    // Index 0 is the frame's blank line. Seven words and a lone byte make 15 bytes, with dashes
    // where the sixteenth would be.
    EXPECT_EQ(log()[1], "7FFFFFF0:  0000 0000 0000 0000 0000 0000 0000 --00 " + QString(10, ' ') + QString(15, '.'));
    // Raising the count to 16 would put the end at 0x80000000, one more than a signed 32-bit
    // number holds. The pointer must stop at the file's size instead.
    EXPECT_EQ(mainWindow().file().pointer(), 0x7FFFFFFF);
    EXPECT_TRUE(platform.exceptions.empty());
}

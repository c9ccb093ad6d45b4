// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// Dump > Find... and Find next through the main window and the "Find"
// dialog, on real files.
#include "support/DialogInput.h"
#include "support/Fixture.h"
#include "rtl/ByteSearch.h"
#include "rtl/TextConv.h"
#include "support/FaultInjection.h"
#include "support/Files.h"
#include "support/RandomBytes.h"
#include "support/Controls.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// Runs searches from the main window on real files and checks the outcome in the log, the recorded
// messages, the file pointer and the stream position. A search starts either from the Find dialog,
// filled in by a modal script, or from Find next, which reuses the last choices. It runs inside
// the call that triggers it and lets events through as it goes, so a test that interferes with one
// queues a timer beforehand. Slow reads and false answers about holes come in through replaceable
// file system calls.
constexpr std::int32_t Block = rtl::SearchBlockBytes;

// Takes the bytes by value, so one random filler serves many cases unharmed. The position plus the
// length of the planted bytes must stay within the array; then the size does not change.
QByteArray planted(QByteArray bytes, int at, const QByteArray& what)
{
    bytes.replace(at, what.size(), what);
    return bytes;
}

// The address appears as eight hexadecimal digits, so 0x15 gives "** Found at 00000015".
QString foundLine(std::int32_t at)
{
    return QStringLiteral("** Found at ") + rtl::IntToHex8(at);
}

// Reads take their time, so that a search of a few blocks lasts.
class SlowReads : public rtl::FileSystemCalls {
public:
    // The delay is declared before the previous calls and so is set first: once this object is
    // installed, a read may already use it.
    explicit SlowReads(std::chrono::milliseconds delay) : delay_(delay), previous_(rtl::InstallFileSystemCalls(this)) {}
    // Puts back what was installed before, so nested objects must be destroyed in reverse order of
    // creation, as local variables are.
    ~SlowReads() override { rtl::InstallFileSystemCalls(previous_); }
    ssize_t pread(int fd, void* buffer, std::size_t count, off_t offset) override
    {
        std::this_thread::sleep_for(delay_);
        // The qualified call goes to the base class, so the real read follows the pause instead of
        // this method calling itself.
        return FileSystemCalls::pread(fd, buffer, count, offset);
    }

private:
    std::chrono::milliseconds delay_;
    // Borrowed, not owned; it must still exist when the destructor installs it again.
    rtl::FileSystemCalls* previous_;
};

// The helpers come in two kinds: find() runs a search to its end, findAndMeanwhile() slips an
// action into one that is still running. The long files end in the pattern, so a search for it has
// to get through all the bytes before it.
class FindActionsTest : public TolvexTest {
protected:
    bool find(const FindInput& input) { return FindWith(platform, mainWindow(), input); }

    // Dump > Find... with `input`; `during` runs at the first moment the
    // search lets messages through.
    void findAndMeanwhile(const FindInput& input, std::function<void()> during, int afterMs = 0)
    {
        // The script must be queued before the action is triggered, since trigger() returns only
        // when dialog and search are both over. The timer is set inside the script, so its delay
        // counts from the press on Find. The captured copies keep the input and the action valid
        // until they are used.
        platform.modalScripts.push_back([this, input, during, afterMs](ModalDialog& dialog) {
            auto& d = static_cast<FindDialog&>(dialog);
            FillFind(d, input);
            QTest::mouseClick(Button(d, "findButton"), Qt::LeftButton);
            QTimer::singleShot(afterMs, &mainWindow(), during);
        });
        mainWindow().findAction()->trigger();
    }

    void pressEscInLog() { QTest::keyClick(mainWindow().logView(), Qt::Key_Escape); }

    // A file of `size` zero bytes, with `tail` as its last bytes. Sparse, its
    // zeros are a hole that Find skips; dense, they are written out, so that
    // a search reads every block.
    QString zerosEndingIn(const QString& name, qint64 size, const QByteArray& tail, bool sparse = false)
    {
        if (sparse) {
            // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and this
            // method has to return a path.
            EXPECT_TRUE(MakeSparse(path(name), size, {{size - tail.size(), tail}}));
            return path(name);
        }
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray zeros(Block, '\0');
        // Writes whole blocks and then the rest. With 4 blocks and a 6-byte tail, that is three
        // full blocks, then Block - 6 zeros, after which the count drops to -6 and ends the loop.
        for (qint64 left = size - tail.size(); left > 0; left -= zeros.size())
            f.write(zeros.constData(), std::min<qint64>(left, zeros.size()));
        f.write(tail);
        return path(name);
    }

    // Needs at least n lines in the log. A search that finds its match or is stopped adds two, its
    // text and an empty one, so logTail(2) shows the last such search and logTail(6) the last
    // three.
    QStringList logTail(int n) const { return log().mid(log().size() - n); }
};

} // namespace

// Each case opens its own file, sets the pointer and searches once. A match may begin at the
// pointer itself but not before it. When nothing is found, a warning appears, the pointer stays
// and the log gets no line.
TEST_F(FindActionsTest, FindsTheFirstMatchFromThePointerOn)
{
    struct Case {
        const char* what;
        QByteArray file;
        std::int32_t pointer;
        FindInput input;
        std::int32_t match; // -1: not found
    };
    // Filler in which the patterns must not turn up by chance: a stray "N" would spoil the case
    // that expects its single "N" on the last byte.
    const QByteArray big = HighRandomBytes(Block + 4096);
    const int last = int(big.size()) - 1;
    // A pattern of 256 bytes, the most the dialog accepts, given both with and without blanks.
    const QByteArray all = counting(256);
    const QString allHex = QString::fromLatin1(all.toHex(' '));
    const QString allHexUnbroken = QString::fromLatin1(all.toHex());
    // The block cases split the pattern: at Block - 3, three bytes lie in the first block and
    // three in the next; counted from pointer 5, the first block ends at 5 + Block and holds only
    // one byte of it; the 256-byte pattern is cut into 100 and 156. The case-ignoring misses use
    // pairs that differ by 0x20 just as letters do, "@" 40 and "`" 60, or E9 and C9, so folding by
    // that bit alone would match wrongly.
    const Case cases[] = {
        {"at 0", planted(big, 0, "Needle"), 0, {"Needle"}, 0},
        {"at the pointer", planted(big, 0x100, "Needle"), 0x100, {"Needle"}, 0x100},
        {"the one before the pointer skipped", planted(planted(big, 0x10, "Needle"), 0x2000, "Needle"), 0x11, {"Needle"}, 0x2000},
        {"across the first block's end", planted(big, Block - 3, "Needle"), 0, {"Needle"}, Block - 3},
        {"across a block's end counted from the pointer", planted(big, 5 + Block - 1, "Needle"), 5, {"Needle"}, 5 + Block - 1},
        {"one byte, the very last", planted(big, last, "N"), 0, {"N"}, last},
        {"ending on the very last byte", planted(big, last - 5, "Needle"), 0x300, {"Needle"}, last - 5},
        {"256 bytes across a block's end", planted(big, Block - 100, all), 0, {allHex, true}, Block - 100},
        {"as long as the file", all, 0, {allHexUnbroken, true}, 0},
        {"as long as the file, from 1", all, 1, {allHex, true}, -1},
        {"none", big, 0, {"Needle"}, -1},
        {"longer than the bytes left", planted(big, last - 5, "Needle"), last - 4, {"Needle"}, -1},
        {"pointer at the end", planted(big, last, "N"), last + 1, {"N"}, -1},
        {"empty file", QByteArray(), 0, {"N"}, -1},
        {"case differs, not ignored", planted(big, 0x40, "nEEdLe"), 0, {"NeedLE"}, -1},
        {"case differs, ignored", planted(big, 0x40, "nEEdLe"), 0, {"NeedLE", false, true}, 0x40},
        {"ignored for A-Z only: @ is no `", planted(big, 0x40, "x@y[z"), 0, {"X`Y{Z", false, true}, -1},
        {"ignored for A-Z only: \xC3\xA9 is no \xC3\x89", planted(big, 0x40, "\xE9t\xE9"), 0,
         {QString::fromUtf8("\xC3\x89T\xC3\x89"), false, true}, -1},
        {"Windows-1252 characters", planted(big, 0x40, "\xE9t\xE9 \x80"), 0, {QString::fromUtf8("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC")}, 0x40},
        {"hexadecimal without blanks", planted(big, 0x77, QByteArray("\x00\x01\x7F", 3)), 0, {"00017f", true}, 0x77},
        {"hexadecimal with blanks", planted(big, 0x77, QByteArray("\x00\x01\x7F", 3)), 0, {" 00 01  7F ", true}, 0x77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(writeFile("find.bin", c.file));
        if (c.pointer != 0) goTo(rtl::IntToHex8(c.pointer));
        ASSERT_EQ(mainWindow().file().pointer(), c.pointer);
        // Cleared after opening and moving, and the log is copied at the same point, so that only
        // the search itself is measured.
        platform.clearRecords();
        const QStringList logBefore = log();

        EXPECT_FALSE(find(c.input));
        if (c.match >= 0) {
            EXPECT_TRUE(platform.messages.empty());
            EXPECT_EQ(log(), logBefore + QStringList({foundLine(c.match), ""}));
            EXPECT_EQ(mainWindow().file().pointer(), c.match);
        } else {
            EXPECT_EQ(platform.messageTexts(), QStringList{"Not found."});
            EXPECT_EQ(platform.messages.at(0).kind, AlertKind::Warning);
            EXPECT_EQ(log(), logBefore);
            EXPECT_EQ(mainWindow().file().pointer(), c.pointer);
        }
        // Found or not, the stream must end up where the pointer is.
        EXPECT_EQ(mainWindow().file().bytes().position(), mainWindow().file().pointer());
        EXPECT_TRUE(platform.exceptions.empty());
        EXPECT_EQ(mainWindow().statusText(), "  ");
        EXPECT_EQ(readFile("find.bin"), c.file);
    }
}

// In "..aAa..AA.a", ignoring case, "aa" is at 2, 3 and 7. The match at 3 overlaps the one at 2, so
// Find next must go on one byte after a match begins; going on where it ends, at 4, would miss it.
TEST_F(FindActionsTest, FindNextGoesOnFromTheByteAfterThePointerWithTheLastChoices)
{
    open(writeFile("a.bin", "..aAa..AA.a"));
    EXPECT_FALSE(find({"aa", false, true}));
    EXPECT_EQ(mainWindow().file().pointer(), 2);
    mainWindow().findNextAction()->trigger(); // overlapping matches count
    EXPECT_EQ(mainWindow().file().pointer(), 3);
    mainWindow().findNextAction()->trigger();
    EXPECT_EQ(mainWindow().file().pointer(), 7);
    EXPECT_EQ(logTail(6), (QStringList{foundLine(2), "", foundLine(3), "", foundLine(7), ""}));
    EXPECT_TRUE(platform.messages.empty());

    mainWindow().findNextAction()->trigger(); // no wrap-around
    EXPECT_EQ(platform.messageTexts(), QStringList{"Not found."});
    EXPECT_EQ(mainWindow().file().pointer(), 7);
    EXPECT_EQ(mainWindow().file().bytes().position(), 7);
    // B is 11, the size of the file, so no byte is left to look at and the pointer stays there.
    goTo("B"); // the end of the file
    platform.clearRecords();
    mainWindow().findNextAction()->trigger();
    EXPECT_EQ(platform.messageTexts(), QStringList{"Not found."});
    EXPECT_EQ(mainWindow().file().pointer(), 11);
    EXPECT_TRUE(platform.modalShown.empty()); // the dialog only for the first search
}

// Find next needs the choices of an earlier search. Without any it opens the dialog, and
// cancelling must leave lastSearch() empty so that the next press opens the dialog again. That
// search starts at the pointer itself: from 3, the match at 2 would be missed.
TEST_F(FindActionsTest, FindNextWithNoSearchYetOpensTheDialogAndSearchesFromThePointer)
{
    open(writeFile("a.bin", "xxNeedle"));
    goTo("2");
    mainWindow().findNextAction()->trigger(); // cancelled: nothing searched, nothing kept
    EXPECT_EQ(platform.modalShown, std::vector<QString>{"Find"});
    EXPECT_FALSE(windows->findDialog->lastSearch().has_value());
    EXPECT_EQ(mainWindow().file().pointer(), 2);

    platform.modalScripts.push_back([](ModalDialog& dialog) {
        auto& d = static_cast<FindDialog&>(dialog);
        FillFind(d, {"Needle"});
        QTest::mouseClick(Button(d, "findButton"), Qt::LeftButton);
    });
    mainWindow().findNextAction()->trigger();
    EXPECT_EQ(platform.modalShown.size(), 2u);
    EXPECT_EQ(mainWindow().file().pointer(), 2); // a match at the pointer counts
    EXPECT_EQ(logTail(2), (QStringList{foundLine(2), ""}));
}

// A refused text must leave no trace: the dialog stays open with the text as typed and the focus
// in the field, no search is remembered, and pointer, log and file are unchanged.
TEST_F(FindActionsTest, TheDialogRefusesBadTextsAndStaysOpenWithNothingSearched)
{
    struct Case {
        FindInput input;
        QString message; // empty: the exclamation beep alone
        int cursor;      // -1: not looked at
    };
    const QString tooMany = QStringLiteral("Cannot search for more than 256 bytes at a time!");
    // The cases also fix the order of the checks. 257 pairs plus one digit are both too long and
    // odd, and the odd length is what gets reported. The tab in the third text is not skipped as a
    // blank would be, since the three digits left would have been reported as odd. Texts with
    // nothing to search for get the beep and no message.
    const Case cases[] = {
        {{"ABC", true}, "Hexadecimal data must be of even length.", -1},
        {{"4G", true}, "Invalid data!", -1},
        {{"41\t2", true}, "Invalid data!", -1},
        {{QString("ab").repeated(257), true}, tooMany, -1},
        {{QString("ab").repeated(257) + "a", true}, "Hexadecimal data must be of even length.", -1},
        {{QString(257, u'a')}, tooMany, -1},
        {{QString::fromUtf8("ab\xE4\xB8\xAD" "c")}, "Cannot patch the character \"\xE4\xB8\xAD\": it has no Windows-1252 code.", 2},
        {{""}, "", -1},
        {{"   ", true}, "", -1},
    };
    const QByteArray bytes = "abcABCabc";
    open(writeFile("a.bin", bytes));
    goTo("3");
    const QStringList logBefore = log();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.text.left(20).toStdString());
        platform.clearRecords();
        // This local hides the fixture's open() for the rest of the loop body, which is why the
        // file is opened before the loop.
        bool open = false;
        bool focusInField = false;
        QString textAfter;
        int cursorAfter = -1;
        platform.modalScripts.push_back([&](ModalDialog& dialog) {
            auto& d = static_cast<FindDialog&>(dialog);
            FillFind(d, c.input);
            // The focus is taken off the field first; otherwise finding it there after the press
            // would prove nothing.
            Button(d, "findButton")->setFocus();
            QTest::mouseClick(Button(d, "findButton"), Qt::LeftButton);
            open = d.isVisible();
            focusInField = d.focusWidget() == Field(d, "searchEdit");
            textAfter = Field(d, "searchEdit")->text();
            cursorAfter = Field(d, "searchEdit")->cursorPosition();
            // Closes the refused dialog once its state has been copied, so that trigger() can
            // return.
            QTest::mouseClick(Button(d, "cancelButton"), Qt::LeftButton);
        });
        mainWindow().findAction()->trigger();
        EXPECT_TRUE(open);
        EXPECT_TRUE(focusInField);
        EXPECT_EQ(textAfter, c.input.text);
        // Looked at for the character without a code alone: it is at index 2, after "ab", and the
        // cursor must stand right before it.
        if (c.cursor >= 0) {
            EXPECT_EQ(cursorAfter, c.cursor);
        }
        if (c.message.isEmpty()) {
            EXPECT_TRUE(platform.messages.empty());
            EXPECT_EQ(platform.beeps, std::vector<BeepKind>{BeepKind::Exclamation});
        } else {
            EXPECT_EQ(platform.messageTexts(), QStringList{c.message});
            EXPECT_EQ(platform.messages.at(0).kind, AlertKind::Warning);
        }
        EXPECT_FALSE(windows->findDialog->lastSearch().has_value());
        EXPECT_EQ(mainWindow().file().pointer(), 3);
        EXPECT_EQ(mainWindow().file().bytes().position(), 3);
        EXPECT_EQ(log(), logBefore);
        EXPECT_EQ(readFile("a.bin"), bytes);
    }
}

// What the dialog shows comes from the last search carried out, not from the last text typed: "zz"
// is typed and cancelled, and the next showing has "A" again. Four states are collected, the
// second and third of them from the same showing.
TEST_F(FindActionsTest, TheDialogShowsTheLastSearchAgainAndIgnoresCaseForCharactersOnly)
{
    struct Shown {
        QString text;
        bool hexadecimal;
        bool ignoreCase;
        bool boxEnabled;
        bool operator==(const Shown&) const = default;
    };
    const auto shown = [](const FindDialog& d) {
        const QCheckBox* ignoreCase = Named<QCheckBox>(d, "ignoreCaseBox");
        return Shown{Field(d, "searchEdit")->text(), Named<QRadioButton>(d, "hexadecimalButton")->isChecked(),
                     ignoreCase->isChecked(), ignoreCase->isEnabled()};
    };
    open(writeFile("a.bin", "xa"));
    std::vector<Shown> seen;
    // The first showing, then one whose changes are cancelled.
    platform.modalScripts.push_back([&](ModalDialog& d) { seen.push_back(shown(static_cast<FindDialog&>(d))); });
    mainWindow().findAction()->trigger();
    EXPECT_FALSE(find({"A", false, true}));
    EXPECT_EQ(mainWindow().file().pointer(), 1);
    platform.modalScripts.push_back([&](ModalDialog& dialog) {
        auto& d = static_cast<FindDialog&>(dialog);
        seen.push_back(shown(d));
        FillFind(d, {"zz", true});
        seen.push_back(shown(d));
    });
    mainWindow().findAction()->trigger();
    platform.modalScripts.push_back([&](ModalDialog& d) { seen.push_back(shown(static_cast<FindDialog&>(d))); });
    mainWindow().findAction()->trigger();
    EXPECT_EQ(seen, (std::vector<Shown>{{"", false, false, true},
                                        {"A", false, true, true},
                                        {"zz", true, true, false}, // the box keeps its mark, disabled
                                        {"A", false, true, true}}));

    // Hexadecimal with the box still marked: the case counts.
    mainWindow().rewindAction()->trigger();
    platform.clearRecords();
    // 41 is "A" and the file has only "a", which is 61. The mark left in the box must not apply to
    // hexadecimal data, so this is not found although the stored request still says to ignore
    // case.
    EXPECT_FALSE(find({"41", true}));
    EXPECT_EQ(platform.messageTexts(), QStringList{"Not found."});
    EXPECT_TRUE(windows->findDialog->lastSearch()->request.ignoreCase);
    EXPECT_FALSE(find({"61", true}));
    EXPECT_EQ(mainWindow().file().pointer(), 1);
}

// The match is in the last 6 bytes of four blocks written out in full, so the search is still at
// work when Esc arrives. Stopping is not failing: the log gets a line, there is no warning, and
// the pointer keeps its place at 0x10.
TEST_F(FindActionsTest, EscInTheLogStopsALongSearchWhereThePointerStands)
{
    const qint64 size = 4LL * Block;
    open(zerosEndingIn("big.bin", size, "Needle"));
    goTo("10");
    QString statusDuring;
    findAndMeanwhile({"Needle"}, [&] {
        statusDuring = mainWindow().statusText();
        pressEscInLog();
    });
    EXPECT_EQ(statusDuring, "  Searching... Hit the 'Esc' key to stop.");
    EXPECT_EQ(logTail(2), (QStringList{"** Search stopped.", ""}));
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(mainWindow().file().pointer(), 0x10);
    EXPECT_EQ(mainWindow().file().bytes().position(), 0x10);
    EXPECT_EQ(mainWindow().statusText(), "  ");
    EXPECT_FALSE(mainWindow().workRunning());

    // An Esc between searches changes nothing: the next one clears it first.
    mainWindow().stopWork();
    // The stop requested just before, with nothing running, must not cut this search short. It
    // also shows that a stopped search still counts as the last one, since its choices are used
    // again.
    mainWindow().findNextAction()->trigger();
    EXPECT_EQ(mainWindow().file().pointer(), size - 6);
    EXPECT_EQ(logTail(2), (QStringList{foundLine(std::int32_t(size - 6)), ""}));
}

TEST_F(FindActionsTest, ALongSearchShowsItsProgressAndAShortOneDoesNot)
{
    ShowCounter counter;
    // A widget counts as visible only if its window is, so without this the progress bar could
    // never be seen below.
    mainWindow().show();
    progressBar()->installEventFilter(&counter);
    open(writeFile("small.bin", "xxNeedle"));
    EXPECT_FALSE(find({"Needle"}));
    EXPECT_EQ(mainWindow().file().pointer(), 2);
    EXPECT_EQ(counter.shows, 0);

    // Declared after the short search so that it stays quick, and alive until the end of the test
    // so that the long one stays slow.
    const SlowReads slow(std::chrono::milliseconds(20)); // 100 blocks: two seconds at least
    // Written out in full: if the zeros were a hole, Find would skip them and be done before the
    // timer fires.
    open(zerosEndingIn("big.bin", 100LL * Block, "Needle"));
    bool visible = false;
    int value = -1;
    // Looks after 450 of at least 2000 milliseconds, when about 225 of 1000 is to be expected. The
    // limits are wide because a pause only guarantees a minimum: a slow machine gets less far, and
    // 50 stands for just 5 of the 100 blocks.
    findAndMeanwhile({"Needle"}, [&] {
        visible = progressBar()->isVisible();
        value = progressBar()->value();
        pressEscInLog();
    }, 450);
    EXPECT_TRUE(visible);
    EXPECT_EQ(counter.shows, 1);
    EXPECT_GT(value, 50);   // of 1000: well under way
    EXPECT_LT(value, 1000); // not yet through
    EXPECT_FALSE(progressBar()->isVisible()); // gone at the end
    EXPECT_EQ(logTail(2), (QStringList{"** Search stopped.", ""}));
    EXPECT_EQ(mainWindow().statusText(), "  ");
}

// While a search has the file, commands that would move the pointer, read or open a dialog are
// refused with a beep. Ten are tried; Clear screen is the eleventh and goes through, so the log
// holds only the lines written after it.
TEST_F(FindActionsTest, WhileASearchRunsFileCommandsAreRefusedAndClearScreenWorks)
{
    open(zerosEndingIn("big.bin", 4LL * Block, "Needle"));
    bool ran = false;
    findAndMeanwhile({"Needle"}, [&] {
        ran = true;
        mainWindow().rewindAction()->trigger();
        mainWindow().dumpNext256Action()->trigger();
        mainWindow().dumpToEndAction()->trigger();
        goTo(QStringLiteral("0"));
        mainWindow().openAction()->trigger();
        mainWindow().editAction()->trigger();
        mainWindow().patchStringsAction()->trigger();
        mainWindow().printAction()->trigger();
        mainWindow().findAction()->trigger();
        mainWindow().findNextAction()->trigger();
        mainWindow().clearScreenAction()->trigger();
        // Without this the search would run on to its match and move the pointer, which the checks
        // below expect at 0.
        mainWindow().stopWork();
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(platform.beeps.size(), 10u);
    EXPECT_EQ(platform.modalShown.size(), 1u); // the first Find's own
    // This one request comes from opening the file at the start; the Open command tried during the
    // search adds none.
    EXPECT_EQ(platform.fileRequests.size(), 1u);
    EXPECT_EQ(mainWindow().file().pointer(), 0);
    EXPECT_EQ(log(), (QStringList{"** Search stopped.", ""}));
    EXPECT_FALSE(mainWindow().workRunning());
}

// The refusal works the other way round too. The timer without delay fires once the dump lets
// events through, and both commands beep without showing the dialog.
TEST_F(FindActionsTest, WhileADumpRunsFindAndFindNextAreRefused)
{
    open(writeFile("a.bin", counting(4096)));
    QTimer::singleShot(0, &mainWindow(), [&] {
        mainWindow().findAction()->trigger();
        mainWindow().findNextAction()->trigger();
    });
    mainWindow().dumpToEndAction()->trigger();
    EXPECT_EQ(platform.beeps, (std::vector<BeepKind>{BeepKind::Default, BeepKind::Default}));
    EXPECT_TRUE(platform.modalShown.empty());
}

// A close in the middle of a search is put off: it stops the search first, and the window goes
// only when events are handled again, which processEvents() does here. By then the file is closed
// as well.
TEST_F(FindActionsTest, ClosingTheWindowDuringASearchStopsItThenCloses)
{
    open(zerosEndingIn("big.bin", 4LL * Block, "Needle"));
    mainWindow().show();
    findAndMeanwhile({"Needle"}, [&] { mainWindow().close(); });
    EXPECT_TRUE(mainWindow().isVisible()); // not while the search still had the file
    EXPECT_EQ(logTail(2), (QStringList{"** Search stopped.", ""}));
    QCoreApplication::processEvents();
    EXPECT_FALSE(mainWindow().isVisible());
    EXPECT_FALSE(mainWindow().file().bytes().isOpen());
}

// Whatever happened to the file, Find must give exactly one exception, leave pointer and stream at
// 0 and clear status text and progress bar. The next dump then has to report the very same error
// text.
TEST_F(FindActionsTest, AFileCutReplacedOrDeletedUnderTheProgramGivesTheErrorsOfADump)
{
    enum class Change { Cut, Replaced, Deleted };
    for (Change change : {Change::Cut, Change::Replaced, Change::Deleted}) {
        SCOPED_TRACE(int(change));
        const QString file = writeFile("a.bin", planted(HighRandomBytes(2 * Block), 2 * Block - 6, "Needle"));
        open(file);
        switch (change) {
        case Change::Cut: QFile::resize(file, 0); break;
        case Change::Replaced:
            writeFile("other.bin", HighRandomBytes(2 * Block));
            // Renaming puts another file behind the same path. On POSIX a descriptor opened
            // earlier would go on reading the old bytes after this, as it would after a delete, so
            // the expected error needs more than a failed read.
            ASSERT_EQ(std::rename(path("other.bin").toLocal8Bit().constData(), file.toLocal8Bit().constData()), 0);
            break;
        case Change::Deleted: QFile::remove(file); break;
        }
        platform.clearRecords();
        EXPECT_FALSE(find({"Needle"}));
        ASSERT_EQ(platform.exceptions.size(), 1u);
        const QString error = platform.exceptions[0];
        EXPECT_TRUE(platform.messages.empty());
        EXPECT_EQ(mainWindow().file().pointer(), 0);
        EXPECT_EQ(mainWindow().file().bytes().position(), 0);
        EXPECT_EQ(mainWindow().statusText(), "  ");
        EXPECT_TRUE(progressBar()->isHidden());
        EXPECT_FALSE(mainWindow().workRunning());

        platform.clearRecords();
        mainWindow().dumpNext256Action()->trigger();
        EXPECT_EQ(platform.exceptions, std::vector<QString>{error});
    }
}

// The first search gives Find next choices to repeat, so that it does not stop at the dialog.
// Opening the missing file leaves none open, and the records are cleared so that only the error of
// Find next itself counts.
TEST_F(FindActionsTest, WithNoFileOpenFindNextGivesTheFilesOwnError)
{
    open(writeFile("a.bin", "xa"));
    EXPECT_FALSE(find({"a"}));
    open(path("missing.bin"));
    platform.clearRecords();
    mainWindow().findNextAction()->trigger();
    EXPECT_EQ(platform.exceptions, std::vector<QString>{"Fichier non ouvert."});
    EXPECT_TRUE(platform.messages.empty());
}

// The file has the largest size a signed 32-bit address can express. Its last bytes, 01 and 02,
// are at 7FFFFFFD and 7FFFFFFE, so these searches work right at the limit, where an address plus
// one may no longer fit.
TEST_F(FindActionsTest, AtTheEndOfTheLargestFileFindNextStaysInRange)
{
    const QString file = zerosEndingIn("largest", 0x7FFFFFFF, QByteArray("\x01\x02", 2), true);
    open(file);
    ASSERT_EQ(mainWindow().file().size(), 0x7FFFFFFF);
    goTo("7FFFFFF0");
    EXPECT_FALSE(find({"00 00", true}));
    EXPECT_EQ(mainWindow().file().pointer(), 0x7FFFFFF0);
    mainWindow().findNextAction()->trigger();
    EXPECT_EQ(mainWindow().file().pointer(), 0x7FFFFFF1);
    EXPECT_FALSE(find({"0102", true}));
    EXPECT_EQ(mainWindow().file().pointer(), 0x7FFFFFFD);
    goTo("7FFFFFFF"); // the end: nothing after it, and one past it is no address
    platform.clearRecords();
    mainWindow().findNextAction()->trigger();
    EXPECT_EQ(platform.messageTexts(), QStringList{"Not found."});
    EXPECT_EQ(mainWindow().file().pointer(), 0x7FFFFFFF);
    EXPECT_TRUE(platform.exceptions.empty());
}

// A file system that cannot tell where its holes are, or answers SEEK_DATA
// and SEEK_HOLE against itself. The file is all data, so what it answers to
// the call left alone is the truth. Find must still read every byte that may
// hold the match, go forward at each step and end by itself; past a thousand
// lseeks the seam throws, so that a search going round in circles fails
// rather than waits for an Esc.
TEST_F(FindActionsTest, HoleAnswersThatContradictThemselvesNeitherHideAMatchNorStallTheSearch)
{
    // Being constexpr, size and x can be used in the lambdas of the table without being captured.
    // The pointer is before x and the needle behind it, so believing that the data ends at x would
    // hide the match.
    constexpr std::int32_t size = 0x10000;
    constexpr std::int32_t pointer = 0x10;
    constexpr std::int32_t needle = 0x8000;
    constexpr off_t x = 0x1000;
    struct Case {
        const char* what;
        std::function<void(InjectedFaults&)> arm;
    };
    const Case cases[] = {
        {"SEEK_DATA fails with EINVAL", [](InjectedFaults& f) { f.failSeeks(SEEK_DATA, EINVAL); }},
        {"SEEK_HOLE fails with EINVAL", [](InjectedFaults& f) { f.failSeeks(SEEK_HOLE, EINVAL); }},
        {"SEEK_DATA says ENXIO at the start, SEEK_HOLE sees data", [](InjectedFaults& f) { f.failSeeks(SEEK_DATA, ENXIO); }},
        {"SEEK_DATA = SEEK_HOLE = x: data of no bytes",
         [](InjectedFaults& f) {
             f.answerSeeks(SEEK_DATA, x);
             f.answerSeeks(SEEK_HOLE, x);
         }},
        {"SEEK_DATA before the position asked", [](InjectedFaults& f) { f.answerSeeks(SEEK_DATA, 0); }},
        {"SEEK_HOLE before the position asked", [](InjectedFaults& f) { f.answerSeeks(SEEK_HOLE, 0); }},
        {"SEEK_DATA past the end", [](InjectedFaults& f) { f.answerSeeks(SEEK_DATA, size + x); }},
        {"SEEK_HOLE past the end", [](InjectedFaults& f) { f.answerSeeks(SEEK_HOLE, size + x); }},
    };
    InjectedFaults faults;
    for (const Case& c : cases) {
        for (const bool present : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (present ? ", needle present" : ", needle absent"));
            const QByteArray bytes = HighRandomBytes(size);
            open(writeFile("a.bin", present ? planted(bytes, needle, "Needle") : bytes));
            goTo(rtl::IntToHex8(pointer));
            platform.clearRecords();
            const QStringList logBefore = log();
            // The faults are armed only now, so that writing the file, opening it and Go to have
            // had true answers.
            c.arm(faults);
            faults.limitSeeks(1000);
            // Read here so that the check below counts only the seeks made by this search.
            const int seeksBefore = faults.seeks;

            EXPECT_FALSE(find({"Needle"}));
            EXPECT_GT(faults.seeks, seeksBefore); // asked through the seam
            EXPECT_TRUE(platform.exceptions.empty()) << platform.exceptions.front().toStdString();
            if (present) {
                EXPECT_TRUE(platform.messages.empty());
                EXPECT_EQ(log(), logBefore + QStringList({foundLine(needle), ""}));
                EXPECT_EQ(mainWindow().file().pointer(), needle);
            } else {
                EXPECT_EQ(platform.messageTexts(), QStringList{"Not found."});
                EXPECT_EQ(mainWindow().file().pointer(), pointer);
            }

            // The file layer itself never sends its caller back, nor keeps it
            // where it stands.
            const auto& reader = mainWindow().file().bytes();
            faults.limitSeeks(1000);
            // Tries the first byte, the pointer, the needle and the last byte. The two answers
            // together guarantee progress: dataFrom() gives no position before the one asked, and
            // dataEnd() lies at least one byte past it, so for size - 1 it can only be size.
            for (const std::int64_t at : {0, pointer, needle, size - 1}) {
                const std::int64_t from = reader.dataFrom(at);
                EXPECT_TRUE(from == -1 || (from >= at && from < size)) << at << ": " << from;
                const std::int64_t end = reader.dataEnd(at);
                EXPECT_TRUE(end > at && end <= size) << at << ": " << end;
            }
            // True answers are needed again before the next round writes and opens its file.
            faults.disarm();
        }
    }
}

// Looking at a match (F12 moves the pointer 256 bytes on) skips none of the
// matches after it: Find next goes on from the byte after the last match.
// A command that jumps (Go to, Rewind, the Edit dialog's Go to, opening)
// makes the pointer where Find next starts again.
TEST_F(FindActionsTest, FindNextGoesOnFromTheLastMatchUnlessTheUserJumpedSince)
{
    // F12 after the match at 0x15 puts the pointer at 0x115, past 0x40, 0x4B and 0x63. A search
    // from the pointer would go straight to 0x300, so the place of the last match has to be
    // remembered apart from the pointer.
    QByteArray bytes(0x400, '.');
    for (const int at : {0x15, 0x40, 0x4B, 0x63, 0x300}) bytes.replace(at, 3, "GLI");
    open(writeFile("lib.bin", bytes));
    EXPECT_FALSE(find({"GLI", false, false}));
    ASSERT_EQ(mainWindow().file().pointer(), 0x15);
    for (const int expected : {0x40, 0x4B, 0x63}) {
        mainWindow().dumpNext256Action()->trigger(); // looking at the match moves the pointer on
        mainWindow().findNextAction()->trigger();
        EXPECT_EQ(mainWindow().file().pointer(), expected);
        EXPECT_EQ(logTail(2), (QStringList{foundLine(expected), ""}));
    }

    // From the pointer itself after a jump: a match right there counts.
    goTo("300");
    // Go to has made the pointer the starting place, and the match on it is accepted; starting one
    // byte further would miss it.
    mainWindow().findNextAction()->trigger();
    EXPECT_EQ(mainWindow().file().pointer(), 0x300);
    mainWindow().rewindAction()->trigger();
    // After Rewind the search starts at 0 and finds 0x15 again. Going on from the match at 0x300
    // would end in "Not found." instead.
    mainWindow().findNextAction()->trigger();
    EXPECT_EQ(mainWindow().file().pointer(), 0x15);
    EXPECT_TRUE(platform.messages.empty());
}

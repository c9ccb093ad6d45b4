// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "support/PagePrinterRecording.h"
#include "app/print/LinePrinter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A 6,600-pixel page with 100-pixel lines and 50-pixel characters at 9 points;
// 120-pixel lines and 60-pixel characters at 10 points.
RecordingPagePrinter::Setup LetterPage()
{
    RecordingPagePrinter::Setup setup;
    setup.pageWidth = 4800;
    setup.pageHeight = 6600;
    // The height comes back negative, -120 at 10 points for instance, so the tests cover a
    // LinePrinter that has to work with its magnitude.
    setup.fontHeight = [](int points) { return points == 9 ? -100 : -12 * points; };
    setup.charWidth = [](int points) { return points == 9 ? 50 : 6 * points; };
    return setup;
}

// Keeps the record beside the printer that writes to it, so a test can still read what was
// recorded once the LinePrinter is gone. The recording printer itself belongs to the LinePrinter.
struct Job {
    explicit Job(RecordingPagePrinter::Setup setup = LetterPage())
        : record(std::make_shared<PrintRecord>()),
          printer(std::make_unique<LinePrinter>(std::make_unique<RecordingPagePrinter>(setup, record)))
    {
    }
    // Must stay declared before printer: members are initialised in declaration order, and the
    // initialiser of printer reads record.
    std::shared_ptr<PrintRecord> record;
    std::unique_ptr<LinePrinter> printer;
};

} // namespace

TEST(LinePrinterTest, ConstructionBeginsTheJobInCourierNewAtNinePoints)
{
    Job job;
    const LinePrinter& p = *job.printer;
    // The whole list is compared, so it also fixes the order: the job is begun before a font is
    // chosen, and the name is set before the size.
    EXPECT_EQ(job.record->calls,
              QStringList({"beginDoc", "setFontName Courier New", "setFontSize 9"}));
    EXPECT_TRUE(job.record->open);
    EXPECT_EQ(p.topMargin, 3);
    EXPECT_EQ(p.bottomMargin, 3);
    EXPECT_EQ(p.leftMargin, 7);
    EXPECT_EQ(p.rightMargin, 7);
    EXPECT_EQ(p.lineHeight, 100); // the printer reports -100
    // 6600 / 100 = 66 lines fit the page. The bottom margin of 3 then puts lastLine at 63, and the
    // first line is the top margin itself.
    EXPECT_EQ(p.linesPerPage, 66);
    EXPECT_EQ(p.firstLine, 3);
    EXPECT_EQ(p.lastLine, 63);
    EXPECT_EQ(p.currentLine, 3);
    EXPECT_EQ(p.charWidth, 50);
    // 4800 / 50 = 96 columns, and 96 - 7 - 7 leaves 82 between the margins.
    EXPECT_EQ(p.pageColumns, 96);
    EXPECT_EQ(p.charsPerLine, 82);
}

TEST(LinePrinterTest, DestructionSetsTheSystemFontAndEndsTheJob)
{
    Job job;
    job.printer.reset();
    // Stops the test before the slice below could be given a negative start.
    ASSERT_GE(job.record->calls.size(), 2);
    EXPECT_EQ(job.record->calls.mid(job.record->calls.size() - 2), QStringList({"setFontName System", "endDoc"}));
    EXPECT_FALSE(job.record->open);
}

TEST(LinePrinterTest, PagesHoldSixtyOneLinesFromYThreeHundred)
{
    Job job;
    for (int i = 0; i < 130; ++i) job.printer->printLine(QStringLiteral("line %1").arg(i));

    // 61 + 61 + 8 lines; the page break follows the last line of a page at once.
    EXPECT_EQ(job.record->pages, 3);
    // Three pages need only two newPage calls, because the first page comes with the job.
    EXPECT_EQ(job.record->calls.count("newPage"), 2);
    const auto& texts = job.record->texts;
    ASSERT_EQ(texts.size(), 130u);
    for (int i = 0; i < 130; ++i) {
        const int page = i / 61;
        const int line = 3 + i % 61;
        SCOPED_TRACE(i);
        EXPECT_EQ(texts[i].page, page);
        // The left margin of 7 characters at 50 pixels each.
        EXPECT_EQ(texts[i].x, 350);
        EXPECT_EQ(texts[i].y, line * 100);
        EXPECT_EQ(texts[i].text, QStringLiteral("line %1").arg(i));
        EXPECT_EQ(texts[i].fontName, "Courier New");
        EXPECT_EQ(texts[i].fontSize, 9);
    }
    EXPECT_EQ(texts[61].y, 300);
    EXPECT_EQ(texts[60].y, 6300);
    // Two full pages take 122 lines; the other 8 move the current line from 3 to 11.
    EXPECT_EQ(job.printer->currentLine, 3 + 130 - 122);
}

// Exactly one full page: the break comes with the 61st line and does not wait for a 62nd, so the
// job already has a second page without text.
TEST(LinePrinterTest, ALineOnTheLastLineBeginsAnEmptyPage)
{
    Job job;
    for (int i = 0; i < 61; ++i) job.printer->printLine(QStringLiteral("x"));
    EXPECT_EQ(job.record->pages, 2);
    EXPECT_TRUE(job.record->onPage(1).empty());
    EXPECT_EQ(job.printer->currentLine, 3);
}

TEST(LinePrinterTest, AnEmptyLinePrintsASpaceAndTakesItsLine)
{
    Job job;
    job.printer->printLine(QString());
    job.printer->printLine(QStringLiteral("after"));
    const auto& texts = job.record->texts;
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, " ");
    EXPECT_EQ(texts[0].y, 300);
    EXPECT_EQ(texts[1].y, 400);
}

TEST(LinePrinterTest, ALongLineIsPrintedWhole)
{
    Job job;
    const QString longLine(255, QLatin1Char('W'));
    // Checks the premise: with 255 characters against 82 columns, the line really is too long for
    // the margins.
    ASSERT_GT(longLine.size(), job.printer->charsPerLine);
    job.printer->printLine(longLine);
    ASSERT_EQ(job.record->texts.size(), 1u);
    EXPECT_EQ(job.record->texts[0].text, longLine);
    EXPECT_EQ(job.printer->currentLine, 4);
}

TEST(LinePrinterTest, SetLineClampsToThePage)
{
    Job job;
    LinePrinter& p = *job.printer;
    struct Case {
        int line;
        int expected;
    };
    // Naming Case in the first element gives the list its type; the other braces convert to it.
    // The rows test both sides of each limit: 2 and 3, 63 and 64.
    for (const Case c : {Case{-5, 3}, {0, 3}, {2, 3}, {3, 3}, {40, 40}, {63, 63}, {64, 63}, {1000, 63}}) {
        p.setLine(c.line);
        EXPECT_EQ(p.currentLine, c.expected) << c.line;
    }
}

// With the limits crossed, the upper one wins: setLine(0) gives 2, not 3. Every printed line is
// then on the last line and causes a page break.
TEST(LinePrinterTest, APageTooShortForItsMarginsPrintsEachLineOnLastLineOfItsOwnPage)
{
    RecordingPagePrinter::Setup setup = LetterPage();
    setup.pageHeight = 500; // 5 lines: lastLine 2 < firstLine 3
    Job job(setup);
    LinePrinter& p = *job.printer;
    EXPECT_EQ(p.linesPerPage, 5);
    EXPECT_EQ(p.firstLine, 3);
    EXPECT_EQ(p.lastLine, 2);
    EXPECT_EQ(p.currentLine, 2);
    p.setLine(0);
    EXPECT_EQ(p.currentLine, 2);
    p.setLine(10);
    EXPECT_EQ(p.currentLine, 2);

    for (int i = 0; i < 3; ++i) p.printLine(QStringLiteral("line %1").arg(i));
    ASSERT_EQ(job.record->texts.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(job.record->texts[i].page, i);
        EXPECT_EQ(job.record->texts[i].y, 200);
    }
    // One page to begin with, plus one break after each of the three lines.
    EXPECT_EQ(job.record->pages, 4);
}

TEST(LinePrinterTest, SetFontSizeTenKeepsTheCurrentLine)
{
    Job job;
    LinePrinter& p = *job.printer;
    p.setFontSize(10);
    EXPECT_EQ(p.currentLine, 3);
    EXPECT_EQ(p.lineHeight, 120);
    EXPECT_EQ(p.charWidth, 60);
    // At 120 by 60 pixels: 6600 / 120 = 55 lines, less 3 gives 52; 4800 / 60 = 80 columns, less 14
    // gives 66.
    EXPECT_EQ(p.linesPerPage, 55);
    EXPECT_EQ(p.pageColumns, 80);
    EXPECT_EQ(p.lastLine, 52);
    EXPECT_EQ(p.charsPerLine, 66);
    EXPECT_EQ(p.firstLine, 3);

    // Lines printed before the change keep their place; the next one lands at
    // currentLine times the new height.
    p.setFontSize(9);
    p.printLine(QStringLiteral("a"));
    p.setFontSize(10);
    p.printLine(QStringLiteral("b"));
    ASSERT_EQ(job.record->texts.size(), 2u);
    EXPECT_EQ(job.record->texts[0].y, 300);
    EXPECT_EQ(job.record->texts[1].y, 4 * 120);
    EXPECT_EQ(job.record->texts[1].x, 7 * 60);
    EXPECT_EQ(job.record->texts[1].fontSize, 10);
}

TEST(LinePrinterTest, AJobThatCannotStartRaisesThePrinterError)
{
    RecordingPagePrinter::Setup setup = LetterPage();
    setup.failBegin = true;
    // Made here and not through Job, whose constructor would throw and take its record with it.
    auto record = std::make_shared<PrintRecord>();
    EXPECT_THROW(LinePrinter(std::make_unique<RecordingPagePrinter>(setup, record)), EPrinter);
    EXPECT_FALSE(record->open);
}

TEST(LinePrinterTest, AFontOfNoHeightFailsInsteadOfDividingByZero)
{
    RecordingPagePrinter::Setup setup = LetterPage();
    // The line height is the divisor for the lines per page, and an integer division by zero
    // raises no C++ exception that a caller could catch.
    setup.fontHeight = [](int) { return 0; };
    auto record = std::make_shared<PrintRecord>();
    EXPECT_THROW(LinePrinter(std::make_unique<RecordingPagePrinter>(setup, record)), rtl::Exception);
    // An object whose constructor throws does not normally get its destructor run, so this call
    // has to come from the failure path itself.
    EXPECT_EQ(record->calls.last(), "endDoc"); // the job begun is ended
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "support/DialogInput.h"
#include "support/Fixture.h"
#include "app/print/PrintRangeDialog.h"
#include "rtl/TextConv.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

class PrintCommandTest : public TolvexTest {
protected:
    PrintCommandTest()
    {
        qunsetenv("TOLVEX_PRINT_PDF");
        // 600 dpi: 83-pixel lines and 50-pixel characters at 10 points.
        platform.printerSetup.pageWidth = 4800;
        platform.printerSetup.pageHeight = 6600;
        platform.printerSetup.fontHeight = [](int points) { return -(points * 600 + 36) / 72; };
        platform.printerSetup.charWidth = [](int points) { return points * 5; };
    }

    // File > Print with the range typed and OK clicked.
    void print(const QString& from, const QString& to) { PrintRange(platform, mainWindow(), from, to); }

    QStringList printedTexts() const
    {
        QStringList texts;
        if (platform.printed.empty()) return texts;
        for (const auto& t : platform.printed.back()->texts) texts << t.text;
        return texts;
    }

    // The job was ended, the cursor restored and no printer is left active.
    void expectCleanEnd()
    {
        ASSERT_FALSE(platform.printed.empty());
        EXPECT_FALSE(platform.printed.back()->open);
        EXPECT_EQ(platform.printed.back()->calls.last(), "endDoc");
        EXPECT_FALSE(mainWindow().workRunning());
        EXPECT_EQ(platform.waitCursorDepth, 0);
        EXPECT_EQ(mainWindow().file().bytes().position(), mainWindow().file().pointer());
    }
};

TEST_F(PrintCommandTest, PrintsTheHeaderThenTheRangeAtTenPoints)
{
    const QString file = writeFile("data.bin", counting(1234));
    open(file);
    const QStringList logBefore = log();
    const int cursorsBefore = platform.waitCursorShown;

    print("10", "2F");

    EXPECT_TRUE(platform.exceptions.empty());
    EXPECT_EQ(platform.printJobs, std::vector<QString>{file});
    EXPECT_EQ(printedTexts(),
              QStringList({file, " ", "File size: 1234 (000004D2)", " ",
                           "00000010:  10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F   ................",
                           "00000020:  20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F    !\"#$%&'()*+,-./"}));
    const auto& texts = platform.printed[0]->texts;
    for (int i = 0; i < int(texts.size()); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(texts[i].page, 0);
        EXPECT_EQ(texts[i].y, (3 + i) * 83); // header on lines 3 to 6, the dump from line 7
        EXPECT_EQ(texts[i].x, 7 * 50);
        EXPECT_EQ(texts[i].fontName, "Courier New");
        EXPECT_EQ(texts[i].fontSize, 10);
    }
    EXPECT_EQ(platform.printed[0]->calls.mid(0, 4),
              QStringList({"beginDoc", "setFontName Courier New", "setFontSize 9", "setFontSize 10"}));
    expectCleanEnd();
    EXPECT_EQ(platform.waitCursorShown, cursorsBefore + 1);
    EXPECT_EQ(mainWindow().file().pointer(), 0x30);
    EXPECT_EQ(log(), logBefore);
    EXPECT_EQ(mainWindow().statusText().trimmed(), QString()); // no file to point to

    // The file's position agrees with the pointer: the next dump goes on from there.
    mainWindow().dumpNext256Action()->trigger();
    EXPECT_TRUE(log().value(logBefore.size()).startsWith("00000030:  30 31"));
}

TEST_F(PrintCommandTest, AReversedRangeIsPutInOrder)
{
    open(writeFile("data.bin", counting(0x40)));
    print("1F", "10");
    EXPECT_EQ(printedTexts().mid(4),
              QStringList({"00000010:  10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F   ................"}));
    EXPECT_EQ(mainWindow().file().pointer(), 0x20);
}

TEST_F(PrintCommandTest, ARangeAwayFromThePointerCarriesItsOwnAddresses)
{
    open(writeFile("data.bin", counting(0x100)));
    goTo("80");
    print("5", "24");
    const QStringList dump = printedTexts().mid(4);
    ASSERT_EQ(dump.size(), 2);
    EXPECT_TRUE(dump[0].startsWith("00000005:  05 06"));
    EXPECT_TRUE(dump[1].startsWith("00000015:  15 16"));
    EXPECT_EQ(mainWindow().file().pointer(), 0x25);
    expectCleanEnd();
}

TEST_F(PrintCommandTest, TheSixteenBitFormatPrintsWholeWords)
{
    open(writeFile("data.bin", counting(0x40)));
    mainWindow().format16BitsAction()->trigger();
    print("10", "12"); // three bytes: the last word takes one more
    EXPECT_EQ(printedTexts().mid(4), QStringList({"00000010:  1110 1312" + QString(41, ' ') + "...."}));
    EXPECT_EQ(mainWindow().file().pointer(), 0x14);
}

TEST_F(PrintCommandTest, EscStopsThePrintAfterTheLineInProgress)
{
    open(writeFile("data.bin", counting(0x400)));
    platform.printerSetup.beforeText = [this](int index) {
        if (index == 6) QTest::keyClick(mainWindow().logView(), Qt::Key_Escape); // during the third dump line
    };
    print("0", "3FF");
    EXPECT_TRUE(platform.exceptions.empty());
    const QStringList dump = printedTexts().mid(4);
    ASSERT_EQ(dump.size(), 3);
    EXPECT_TRUE(dump[2].startsWith("00000020:"));
    EXPECT_EQ(mainWindow().file().pointer(), 0x30);
    expectCleanEnd();
}

TEST_F(PrintCommandTest, APrinterFailureEndsTheJobThenShowsTheError)
{
    open(writeFile("data.bin", counting(0x400)));
    const QStringList logBefore = log();
    platform.printerSetup.failAtText = 6; // the third dump line
    print("0", "3FF");
    EXPECT_EQ(platform.exceptions, std::vector<QString>{"Erreur d'impression : l'imprimante ne répond pas."});
    EXPECT_EQ(printedTexts().size(), 6);
    expectCleanEnd();
    EXPECT_EQ(mainWindow().file().pointer(), 0x20); // just past the last line printed
    EXPECT_EQ(log(), logBefore);

    // The next dump goes on from the pointer, not from where the file was last read.
    mainWindow().dumpNext256Action()->trigger();
    EXPECT_TRUE(log().value(logBefore.size()).startsWith("00000020:  20 21"));
}

TEST_F(PrintCommandTest, AReadFailureEndsTheJobThenShowsTheError)
{
    const QString file = writeFile("data.bin", counting(0x400));
    open(file);
    const QStringList logBefore = log();
    QFile(file).resize(100); // shrinks under the open file: the 7th line cannot be read
    print("0", "3FF");
    ASSERT_EQ(platform.exceptions.size(), 1u);
    EXPECT_FALSE(platform.exceptions[0].isEmpty());
    EXPECT_EQ(printedTexts().size(), 4 + 6);
    expectCleanEnd();
    EXPECT_EQ(mainWindow().file().pointer(), 96);
    EXPECT_EQ(log(), logBefore);
}

TEST_F(PrintCommandTest, AJobThatCannotStartShowsTheErrorAndPrintsNothing)
{
    open(writeFile("data.bin", counting(0x40)));
    goTo("8");
    platform.printerSetup.failBegin = true;
    print("1F", "10");
    EXPECT_EQ(platform.exceptions, std::vector<QString>{"Impossible de démarrer l'impression."});
    ASSERT_EQ(platform.printed.size(), 1u);
    EXPECT_TRUE(platform.printed[0]->texts.empty());
    EXPECT_EQ(platform.printed[0]->calls, QStringList({"beginDoc"}));
    EXPECT_FALSE(mainWindow().workRunning());
    EXPECT_EQ(platform.waitCursorDepth, 0);
    EXPECT_EQ(mainWindow().file().pointer(), 8);
    EXPECT_EQ(mainWindow().file().bytes().position(), 8);
}

TEST_F(PrintCommandTest, CancelPrintsNothing)
{
    open(writeFile("data.bin", counting(0x40)));
    const int cursorsBefore = platform.waitCursorShown;
    mainWindow().printAction()->trigger(); // no script: the dialog is closed as by its close box
    EXPECT_TRUE(platform.printJobs.empty());
    EXPECT_EQ(platform.waitCursorShown, cursorsBefore);
    EXPECT_EQ(mainWindow().file().pointer(), 0);
}

TEST_F(PrintCommandTest, WithNoFileOpenTheFileErrorComesBeforeAnyJob)
{
    open(writeFile("data.bin", counting(0x40)));
    open(path("missing.bin")); // fails: no file is open, the commands stay enabled
    ASSERT_EQ(platform.exceptions.size(), 1u);
    platform.clearRecords();
    print("10", "1F");
    EXPECT_EQ(platform.exceptions, std::vector<QString>{"Fichier non ouvert."});
    EXPECT_TRUE(platform.printJobs.empty());
    EXPECT_FALSE(mainWindow().workRunning());
    EXPECT_EQ(platform.waitCursorDepth, 0);
}

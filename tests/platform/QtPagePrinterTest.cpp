// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/dump/DumpLine.h"
#include "support/DialogInput.h"
#include "support/Fixture.h"
#include "support/PdfText.h"
#include "platform/PagePrinterQt.h"
#include "app/print/PrintRangeDialog.h"
#include "rtl/TextConv.h"
#include "app/print/LinePrinter.h"

#include <QDir>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

std::string joined(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

// The top of every line of text, page by page, from pdftotext's word boxes.
std::vector<std::vector<double>> textRows(const QString& bbox)
{
    std::vector<std::vector<double>> pages;
    const QRegularExpression page("<page "), word("<word [^>]*yMin=\"([0-9.]+)\"");
    for (const QString& text : bbox.split(page).mid(1)) {
        std::vector<double> rows;
        for (const auto& m : word.globalMatch(text)) {
            const double y = m.captured(1).toDouble();
            if (rows.empty() || y > rows.back() + 0.01) rows.push_back(y);
        }
        pages.push_back(rows);
    }
    return pages;
}

} // namespace

// Real prints to PDF files, read back with poppler's pdftotext and pdffonts.
class QtPagePrinterTest : public TolvexTest {
protected:
    QtPagePrinterTest() { qputenv("TOLVEX_PRINT_PDF", pdf.toLocal8Bit()); }
    ~QtPagePrinterTest() override { qunsetenv("TOLVEX_PRINT_PDF"); }

    void print(const QString& from, const QString& to) { PrintRange(platform, mainWindow(), from, to); }

    const QString pdf = path("listing.pdf");
};

TEST_F(QtPagePrinterTest, ThreePagesReadBackLineForLine)
{
    // The geometry the listing gets: the same printer at the command's 10 points.
    int firstPageLines = 0;
    int pageLines = 0;
    {
        LinePrinter geometry(QtPagePrinter::forPdf(path("geometry.pdf")));
        geometry.setFontSize(10);
        pageLines = geometry.lastLine - geometry.firstLine + 1;
        firstPageLines = pageLines - 4; // after the header
        ASSERT_GT(firstPageLines, 10);
    }
    const int lines = firstPageLines + pageLines + pageLines / 2;
    const int from = 5; // lines not aligned on 16; no line ends with the byte 0x20
    const int to = from + 16 * lines - 1;

    const QByteArray bytes = counting(to + 100);
    const QString file = writeFile("data.bin", bytes);
    open(file);
    const QStringList logBefore = log();
    print(rtl::IntToHex8(from), rtl::IntToHex8(to).toLower());
    ASSERT_TRUE(platform.exceptions.empty()) << platform.exceptions.front().toStdString();
    EXPECT_EQ(mainWindow().file().pointer(), to + 1);
    EXPECT_EQ(mainWindow().file().bytes().position(), to + 1);
    EXPECT_EQ(log(), logBefore);
    EXPECT_EQ(mainWindow().statusText(), "  Printed to " + pdf);

    const DisplayTable table = MakeDisplayTable();
    QStringList dump;
    for (int i = 0; i < lines; ++i) {
        const int address = from + 16 * i;
        dump << BuildLine(WriteLine8, address, reinterpret_cast<const std::uint8_t*>(bytes.constData()) + address, 16,
                          table);
    }
    // pdftotext lays the text out on a grid of 6 points, the pitch of a
    // 10-point Courier; the left margin comes back as indentation.
    const QStringList pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 4); // three pages, each ended by a form feed
    EXPECT_EQ(pages[3], QString());
    const auto pageText = [&](int page) { return Undent(pages[page].split(QLatin1Char('\n'))); };

    const QStringList header = {file, "", "File size: " + QString::number(bytes.size()) + " (" + rtl::IntToHex8(bytes.size()) + ")", ""};
    EXPECT_EQ(joined(pageText(0)), joined(header + dump.mid(0, firstPageLines)));
    EXPECT_EQ(joined(pageText(1)), joined(dump.mid(firstPageLines, pageLines)));
    EXPECT_EQ(joined(pageText(2)), joined(dump.mid(firstPageLines + pageLines)));

    // Each page's first line on the same line of the page; each full page's
    // last line lastLine - firstLine lines below it.
    const auto rows = textRows(RunTool("pdftotext", {"-bbox", pdf, "-"}));
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(int(rows[0].size()), 4 + firstPageLines - 2); // the two blank header lines hold no word
    ASSERT_EQ(int(rows[1].size()), pageLines);
    ASSERT_EQ(int(rows[2].size()), lines - firstPageLines - pageLines);
    const double pitch = rows[1][1] - rows[1][0];
    EXPECT_NEAR(pitch, 10.0, 0.1); // 10 points
    EXPECT_NEAR(rows[1][0], rows[0][0], 0.01);
    EXPECT_NEAR(rows[2][0], rows[0][0], 0.01);
    EXPECT_NEAR(rows[0][2], rows[0][0] + 4 * pitch, 0.05); // the first dump line, below the header
    EXPECT_NEAR(rows[0].back(), rows[0][0] + (pageLines - 1) * pitch, 0.05);
    EXPECT_NEAR(rows[1].back(), rows[1][0] + (pageLines - 1) * pitch, 0.05);

    // A Courier-compatible monospace font, and no other.
    const QStringList fonts = RunTool("pdffonts", {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(fonts.size(), 1) << RunTool("pdffonts", {pdf}).toStdString();
    EXPECT_TRUE(fonts[0].contains(QRegularExpression("^(\\w+\\+)?(CourierNew|Courier|LiberationMono|Cousine|NimbusMono)")))
        << fonts[0].toStdString();
}

TEST_F(QtPagePrinterTest, AnUnwritablePdfFailsInFrenchAndChangesNothing)
{
    const QString unwritable = path("no such folder/listing.pdf");
    qputenv("TOLVEX_PRINT_PDF", unwritable.toLocal8Bit());
    open(writeFile("data.bin", counting(0x40)));
    goTo("8");
    const QStringList logBefore = log();
    print("10", "1F");
    EXPECT_EQ(platform.exceptions,
              std::vector<QString>{"Impossible de créer le fichier d'impression « " + unwritable + " »."});
    EXPECT_FALSE(mainWindow().workRunning());
    EXPECT_EQ(platform.waitCursorDepth, 0);
    EXPECT_EQ(mainWindow().file().pointer(), 8);
    EXPECT_EQ(log(), logBefore);
    EXPECT_FALSE(QFileInfo::exists(unwritable));
}

TEST_F(QtPagePrinterTest, AReadFailureStillEndsTheJobWithWhatWasPrinted)
{
    const QString file = writeFile("data.bin", counting(0x400));
    open(file);
    QFile(file).resize(0x25); // shrinks under the open file: the third line cannot be read
    print("0", "3FF");
    ASSERT_EQ(platform.exceptions.size(), 1u);
    EXPECT_FALSE(mainWindow().workRunning());
    EXPECT_EQ(platform.waitCursorDepth, 0);
    // A failed job is never reported as printed: the status keeps the dump's text.
    EXPECT_EQ(mainWindow().statusText(), "  Hit the 'Esc' key to stop dump.");
    // A complete PDF: the header and the two lines read before the failure.
    const QStringList pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 2);
    const QStringList text = Undent(pages[0].split('\n'));
    ASSERT_EQ(text.size(), 6) << joined(text);
    EXPECT_EQ(text[0], file);
    EXPECT_EQ(text[2], "File size: 1024 (00000400)");
    EXPECT_TRUE(text[4].startsWith("00000000:  00 01 02"));
    EXPECT_TRUE(text[5].startsWith("00000010:  10 11 12"));
}

TEST_F(QtPagePrinterTest, APrinterWhoseStartFailedStartsOnceThePathIsWritable)
{
    const QString later = path("later/listing.pdf");
    auto printer = QtPagePrinter::forPdf(later);
    EXPECT_THROW(printer->beginDoc(), EPrinter);
    ASSERT_TRUE(QDir().mkpath(path("later")));
    printer->beginDoc();
    printer->setFontName("Courier New");
    printer->setFontSize(10);
    printer->textOut(0, 0, "second try");
    printer->endDoc();
    EXPECT_TRUE(RunTool("pdftotext", {"-layout", later, "-"}).contains("second try"));
}

TEST_F(QtPagePrinterTest, WithNoPrinterTheListingGoesToANewPdfInTheDocumentsFolder)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "a printer is installed";
    qunsetenv("TOLVEX_PRINT_PDF");
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", path("home").toLocal8Bit());
    const QString documents = path("home/Documents");

    EXPECT_EQ(QtPagePrinter::forJob("/data/x/dump.bin")->outputFile(), documents + "/dump.bin.pdf");
    writeFile("home/Documents/dump.bin.pdf", "an earlier listing");
    EXPECT_EQ(QtPagePrinter::forJob("/data/x/dump.bin")->outputFile(), documents + "/dump.bin (2).pdf");
    EXPECT_EQ(readFile("home/Documents/dump.bin.pdf"), "an earlier listing");
    if (home.isNull())
        qunsetenv("HOME");
    else
        qputenv("HOME", home);
}

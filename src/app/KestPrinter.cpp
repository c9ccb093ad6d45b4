// The line printer over the platform's page printer.
#include "app/Toolset.h"

#include "platform/PagePrinter.h"

#include <cstdlib>

namespace {

std::int32_t Divide(std::int32_t a, std::int32_t b)
{
    // A font of no height or width would otherwise crash the program.
    if (b == 0) throw rtl::Exception(QStringLiteral("Division par zéro"));
    return a / b;
}

} // namespace

KestPrinter::KestPrinter(std::unique_ptr<PagePrinter> printer)
    : Printer(std::move(printer))
{
    // The job opens first, and the font name goes in before SetFontSize, which measures characters
    // in the current font. SetLine comes last because it needs the FirstLine and LastLine worked
    // out from that measuring.
    Printer->beginDoc();
    try {
        Printer->setFontName(QStringLiteral("Courier New"));
        SetMargins(3, 3, 7, 7);
        SetFontSize(9);
        SetLine(FirstLine);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the job begun above is ended here.
        Printer->endDoc();
        throw;
    }
}

KestPrinter::~KestPrinter()
{
    try {
        Printer->setFontName(QStringLiteral("System"));
    } catch (...) {
        // The job is ended all the same.
    }
    Printer->endDoc();
}

void KestPrinter::SetMargins(std::int32_t Top, std::int32_t Bottom, std::int32_t Left, std::int32_t Right)
{
    TopMargin = Top;
    BottomMargin = Bottom;
    LeftMargin = Left;
    RightMargin = Right;
    Recalculate();
}

void KestPrinter::Recalculate()
{
    // With 66 lines and 80 columns to a page, margins of 3, 3, 7 and 7 give FirstLine 3, LastLine
    // 63 and CharsPerLine 66.
    FirstLine = TopMargin;
    LastLine = LinesPerPage - BottomMargin;
    CharsPerLine = PageColumns - LeftMargin - RightMargin;
}

void KestPrinter::SetFontSize(std::int32_t Size)
{
    Printer->setFontSize(Size);
    const std::int32_t pageHeight = Printer->pageHeight();
    const std::int32_t pageWidth = Printer->pageWidth();
    LineHeight = std::abs(Printer->fontHeight());
    // The mean width of 15 sample characters, cut to a whole number: 187 gives 12.
    CharWidth = Printer->textWidth(QStringLiteral("01234ABCDEghijl")) / 15;
    LinesPerPage = Divide(pageHeight, LineHeight);
    PageColumns = Divide(pageWidth, CharWidth);
    Recalculate();
}

void KestPrinter::PrintLine(const QString& Line)
{
    const QString text = Line.isEmpty() ? QStringLiteral(" ") : Line;
    Printer->textOut(LeftMargin * CharWidth, CurrentLine * LineHeight, text);
    ++CurrentLine;
    // The page turns as soon as LastLine is filled, not when the next line arrives.
    if (CurrentLine > LastLine) NewPage();
}

void KestPrinter::NewPage()
{
    Printer->newPage();
    SetLine(FirstLine);
}

void KestPrinter::SetLine(std::int32_t Line)
{
    CurrentLine = Line;
    if (CurrentLine < FirstLine) CurrentLine = FirstLine;
    if (CurrentLine > LastLine) CurrentLine = LastLine;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// The line printer over the platform's page printer.
#include "app/print/LinePrinter.h"

#include "platform/PagePrinter.h"
#include "rtl/Errors.h"

#include <cstdlib>

namespace {

// Turns lines of text into pixel positions on a page printer and keeps one print job open for the
// object's lifetime. Font size and margins feed recalculate, which sets the limits that printLine
// and setLine keep to. The measures are public, so code that changes one directly must call
// recalculate itself.
std::int32_t Divide(std::int32_t a, std::int32_t b)
{
    // A font of no height or width would otherwise crash the program.
    if (b == 0) throw rtl::Exception(QStringLiteral("Division par zéro"));
    return a / b;
}

} // namespace

LinePrinter::LinePrinter(std::unique_ptr<PagePrinter> printer)
    : printer_(std::move(printer))
{
    printer_->beginDoc();
    try {
        printer_->setFontName(QStringLiteral("Courier New"));
        // No font is measured yet, so lastLine and charsPerLine come out negative here.
        // setFontSize computes them again, which is why setLine comes last.
        setMargins(3, 3, 7, 7);
        setFontSize(9);
        setLine(firstLine);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the job is ended here.
        printer_->endDoc();
        throw;
    }
}

LinePrinter::~LinePrinter()
{
    try {
        printer_->setFontName(QStringLiteral("System"));
    } catch (...) {
        // The job is ended all the same.
    }
    printer_->endDoc();
}

void LinePrinter::setMargins(std::int32_t top, std::int32_t bottom, std::int32_t left, std::int32_t right)
{
    topMargin = top;
    bottomMargin = bottom;
    leftMargin = left;
    rightMargin = right;
    recalculate();
}

void LinePrinter::recalculate()
{
    firstLine = topMargin;
    lastLine = linesPerPage - bottomMargin;
    charsPerLine = pageColumns - leftMargin - rightMargin;
}

void LinePrinter::setFontSize(std::int32_t size)
{
    printer_->setFontSize(size);
    const std::int32_t pageHeight = printer_->pageHeight();
    const std::int32_t pageWidth = printer_->pageWidth();
    lineHeight = std::abs(printer_->fontHeight());
    // The sample has 15 characters: 908 pixels give a width of 60. Below 15 pixels the result is 0
    // and Divide throws.
    charWidth = printer_->textWidth(QStringLiteral("01234ABCDEghijl")) / 15;
    linesPerPage = Divide(pageHeight, lineHeight);
    pageColumns = Divide(pageWidth, charWidth);
    recalculate();
}

void LinePrinter::printLine(const QString& line)
{
    const QString text = line.isEmpty() ? QStringLiteral(" ") : line;
    printer_->textOut(leftMargin * charWidth, currentLine * lineHeight, text);
    ++currentLine;
    if (currentLine > lastLine) newPage();
}

void LinePrinter::newPage()
{
    printer_->newPage();
    setLine(firstLine);
}

void LinePrinter::setLine(std::int32_t line)
{
    currentLine = line;
    if (currentLine < firstLine) currentLine = firstLine;
    if (currentLine > lastLine) currentLine = lastLine;
}

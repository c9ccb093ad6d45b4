// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

class PagePrinter;

// The line printer: prints lines of text one below the other in a fixed-pitch
// font between margins, and begins a new page when a page is full.
// Constructing one begins the job on the given page printer; destroying it
// ends the job. Lines count from 0 at the top of the printable area, pixels
// are the printer's device pixels.
class LinePrinter {
public:
    explicit LinePrinter(std::unique_ptr<PagePrinter> printer);
    virtual ~LinePrinter();

    LinePrinter(const LinePrinter&) = delete;
    LinePrinter& operator=(const LinePrinter&) = delete;

    std::int32_t currentLine = 0;  // the line the next printLine prints on
    std::int32_t firstLine = 0;    // first line used on every page
    std::int32_t lineHeight = 0;   // pixels from one line to the next
    std::int32_t linesPerPage = 0; // whole lines in the printable height
    std::int32_t charWidth = 0;    // pixels per character
    std::int32_t charsPerLine = 0; // characters between the left and right margins
    std::int32_t pageColumns = 0;  // whole characters in the printable width
    std::int32_t lastLine = 0;     // last line used on every page
    std::int32_t bottomMargin = 0; // lines
    std::int32_t rightMargin = 0;  // characters
    std::int32_t leftMargin = 0;   // characters
    std::int32_t topMargin = 0;    // lines

    void setMargins(std::int32_t top, std::int32_t bottom, std::int32_t left, std::int32_t right);
    void setFontSize(std::int32_t size);
    void printLine(const QString& line);
    void newPage();
    void setLine(std::int32_t line);
    void recalculate();

private:
    std::unique_ptr<PagePrinter> printer_;
};

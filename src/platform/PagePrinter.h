// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "rtl/Errors.h"

#include <QString>

// A failure of the page printer: a job that cannot start, a page that cannot begin.
class EPrinter : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// The platform's page printer as the line printer drives it: one job, pages,
// one font, texts at pixel positions. Positions and sizes are device pixels,
// counted from the top-left corner of the printable area.
class PagePrinter {
public:
    virtual ~PagePrinter() = default;

    // Begins the job; throws EPrinter when it cannot start.
    virtual void beginDoc() = 0;
    // Ends the job; whatever was printed stays part of it. Never throws.
    virtual void endDoc() noexcept = 0;
    // Ends the page and begins the next one; throws EPrinter on failure.
    virtual void newPage() = 0;

    // The printable area.
    virtual int pageWidth() const = 0;
    virtual int pageHeight() const = 0;

    virtual void setFontName(const QString& name) = 0;
    virtual void setFontSize(int points) = 0;
    // The font's height in pixels; some printers report it negative.
    virtual int fontHeight() const = 0;
    virtual int textWidth(const QString& text) const = 0;
    // Prints the text with its top-left corner at (x, y).
    virtual void textOut(int x, int y, const QString& text) = 0;

    // The file the job writes to, when it goes to a file rather than to a printer.
    virtual QString outputFile() const { return {}; }
};

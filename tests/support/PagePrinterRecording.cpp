// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "support/PagePrinterRecording.h"

// Turns print requests into data: calls go into a shared record, and each text is stored with the
// page and font in force. Page size and metrics come from the setup, measured at the last font
// size set, so that must be set first.
std::vector<PrintRecord::Text> PrintRecord::onPage(int page) const
{
    std::vector<Text> found;
    for (const Text& t : texts)
        if (t.page == page) found.push_back(t);
    return found;
}

// A null record is replaced by a new one, so the other methods can use it unchecked.
RecordingPagePrinter::RecordingPagePrinter(Setup setup, std::shared_ptr<PrintRecord> record)
    : setup_(std::move(setup)), record_(record ? std::move(record) : std::make_shared<PrintRecord>())
{
}

void RecordingPagePrinter::beginDoc()
{
    record_->calls << QStringLiteral("beginDoc");
    // Thrown after the call is logged but before the job counts as open, so pages stays as it was.
    if (setup_.failBegin) throw EPrinter(QStringLiteral("Impossible de démarrer l'impression."));
    record_->open = true;
    record_->pages = 1;
}

void RecordingPagePrinter::endDoc() noexcept
{
    record_->calls << QStringLiteral("endDoc");
    record_->open = false;
}

void RecordingPagePrinter::newPage()
{
    record_->calls << QStringLiteral("newPage");
    ++record_->pages;
}

int RecordingPagePrinter::pageWidth() const
{
    return setup_.pageWidth;
}

int RecordingPagePrinter::pageHeight() const
{
    return setup_.pageHeight;
}

void RecordingPagePrinter::setFontName(const QString& name)
{
    record_->calls << QStringLiteral("setFontName ") + name;
    fontName_ = name;
}

void RecordingPagePrinter::setFontSize(int points)
{
    record_->calls << QStringLiteral("setFontSize %1").arg(points);
    fontSize_ = points;
}

int RecordingPagePrinter::fontHeight() const
{
    // With the default setup, 9 points give -(5400 + 36) / 72 = -75, truncated toward zero.
    return setup_.fontHeight(fontSize_);
}

int RecordingPagePrinter::textWidth(const QString& text) const
{
    return int(text.size()) * setup_.charWidth(fontSize_);
}

void RecordingPagePrinter::textOut(int x, int y, const QString& text)
{
    // Failed attempts use up an index too, so a retry gets the next one and passes.
    const int index = textCount_++;
    if (setup_.beforeText) setup_.beforeText(index);
    if (index == setup_.failAtText)
        throw EPrinter(QStringLiteral("Erreur d'impression : l'imprimante ne répond pas."));
    record_->texts.push_back({record_->pages - 1, x, y, text, fontName_, fontSize_});
}

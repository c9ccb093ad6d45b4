// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "platform/PagePrinter.h"

#include <QFont>
#include <QPainter>
#include <memory>

class QPrinter;

// The page printer over QPrinter and QPainter, at the printer's high resolution.
class QtPagePrinter : public PagePrinter {
public:
    // The job's destination: TOLVEX_PRINT_PDF when it names a file; else the
    // system's default printer (the first printer when none is the default);
    // else, with no printer installed, a new PDF in the user's documents
    // folder named after `fileName`, the edited file.
    static std::unique_ptr<QtPagePrinter> forJob(const QString& fileName);
    // A job written to the PDF file at `path`.
    static std::unique_ptr<QtPagePrinter> forPdf(const QString& path);
    // A job for the named system printer.
    static std::unique_ptr<QtPagePrinter> forPrinter(const QString& printerName);
    // Where a PDF for `fileName` goes when no printer is installed: a name not yet taken.
    static QString fallbackPdfPath(const QString& fileName);

    ~QtPagePrinter() override;

    void beginDoc() override;
    void endDoc() noexcept override;
    void newPage() override;
    int pageWidth() const override;
    int pageHeight() const override;
    void setFontName(const QString& name) override;
    void setFontSize(int points) override;
    int fontHeight() const override;
    int textWidth(const QString& text) const override;
    void textOut(int x, int y, const QString& text) override;
    QString outputFile() const override { return pdfPath_; }

private:
    QtPagePrinter(QString printerName, QString pdfPath);
    std::unique_ptr<QPrinter> makePrinter() const;
    void applyFont();

    QString printerName_;
    QString pdfPath_;
    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    QFont font_;
};

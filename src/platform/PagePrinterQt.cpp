// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "platform/PagePrinterQt.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

std::unique_ptr<QtPagePrinter> QtPagePrinter::forJob(const QString& fileName)
{
    // The variable is read for every job and takes precedence even when printers are installed.
    const QString pdf = qEnvironmentVariable("TOLVEX_PRINT_PDF");
    if (!pdf.isEmpty()) return forPdf(pdf);
    QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) {
        const QStringList names = QPrinterInfo::availablePrinterNames();
        if (!names.isEmpty()) printer = QPrinterInfo::printerInfo(names.first());
    }
    if (!printer.isNull()) return forPrinter(printer.printerName());
    // A person without a printer still gets the listing.
    return forPdf(fallbackPdfPath(fileName));
}

std::unique_ptr<QtPagePrinter> QtPagePrinter::forPdf(const QString& path)
{
    // Made absolute so that a later change of the working directory doesn't move the output, and
    // outputFile() reports the full path.
    return std::unique_ptr<QtPagePrinter>(new QtPagePrinter(QString(), QFileInfo(path).absoluteFilePath()));
}

std::unique_ptr<QtPagePrinter> QtPagePrinter::forPrinter(const QString& printerName)
{
    return std::unique_ptr<QtPagePrinter>(new QtPagePrinter(printerName, QString()));
}

QString QtPagePrinter::fallbackPdfPath(const QString& fileName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    QDir().mkpath(folder);
    // Drops the folder but keeps the extension: "demo.exe" gives "demo.exe.pdf", and if that is
    // taken "demo.exe (2).pdf", then "(3)".
    QString base = QFileInfo(fileName).fileName();
    if (base.isEmpty()) base = QStringLiteral("Tolvex");
    // Never overwrite: an earlier listing or a file of the user's own may bear the name.
    QString path = QDir(folder).filePath(base + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("%1 (%2).pdf").arg(base).arg(n));
    return path;
}

// makePrinter() reads both strings, so printer_ must stay declared after them in the class:
// members are initialised in order of declaration.
QtPagePrinter::QtPagePrinter(QString printerName, QString pdfPath)
    : printerName_(std::move(printerName)), pdfPath_(std::move(pdfPath)), printer_(makePrinter())
{
}

QtPagePrinter::~QtPagePrinter()
{
    // Finishes a job left open, for instance when an exception cut the listing short; after an
    // earlier endDoc() this does nothing.
    endDoc();
}

std::unique_ptr<QPrinter> QtPagePrinter::makePrinter() const
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (pdfPath_.isEmpty()) {
        printer->setPrinterName(printerName_);
    } else {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdfPath_);
    }
    return printer;
}

void QtPagePrinter::beginDoc()
{
    if (painter_.begin(printer_.get())) {
        // Beginning resets the painter's font, so the one chosen beforehand has to be applied
        // again here.
        applyFont();
        return;
    }
    // A QPrinter whose job failed to begin stays "active" and refuses new
    // settings: never use it again.
    printer_ = makePrinter();
    if (pdfPath_.isEmpty())
        throw EPrinter(QStringLiteral("Impossible de démarrer l'impression sur l'imprimante « %1 ».").arg(printerName_));
    throw EPrinter(QStringLiteral("Impossible de créer le fichier d'impression « %1 ».").arg(pdfPath_));
}

void QtPagePrinter::endDoc() noexcept
{
    // The check lets endDoc() be called twice, or without a job that began.
    if (painter_.isActive()) painter_.end();
}

void QtPagePrinter::newPage()
{
    // The painter stays active from page to page, so the font carries over.
    if (!printer_->newPage()) throw EPrinter(QStringLiteral("Erreur d'impression : impossible de commencer une nouvelle page."));
}

int QtPagePrinter::pageWidth() const
{
    return printer_->width();
}

int QtPagePrinter::pageHeight() const
{
    return printer_->height();
}

void QtPagePrinter::setFontName(const QString& name)
{
    font_.setFamily(name);
    // Where the named font is missing, a fixed-pitch one keeps the columns.
    font_.setStyleHint(QFont::TypeWriter);
    font_.setFixedPitch(true);
    applyFont();
}

void QtPagePrinter::setFontSize(int points)
{
    font_.setPointSize(points);
    applyFont();
}

void QtPagePrinter::applyFont()
{
    // Before beginDoc() there is nothing to apply to; the choice waits in font_.
    if (painter_.isActive()) painter_.setFont(font_);
}

int QtPagePrinter::fontHeight() const
{
    // The em height in device pixels, as the size in points gives it: the
    // line pitch of the listing.
    return painter_.fontInfo().pixelSize();
}

int QtPagePrinter::textWidth(const QString& text) const
{
    return painter_.fontMetrics().horizontalAdvance(text);
}

void QtPagePrinter::textOut(int x, int y, const QString& text)
{
    // drawText() takes the baseline, not the top, so the ascent is added: y = 100 with an ascent
    // of 40 draws at 140.
    painter_.drawText(x, y + painter_.fontMetrics().ascent(), text);
}

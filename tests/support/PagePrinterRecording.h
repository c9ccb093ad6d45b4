// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "platform/PagePrinter.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// What a recording printer was asked to do. The test keeps it after the
// printer itself has been destroyed with the job.
struct PrintRecord {
    struct Text {
        int page; // from 0
        int x;
        int y;
        QString text;
        QString fontName;
        int fontSize;
    };
    QStringList calls; // "beginDoc", "setFontName Courier New", "setFontSize 9", "newPage", "endDoc"
    std::vector<Text> texts;
    int pages = 0; // pages begun
    bool open = false;

    // The texts printed on one page, in order.
    std::vector<Text> onPage(int page) const;
};

// A page printer for tests: page size and font metrics as the test sets them,
// every call recorded, failures on request.
class RecordingPagePrinter : public PagePrinter {
public:
    struct Setup {
        int pageWidth = 4800;
        int pageHeight = 6600;
        // The font height as the printer reports it (negative, as some do)
        // and the width of one character, for a size in points.
        std::function<int(int points)> fontHeight = [](int points) { return -(points * 600 + 36) / 72; };
        std::function<int(int points)> charWidth = [](int points) { return points * 5; };
        bool failBegin = false; // the job cannot start
        int failAtText = -1;    // the text with this index (from 0) fails to print
        // Runs before each text is printed, with its index (from 0): a test
        // acts here while the job runs.
        std::function<void(int index)> beforeText;
    };

    RecordingPagePrinter(Setup setup, std::shared_ptr<PrintRecord> record);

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

    const std::shared_ptr<PrintRecord>& record() const { return record_; }

private:
    Setup setup_;
    std::shared_ptr<PrintRecord> record_;
    QString fontName_;
    int fontSize_ = 0;
    int textCount_ = 0;
};

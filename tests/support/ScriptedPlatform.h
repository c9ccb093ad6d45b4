// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "support/PagePrinterRecording.h"
#include "platform/Platform.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

// A platform for tests: every question is answered from a queue (an empty
// queue answers Cancel or No), and everything shown is recorded, so a test
// reads like a user's session.
class ScriptedPlatform : public Platform {
public:
    struct Message {
        QString text;
        AlertKind kind;
    };
    struct InputRequest {
        QString caption;
        QString prompt;
        QString initial;
    };
    struct FileRequest {
        QString title;
        QString filter;
    };
    using ModalScript = std::function<void(ModalDialog&)>;

    // Answers, taken in order.
    std::deque<std::optional<QString>> fileAnswers;
    std::deque<std::optional<QString>> inputAnswers;
    std::deque<bool> questionAnswers;
    // One script per modal showing: it acts inside the shown dialog. A dialog
    // still open when its script returns is closed as by its close box.
    std::deque<ModalScript> modalScripts;

    // What was shown, in order.
    std::vector<BeepKind> beeps;
    std::vector<Message> messages;
    std::vector<QString> questions;
    std::vector<DefaultAnswer> questionDefaults; // one per question
    std::vector<InputRequest> inputs;
    std::vector<FileRequest> fileRequests;
    std::vector<QString> exceptions;
    std::vector<QString> modalShown; // window titles
    int waitCursorDepth = 0;
    int waitCursorShown = 0;
    // Print jobs go to a recording printer set up as `printerSetup` and
    // recorded in `printed` (one record per job), or to the PDF named by
    // TOLVEX_PRINT_PDF when it is set. `printJobs` holds the file names given.
    RecordingPagePrinter::Setup printerSetup;
    std::vector<std::shared_ptr<PrintRecord>> printed;
    std::vector<QString> printJobs;

    void beep(BeepKind kind) override;
    void messageBox(const QString& text, AlertKind kind) override;
    using Platform::question;
    bool question(const QString& text, DefaultAnswer defaultAnswer) override;
    std::optional<QString> inputBox(const QString& caption, const QString& prompt,
                                    const QString& initial) override;
    std::optional<QString> openFileName(QWidget* parent, const QString& title,
                                        const QString& filter) override;
    std::optional<QString> saveFileName(QWidget* parent, const QString& title, const QString& filter,
                                        const QString& suggested) override;
    ModalResult showModal(ModalDialog& dialog) override;
    void beginWaitCursor() override;
    void endWaitCursor() override;
    void showException(const QString& message) override;
    std::unique_ptr<PagePrinter> startPrintJob(const QString& fileName) override;

    QStringList messageTexts() const;
    void clearRecords();
};

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "support/ScriptedPlatform.h"

#include "platform/ModalDialog.h"
#include "platform/PagePrinterQt.h"

namespace {

// Hands out the next scripted answer and removes it, so each answer serves one call. An empty
// queue gives `whenEmpty` every time: with questionAnswers holding just true, the first question()
// returns true and the second false.
template <typename T>
T takeFront(std::deque<T>& queue, T whenEmpty)
{
    if (queue.empty()) return whenEmpty;
    T answer = std::move(queue.front());
    queue.pop_front();
    return answer;
}

} // namespace

void ScriptedPlatform::beep(BeepKind kind)
{
    beeps.push_back(kind);
}

void ScriptedPlatform::messageBox(const QString& text, AlertKind kind)
{
    messages.push_back({text, kind});
}

bool ScriptedPlatform::question(const QString& text, DefaultAnswer defaultAnswer)
{
    // Both lists grow together, so questionDefaults[i] belongs to questions[i].
    questions.push_back(text);
    questionDefaults.push_back(defaultAnswer);
    return takeFront(questionAnswers, false);
}

std::optional<QString> ScriptedPlatform::inputBox(const QString& caption, const QString& prompt,
                                                  const QString& initial)
{
    inputs.push_back({caption, prompt, initial});
    return takeFront(inputAnswers, std::optional<QString>());
}

std::optional<QString> ScriptedPlatform::openFileName(QWidget*, const QString& title,
                                                      const QString& filter)
{
    fileRequests.push_back({title, filter});
    return takeFront(fileAnswers, std::optional<QString>());
}

std::optional<QString> ScriptedPlatform::saveFileName(QWidget*, const QString& title, const QString& filter,
                                                      const QString&)
{
    // Open and save requests share one record and one answer queue, so a test must queue file
    // answers in the order the dialogs come up, whichever kind they are. The suggested name is not
    // recorded.
    fileRequests.push_back({title, filter});
    return takeFront(fileAnswers, std::optional<QString>());
}

// Runs without an event loop of its own: show() returns at once and the script then acts
// synchronously on the visible dialog.
ModalResult ScriptedPlatform::showModal(ModalDialog& dialog)
{
    modalShown.push_back(dialog.windowTitle());
    dialog.show();
    if (!modalScripts.empty()) {
        // The script leaves the queue before it runs, so a dialog it opens through a nested
        // showModal() takes the following script.
        auto script = std::move(modalScripts.front());
        modalScripts.pop_front();
        // A dialog that closed itself while being shown still uses up its script, which is then
        // not run.
        if (dialog.isVisible()) script(dialog);
    }
    if (dialog.isVisible()) dialog.done(int(ModalResult::Cancel));
    return dialog.modalResult();
}

void ScriptedPlatform::beginWaitCursor()
{
    ++waitCursorDepth;
    // Never decremented, so it still tells that a wait cursor appeared after the depth is back at
    // 0.
    ++waitCursorShown;
}

void ScriptedPlatform::endWaitCursor()
{
    --waitCursorDepth;
}

void ScriptedPlatform::showException(const QString& message)
{
    exceptions.push_back(message);
}

std::unique_ptr<PagePrinter> ScriptedPlatform::startPrintJob(const QString& fileName)
{
    // Recorded for both kinds of job; a PDF job adds nothing to `printed`, so the indexes of the
    // two lists can differ.
    printJobs.push_back(fileName);
    const QString pdf = qEnvironmentVariable("TOLVEX_PRINT_PDF");
    if (!pdf.isEmpty()) return QtPagePrinter::forPdf(pdf);
    // Shared ownership keeps the record readable after the caller destroys the printer.
    printed.push_back(std::make_shared<PrintRecord>());
    return std::make_unique<RecordingPagePrinter>(printerSetup, printed.back());
}

QStringList ScriptedPlatform::messageTexts() const
{
    QStringList texts;
    for (const auto& m : messages) texts << m.text;
    return texts;
}

// Queued answers and scripts, the wait cursor counts and printerSetup stay as they are.
void ScriptedPlatform::clearRecords()
{
    beeps.clear();
    messages.clear();
    questions.clear();
    questionDefaults.clear();
    inputs.clear();
    fileRequests.clear();
    exceptions.clear();
    modalShown.clear();
    printJobs.clear();
    printed.clear();
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class ModalDialog;
enum class ModalResult : int;
class PagePrinter;
class QWidget;

enum class AlertKind { Warning = 0, Error = 1 };
enum class BeepKind { Default, Exclamation };

// What the windows ask of the desktop. The program installs QtPlatform; tests
// install ScriptedPlatform, which answers from queues and records what was shown.
class Platform {
public:
    virtual ~Platform() = default;

    virtual void beep(BeepKind kind) = 0;
    // A modal box with one OK button: a warning or an error.
    virtual void messageBox(const QString& text, AlertKind kind) = 0;
    // A modal confirmation with Yes and No; true for Yes. Enter gives the
    // default answer.
    enum class DefaultAnswer { Yes, No };
    virtual bool question(const QString& text, DefaultAnswer defaultAnswer) = 0;
    bool question(const QString& text) { return question(text, DefaultAnswer::Yes); }
    // A modal one-line input box; no value when cancelled.
    virtual std::optional<QString> inputBox(const QString& caption, const QString& prompt,
                                            const QString& initial) = 0;
    // The file-open dialog; also returns names of files that do not exist.
    virtual std::optional<QString> openFileName(QWidget* parent, const QString& title,
                                                const QString& filter) = 0;
    // The file-save dialog, starting at `suggested`; it asks before a file is replaced.
    virtual std::optional<QString> saveFileName(QWidget* parent, const QString& title, const QString& filter,
                                                const QString& suggested) = 0;
    // Shows the dialog modally and returns its modal result.
    virtual ModalResult showModal(ModalDialog& dialog) = 0;
    virtual void beginWaitCursor() = 0;
    virtual void endWaitCursor() = 0;
    // The application's default exception display: a stop box with the message.
    virtual void showException(const QString& message) = 0;
    // A print job on the current printer, not yet begun. `fileName` is the
    // edited file, which names the output when it goes to a file.
    virtual std::unique_ptr<PagePrinter> startPrintJob(const QString& fileName) = 0;
};

Platform& CurrentPlatform();
void InstallPlatform(Platform* platform);

// Runs one command; an exception it raises goes to the exception display
// instead of into Qt's event loop, which must never see one.
void RunGuarded(const std::function<void()>& command) noexcept;

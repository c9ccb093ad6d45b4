// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "platform/Platform.h"

// The desktop's own dialogs, with the platform texts in French.
class QtPlatform : public Platform {
public:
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
};

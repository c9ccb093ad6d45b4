// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "platform/ModalDialog.h"

#include "platform/Platform.h"

#include <QAbstractButton>
#include <QShowEvent>

ModalDialog::ModalDialog(QWidget* parent)
    : QDialog(parent)
{
    setModal(true);
}

ModalResult ModalDialog::showModal()
{
    // A dialog shown again still holds its last result; left at Ok, it would make Esc return Ok,
    // since done() keeps a result already set.
    modalResult_ = ModalResult::None;
    return CurrentPlatform().showModal(*this);
}

void ModalDialog::setModalResult(ModalResult result)
{
    modalResult_ = result;
    if (result != ModalResult::None && isVisible()) done(int(result));
}

void ModalDialog::done(int result)
{
    // Closing an already hidden dialog does nothing, so onClose() isn't run for it.
    if (!isVisible()) return;
    // Qt's own closing (Esc, the close box, reject()) says 0: that is Cancel.
    if (modalResult_ == ModalResult::None) modalResult_ = result == int(ModalResult::Ok) ? ModalResult::Ok : ModalResult::Cancel;
    RunGuarded([this] { onClose(); });
    // Read after onClose(), which can still change the result.
    QDialog::done(int(modalResult_));
}

void ModalDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising, and
    // must not run onShow() again.
    if (!event->spontaneous()) RunGuarded([this] { onShow(); });
}

void ModalDialog::connectModalButton(QAbstractButton* button, ModalResult result, std::function<void()> handler)
{
    connect(button, &QAbstractButton::clicked, this, [this, result, handler] {
        modalResult_ = result;
        // If the handler throws, the error is shown and the dialog still closes with `result`,
        // unless the handler had already reset it.
        if (handler) RunGuarded(handler);
        if (modalResult_ != ModalResult::None) done(int(modalResult_));
    });
}

void ModalDialog::connectClick(QAbstractButton* button, std::function<void()> handler)
{
    connect(button, &QAbstractButton::clicked, this, [handler] { RunGuarded(handler); });
}

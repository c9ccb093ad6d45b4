/*
 * Brings button clicks, setModalResult() and QDialog's own accept and reject together in done(),
 * which settles modalResult_, runs onClose() and then hides the dialog.
 */
#include "platform/ModalDialog.h"

#include "platform/Platform.h"

#include <QAbstractButton>
#include <QShowEvent>

ModalDialog::ModalDialog(QWidget* parent)
    : QDialog(parent)
{
    setModal(true);
}

int ModalDialog::showModal()
{
    modalResult_ = mrNone;
    return CurrentPlatform().showModal(*this);
}

void ModalDialog::setModalResult(int result)
{
    modalResult_ = result;
    if (result != mrNone && isVisible()) done(result);
}

void ModalDialog::done(int result)
{
    // Keeps onClose() from running again when a button's handler has already closed the dialog.
    if (!isVisible()) return;
    // A result that is already set wins over the argument.
    if (modalResult_ == mrNone) modalResult_ = result == mrNone ? int(mrCancel) : result;
    RunGuarded([this] { onClose(); });
    QDialog::done(modalResult_);
}

void ModalDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimised window, and
    // don't count as a new showing.
    if (!event->spontaneous()) RunGuarded([this] { onShow(); });
}

void ModalDialog::connectModalButton(QAbstractButton* button, int result, std::function<void()> handler)
{
    connect(button, &QAbstractButton::clicked, this, [this, result, handler] {
        modalResult_ = result;
        // The handler can keep the dialog open by setting mrNone.
        if (handler) RunGuarded(handler);
        if (modalResult_ != mrNone) done(modalResult_);
    });
}

void ModalDialog::connectClick(QAbstractButton* button, std::function<void()> handler)
{
    connect(button, &QAbstractButton::clicked, this, [handler] { RunGuarded(handler); });
}

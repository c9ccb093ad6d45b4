#include "platform/ModalDialog.h"

#include "platform/Platform.h"

#include <QAbstractButton>
#include <QShowEvent>

ModalDialog::ModalDialog(QWidget* parent)
    : QDialog(parent)
{
    setModal(true);
}

int ModalDialog::ShowModal()
{
    ModalResult = mrNone;
    return CurrentPlatform().showModal(*this);
}

void ModalDialog::SetModalResult(int result)
{
    ModalResult = result;
    if (result != mrNone && isVisible()) done(result);
}

void ModalDialog::done(int result)
{
    if (!isVisible()) return;
    if (ModalResult == mrNone) ModalResult = result == mrNone ? int(mrCancel) : result;
    RunGuarded([this] { FormClose(); });
    QDialog::done(ModalResult);
}

void ModalDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) RunGuarded([this] { FormShow(); });
}

void ModalDialog::connectModalButton(QAbstractButton* button, int result, std::function<void()> handler)
{
    connect(button, &QAbstractButton::clicked, this, [this, result, handler] {
        ModalResult = result;
        if (handler) RunGuarded(handler);
        if (ModalResult != mrNone) done(ModalResult);
    });
}

void ModalDialog::connectClick(QAbstractButton* button, std::function<void()> handler)
{
    connect(button, &QAbstractButton::clicked, this, [handler] { RunGuarded(handler); });
}

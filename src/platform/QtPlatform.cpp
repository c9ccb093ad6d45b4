// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "platform/QtPlatform.h"

#include "platform/ModalDialog.h"
#include "platform/PagePrinterQt.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Implements the desktop interface with Qt's modal widgets. Boxes that receive no parent from
// their caller are placed over whatever dialogParent() finds, while the file dialogs take the
// caller's widget and share chosenFile() for their labels and result. Each call that opens a box
// or dialog blocks in exec() until the user answers, so the result is read straight afterwards. A
// cancelled input box or file dialog comes back as an empty optional.
QWidget* dialogParent()
{
    // A modal dialog comes first, so that a box raised from it opens over it and not over the
    // window behind. With no active window either, the parent is null and the box stands alone.
    QWidget* w = QApplication::activeModalWidget();
    return w ? w : QApplication::activeWindow();
}

void showBox(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, dialogParent());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

} // namespace

void QtPlatform::beep(BeepKind)
{
    // Qt has a single beep, so both kinds sound the same.
    QApplication::beep();
}

void QtPlatform::messageBox(const QString& text, AlertKind kind)
{
    if (kind == AlertKind::Error)
        showBox(QMessageBox::Critical, QStringLiteral("Erreur"), text);
    else
        showBox(QMessageBox::Warning, QStringLiteral("Avertissement"), text);
}

bool QtPlatform::question(const QString& text, DefaultAnswer defaultAnswer)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmation"), text,
                    QMessageBox::Yes | QMessageBox::No, dialogParent());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Oui"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Non"));
    box.setDefaultButton(defaultAnswer == DefaultAnswer::No ? QMessageBox::No : QMessageBox::Yes);
    // Escape or the close box counts as No, whatever the default answer: Qt takes the only button
    // with the No role as the escape button.
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtPlatform::inputBox(const QString& caption, const QString& prompt,
                                            const QString& initial)
{
    QInputDialog box(dialogParent());
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextValue(initial);
    box.setOkButtonText(QStringLiteral("OK"));
    box.setCancelButtonText(QStringLiteral("Annuler"));
    // Accepting an empty line returns an empty string, which callers can tell from a cancel.
    if (box.exec() != QDialog::Accepted) return std::nullopt;
    return box.textValue();
}

namespace {

// The file dialog with the platform's French labels; the chosen name, or none when cancelled.
std::optional<QString> chosenFile(QFileDialog& dialog, const QString& acceptLabel)
{
    dialog.setFileMode(QFileDialog::AnyFile); // a typed name of a missing file comes back too
    dialog.setLabelText(QFileDialog::Accept, acceptLabel);
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Annuler"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Regarder dans :"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nom de &fichier :"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Type de fichiers :"));
    // The list is tested too, since first() must not be called on an empty one.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}

} // namespace

std::optional<QString> QtPlatform::openFileName(QWidget* parent, const QString& title,
                                                const QString& filter)
{
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    return chosenFile(dialog, QStringLiteral("&Ouvrir"));
}

std::optional<QString> QtPlatform::saveFileName(QWidget* parent, const QString& title, const QString& filter,
                                                const QString& suggested)
{
    // `suggested` may carry a file name as well as a folder; Qt then preselects that name.
    QFileDialog dialog(parent, title, suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave); // which asks before a file is replaced
    return chosenFile(dialog, QStringLiteral("&Enregistrer"));
}

ModalResult QtPlatform::showModal(ModalDialog& dialog)
{
    // The return value of exec() is dropped: the answer is the dialog's own modal result, ready
    // once exec() returns.
    dialog.exec();
    return dialog.modalResult();
}

void QtPlatform::beginWaitCursor()
{
    // Qt keeps override cursors on a stack, so each call needs one matching endWaitCursor(); pairs
    // may nest.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtPlatform::endWaitCursor()
{
    QApplication::restoreOverrideCursor();
}

void QtPlatform::showException(const QString& message)
{
    showBox(QMessageBox::Critical, QStringLiteral("Erreur"), message);
}

std::unique_ptr<PagePrinter> QtPlatform::startPrintJob(const QString& fileName)
{
    return QtPagePrinter::forJob(fileName);
}

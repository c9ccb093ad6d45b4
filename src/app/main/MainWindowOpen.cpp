// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// Opening a file, by any of its ways, and moving the internal file pointer.
#include "app/main/MainWindow.h"

#include "app/checksum/ChecksumDialog.h"
#include "app/compare/CompareWindow.h"
#include "app/file/AddressPrompt.h"
#include "app/main/DroppedFile.h"
#include "app/map/MapWindow.h"
#include "app/recent/RecentFiles.h"
#include "app/ui/Alert.h"
#include "core/Texts.h"
#include "platform/Platform.h"
#include "rtl/TextConv.h"

#include <QDropEvent>
#include <QTimer>

namespace {

const QString OpenDialogTitle = QStringLiteral("Fichier à traiter");
// "*" rather than "*.*": on Linux a name need not have a dot.
const QString OpenDialogFilter = QStringLiteral("Tous fichiers (*)");

} // namespace

// The open file is released before the dialog shows, so cancelling the dialog leaves no file open
// and the log cleared.
void MainWindow::open()
{
    releaseFile();
    const auto chosen = CurrentPlatform().openFileName(this, OpenDialogTitle, OpenDialogFilter);
    if (!chosen) return;
    openFile(*chosen, OpenedFrom::Name);
}

void MainWindow::compareWith()
{
    file_.requireOpen(); // refused as the other file commands are
    const auto chosen = CurrentPlatform().openFileName(this, QStringLiteral("Compare with"), OpenDialogFilter);
    if (!chosen) return;
    if (!compare_) createCompareWindow();
    if (!compare_->compareWith(*chosen)) return;
    if (!compare_->isVisible()) placeBeside(compare_);
    compare_->show();
    compare_->raise();
    compare_->activateWindow();
}

void MainWindow::reopen(const QString& name)
{
    openFile(name, OpenedFrom::RecentFiles);
}

void MainWindow::openFile(const QString& name, OpenedFrom from)
{
    releaseFile();
    showCaption(name.toUpper());
    const rtl::FileAccess access = readOnlyRun_ ? rtl::FileAccess::ReadOnly : rtl::FileAccess::ReadWrite;
    if (from == OpenedFrom::RecentFiles) {
        try {
            file_.open(name, access);
        } catch (...) {
            Alert(QStringLiteral("File not found!"), AlertKind::Error);
            return;
        }
    } else {
        recentFiles_->addFile(name); // recorded even when the open then fails
        file_.open(name, access);
    }
    enableFileCommands();
    showSize();
    // A map on show maps the file that replaced the one it showed.
    if (map_ && map_->isVisible()) map_->showFile(file_.name(), file_.bytes().identity(), file_.size());
    if (checksum_) checksum_->fileOpened();
}

void MainWindow::showSize()
{
    const QString sizeText = SizeText(file_.size());
    addLine(sizeText);
    // The log gets the bare size; only the status bar adds the read-only mark, which follows the
    // file's own state rather than the run's flag.
    showStatus(file_.isReadOnly() ? sizeText + QStringLiteral(", read-only") : sizeText);
    addLine(QString());
}

void MainWindow::setReadOnlyRun()
{
    // openFile reads this flag at each open, so it must be set before the file it is to govern is
    // opened.
    readOnlyRun_ = true;
    if (!file_.isOpen()) showCaption(VersionText);
}

void MainWindow::setNoHistoryRun()
{
    noHistoryRun_ = true;
    file_.setKeepHistory(false);
    if (!file_.isOpen()) showCaption(VersionText);
}

void MainWindow::showCaption(const QString& text)
{
    // With both flags set, A.BIN becomes "A.BIN (read-only) (no history)".
    QString caption = text;
    if (readOnlyRun_) caption += QStringLiteral(" (read-only)");
    if (noHistoryRun_) caption += QStringLiteral(" (no history)");
    setWindowTitle(caption);
}

void MainWindow::openFileLater(const QString& name, const QString& at)
{
    // The strings are captured by value because the caller's references may be gone when the timer
    // fires. With this window as context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this, name, at] {
        runCommand(
            [this, &name, &at] {
                openFile(name, OpenedFrom::Name);
                if (at.isEmpty() || !file_.isOpen()) return;
                if (const auto address = TypedAddress(at, file_.size())) moveTo(*address);
            },
            DuringWork::Refused);
    });
}

std::optional<QString> MainWindow::takeDrag(QDropEvent* event)
{
    // The file is opened where it lies: never a move, after which the
    // program it comes from would delete it.
    const Qt::DropActions possible = event->possibleActions();
    // Copy is preferred to link: a source offering move and link gets link, one offering only move
    // is refused.
    const Qt::DropAction action = possible.testFlag(Qt::CopyAction)   ? Qt::CopyAction
                                  : possible.testFlag(Qt::LinkAction) ? Qt::LinkAction
                                                                      : Qt::IgnoreAction;
    auto name = DroppedFileName(event->mimeData());
    if (!name || action == Qt::IgnoreAction) {
        event->ignore();
        return std::nullopt;
    }
    event->setDropAction(action);
    event->accept();
    return name;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Only the accept or ignore set on the event matters here; the name is used at the drop.
    takeDrag(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    takeDrag(event);
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const auto name = takeDrag(event);
    if (!name) return;
    // Refused as File > Open is: running work still reads the open file.
    if (workRunning()) {
        // takeDrag has already accepted the event, so the refusal must undo both the action and
        // the acceptance.
        CurrentPlatform().beep(BeepKind::Default);
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    openFileLater(*name);
}

void MainWindow::rewind()
{
    if (!file_.isOpen()) {
        CurrentPlatform().beep(BeepKind::Default);
        return;
    }
    file_.jumpTo(0);
    addLine(QStringLiteral("** Internal file pointer: ") + file_.addressText(0));
    addLine(QStringLiteral(" "));
}

void MainWindow::goTo()
{
    // No address from the prompt leaves the pointer and the log untouched.
    if (const auto address = AskAddress(file_.size())) moveTo(*address);
}

void MainWindow::moveTo(std::int64_t address)
{
    file_.jumpTo(address);
    addLine(QStringLiteral("** Internal file pointer: ") + file_.addressText(file_.pointer()));
    addLine(QString());
}

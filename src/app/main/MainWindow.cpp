// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/main/MainWindow.h"

#include "app/checksum/ChecksumDialog.h"
#include "app/compare/CompareActions.h"
#include "app/compare/CompareWindow.h"
#include "app/dump/DumpActions.h"
#include "app/edit/EditDialog.h"
#include "app/edit/PatchStringsDialog.h"
#include "app/find/FindActions.h"
#include "app/history/HistoryDialog.h"
#include "app/history/AskBeforeUnrecordedWrites.h"
#include "app/map/MapWindow.h"
#include "app/print/PrintCommand.h"
#include "app/recent/RecentFiles.h"
#include "app/ui/AboutDialog.h"
#include "app/ui/SideBySide.h"
#include "app/ui/WindowLook.h"
#include "core/Texts.h"
#include "core/compare/OtherLines.h"
#include "platform/Platform.h"

#include <QAction>
#include <QCloseEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

// Builds the main window and turns menu items, recent-file clicks and places chosen in the map or
// the comparison into calls on file_, work_ and the dialogs. These pass through runCommand, which
// refuses, guards, refreshes the log and moves the map's pointer. Output comes back through
// addLine and showStatus; lines gather in log_ and reach the view in batches through flushLog. The
// map, checksum and compare windows are made on demand, so their pointers are null until then and
// are tested before use. The create calls depend on their order: the recent files need the File
// menu, and showNoFile disables items that createMenus makes.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Hexadecimal File Editor"));
    setWindowIcon(QIcon(QStringLiteral(":/tolvex/tolvex32.xpm")));
    resize(669, 479);
    CentreOnScreen(this);
    KeepHistoriesAskingUser(file_);
    // An edit redraws the cells of the map that it touched, and makes a
    // checksum of its bytes and a comparison's list stale.
    file_.setWriteListener([this](std::int64_t address, std::int32_t count) {
        // Each of the three may still be null when a write happens, since none exists before its
        // first use.
        if (map_) map_->written(address, count);
        if (checksum_) checksum_->written(address, count);
        if (compare_) compare_->written(address, count);
    });
    createLog();
    createStatusBar();
    createMenus();
    createRecentFiles();
    showNoFile();
}

MainWindow::~MainWindow()
{
    delete recentFiles_; // saves the recent-file list while the window is still whole
}

// Must run before a command that shows a dialog can be triggered: about, edit, patchStrings,
// history, find, findNext and print dereference these pointers without testing them. Only the
// pointers are copied, so the dialogs must outlive their use here.
void MainWindow::setDialogs(const Dialogs& dialogs)
{
    dialogs_ = dialogs;
}

void MainWindow::createLog()
{
    logView_ = new QPlainTextEdit(this);
    logView_->setObjectName(QStringLiteral("log"));
    logView_->setAccessibleName(QStringLiteral("Dump log"));
    logView_->setLineWrapMode(QPlainTextEdit::NoWrap);
    logView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    logView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logView_->setUndoRedoEnabled(false);
    StyleAsLog(logView_, 11);
    // Keys arrive at the view itself, drags at its viewport, so the filter sits on both and
    // eventFilter tells them apart by the watched object.
    logView_->installEventFilter(this);
    // Files dragged onto the log come to the window; text still goes into the log.
    logView_->viewport()->installEventFilter(this);
    setAcceptDrops(true);
    setCentralWidget(logView_);
    // Added to log_ directly: addLine would schedule a refresh, which asks work_ whether it runs,
    // and work_ is still null until createStatusBar has run.
    log_.add(QString()); // the log holds one empty line at start
}

void MainWindow::createStatusBar()
{
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(25);
    statusLabel_ = new QLabel(bar);
    QFont bold = statusLabel_->font();
    bold.setBold(true);
    statusLabel_->setFont(bold);
    statusLabel_->setTextFormat(Qt::PlainText);
    bar->setAccessibleName(QStringLiteral("Status"));
    bar->addWidget(statusLabel_, 1);
    progressBar_ = new QProgressBar(bar);
    progressBar_->setObjectName(QStringLiteral("ProgressBar"));
    progressBar_->setRange(0, 1000);
    progressBar_->setTextVisible(false);
    progressBar_->setFixedWidth(160);
    progressBar_->hide();
    bar->addPermanentWidget(progressBar_);
    setStatusBar(bar);
    // quitAction_ is read when the callback runs, not here, so it may still be null now;
    // createMenus sets it later. Triggering the action instead of calling quit() takes the same
    // guarded way as a click on the menu item.
    work_ = std::make_unique<LongWork>(*this, *progressBar_, [this] { quitAction_->trigger(); });
}

QAction* MainWindow::addCommand(QMenu* menu, const QString& caption, const QKeySequence& shortcut,
                                void (MainWindow::*handler)(), DuringWork duringWork)
{
    return addCommand(menu, caption, shortcut, [this, handler] { (this->*handler)(); }, duringWork);
}

// Also enters the action in commands_, which eventFilter searches for shortcut keys. An item added
// to a menu without this function would lose its keys to the log whenever the log has the focus
// and uses them itself. The order of the calls gives the order of commands_.
QAction* MainWindow::addCommand(QMenu* menu, const QString& caption, const QKeySequence& shortcut,
                                std::function<void()> handler, DuringWork duringWork)
{
    QAction* action = menu->addAction(caption);
    action->setShortcut(shortcut);
    commands_.push_back(action);
    // The handler is moved into the connection and lives as long as it does, so runCommand can
    // take it by reference.
    connect(action, &QAction::triggered, this, [this, handler = std::move(handler), duringWork] {
        runCommand(handler, duringWork);
    });
    return action;
}

void MainWindow::runCommand(const std::function<void()>& command, DuringWork duringWork)
{
    // Tested before anything else, so a refused command touches neither the file's position nor
    // the log.
    if (duringWork == DuringWork::Refused && workRunning()) {
        CurrentPlatform().beep(BeepKind::Default);
        return;
    }
    RunGuarded([this, &command] {
        try {
            command();
        } catch (...) {
            // Done while the exception is still on its way out, so the position is back before
            // RunGuarded deals with the error. The bare rethrow passes on the same exception, with
            // its type intact.
            file_.restorePosition();
            throw;
        }
    });
    // Reached after a failed command too, so lines it added before failing are shown. Clears the
    // dirty mark, and a refresh timer still pending then finds nothing to do.
    flushLog();
    // -1 tells the map that there is no pointer to show; 0 would be the first byte of a file.
    if (map_) map_->setPointer(file_.isOpen() ? file_.pointer() : -1);
}

void MainWindow::createMenus()
{
    fileMenu_ = menuBar()->addMenu(QStringLiteral("&File"));
    fileMenu_->setObjectName(QStringLiteral("fileMenu"));
    openAction_ = addCommand(fileMenu_, QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O),
                             &MainWindow::open, DuringWork::Refused);
    rewindAction_ = addCommand(fileMenu_, QStringLiteral("&Rewind"), {}, &MainWindow::rewind, DuringWork::Refused);
    fileMenu_->addSeparator();
    printAction_ = addCommand(fileMenu_, QStringLiteral("&Print..."), QKeySequence(Qt::CTRL | Qt::Key_P),
                              &MainWindow::print, DuringWork::Refused);
    fileMenu_->addSeparator();
    // Quit during long work stops it first, as closing the window does.
    quitAction_ = addCommand(fileMenu_, QStringLiteral("&Quit"), QKeySequence(Qt::ALT | Qt::Key_F4),
                             &MainWindow::quit, DuringWork::Allowed);

    dumpMenu_ = menuBar()->addMenu(QStringLiteral("&Dump"));
    dumpMenu_->setObjectName(QStringLiteral("dumpMenu"));
    dumpToEndAction_ = addCommand(dumpMenu_, QStringLiteral("&To EOF"), {}, &MainWindow::dumpToEnd, DuringWork::Refused);
    dumpNext256Action_ = addCommand(dumpMenu_, QStringLiteral("&Next 256 bytes"), QKeySequence(Qt::Key_F12),
                                    &MainWindow::dumpNext256, DuringWork::Refused);
    dumpMenu_->addSeparator();
    editAction_ = addCommand(dumpMenu_, QStringLiteral("&Edit..."), QKeySequence(Qt::CTRL | Qt::Key_E),
                             &MainWindow::edit, DuringWork::Refused);
    patchStringsAction_ = addCommand(dumpMenu_, QStringLiteral("Patch &strings..."), {}, &MainWindow::patchStrings,
                                     DuringWork::Refused);
    dumpMenu_->addSeparator();
    goToAction_ = addCommand(dumpMenu_, QStringLiteral("&Go to..."), QKeySequence(Qt::CTRL | Qt::Key_G),
                             &MainWindow::goTo, DuringWork::Refused);
    findAction_ = addCommand(dumpMenu_, QStringLiteral("&Find..."), QKeySequence(Qt::CTRL | Qt::Key_F),
                             &MainWindow::find, DuringWork::Refused);
    findNextAction_ = addCommand(dumpMenu_, QStringLiteral("Find &next"), QKeySequence(Qt::Key_F3),
                                 &MainWindow::findNext, DuringWork::Refused);
    historyAction_ = addCommand(dumpMenu_, QStringLiteral("&History..."), {}, &MainWindow::history, DuringWork::Refused);
    // The map reads through a descriptor of its own: it may open during long work.
    mapAction_ = addCommand(dumpMenu_, QStringLiteral("&Map..."), QKeySequence(Qt::CTRL | Qt::Key_M),
                            &MainWindow::showMap, DuringWork::Allowed);
    // So do the checksums.
    checksumAction_ = addCommand(dumpMenu_, QStringLiteral("&Checksums..."), {}, &MainWindow::showChecksums,
                                 DuringWork::Allowed);
    dumpMenu_->addSeparator();
    compareAction_ = addCommand(dumpMenu_, QStringLiteral("Com&pare with..."), QKeySequence(Qt::CTRL | Qt::Key_K),
                                &MainWindow::compareWith, DuringWork::Refused);
    nextDifferenceAction_ = addCommand(dumpMenu_, QStringLiteral("Next &difference"), QKeySequence(Qt::Key_F6),
                                       &MainWindow::nextDifference, DuringWork::Refused);
    previousDifferenceAction_ = addCommand(dumpMenu_, QStringLiteral("Pre&vious difference"),
                                           QKeySequence(Qt::SHIFT | Qt::Key_F6), &MainWindow::previousDifference,
                                           DuringWork::Refused);
    // Only while a comparison is open.
    nextDifferenceAction_->setEnabled(false);
    previousDifferenceAction_->setEnabled(false);

    optionsMenu_ = menuBar()->addMenu(QStringLiteral("&Options"));
    optionsMenu_->setObjectName(QStringLiteral("optionsMenu"));
    for (const DumpFormatInfo& info : DumpFormats) {
        // The format is copied into the handler because `info` ends with its turn of the loop.
        // Allowed during work, as the choice only changes format_ and the check marks.
        QAction* item = addCommand(optionsMenu_, info.caption.toString(), {},
                                   [this, format = info.format] { selectFormat(format); }, DuringWork::Allowed);
        item->setCheckable(true);
        // formatActions_ runs parallel to DumpFormats: showFormat pairs the two by index, and
        // format8BitsAction and format16BitsAction use the enum value as the index.
        formatActions_.push_back(item);
    }
    showFormat();
    optionsMenu_->addSeparator();
    clearScreenAction_ = addCommand(optionsMenu_, QStringLiteral("&Clear screen"), QKeySequence(Qt::CTRL | Qt::Key_C),
                                    &MainWindow::clearScreen, DuringWork::Allowed);
    clearScreenAction_->setStatusTip(QStringLiteral("Clear screen to avoid flicker"));
    clearScreenAction_->setToolTip(QStringLiteral("Clear screen to avoid flicker"));

    helpMenu_ = menuBar()->addMenu(QStringLiteral("?"));
    helpMenu_->setObjectName(QStringLiteral("helpMenu"));
    aboutAction_ = addCommand(helpMenu_, QStringLiteral("&About..."), {}, &MainWindow::about, DuringWork::Allowed);
}

void MainWindow::createRecentFiles()
{
    recentFiles_ = new RecentFiles(this);
    recentFiles_->setFileMenu(fileMenu_);
    recentFiles_->setRemoveOnClick(false);
    recentFiles_->setSubmenuName(QStringLiteral("Reopen"));
    recentFiles_->setAutoSaveName(QStringLiteral("Tolvex.INI"));
    recentFiles_->setAutoSaveKey(QStringLiteral("MRUs"));
    // Reopening replaces the open file, which running work still reads.
    recentFiles_->setOnItemClick([this](QObject*, const QString& name) {
        // Capturing `name` by reference is enough, as the command has finished when runCommand
        // returns.
        runCommand([&] { reopen(name); }, DuringWork::Refused);
    });
    recentFiles_->loaded();
}

// Leaves Open, Quit and the help menu usable. releaseFile does not come back to this state: once
// enabled, the menus stay so while no file is open, and a command cannot take an open file for
// granted.
void MainWindow::showNoFile()
{
    Platform& platform = CurrentPlatform();
    platform.beginWaitCursor();
    showCaption(VersionText);
    dumpMenu_->menuAction()->setEnabled(false);
    optionsMenu_->menuAction()->setEnabled(false);
    rewindAction_->setEnabled(false);
    printAction_->setEnabled(false);
    platform.endWaitCursor();
}

// The counterpart of showNoFile: what is disabled there has to be enabled here.
void MainWindow::enableFileCommands()
{
    dumpMenu_->menuAction()->setEnabled(true);
    optionsMenu_->menuAction()->setEnabled(true);
    rewindAction_->setEnabled(true);
    printAction_->setEnabled(true);
}

void MainWindow::addLine(const QString& text)
{
    log_.add(text);
    scheduleLogRefresh();
}

void MainWindow::scheduleLogRefresh()
{
    // During long work the view follows the log at a human rate: rebuilding
    // and painting it costs more than thousands of lines, and the work's
    // pumps every 10 ms are there for Esc, not for the view.
    constexpr int WorkRefreshMs = 50;
    // Set before the pending test, so a line added while a timer already waits is still picked up
    // when it fires.
    logDirty_ = true;
    // One timer serves many lines: a thousand added within the same 50 ms cost one rebuild of the
    // view, not a thousand.
    if (refreshPending_) return;
    refreshPending_ = true;
    // Outside long work the delay is 0, which means as soon as control is back in the event loop.
    // With `this` as context, the timer is dropped if the window is destroyed first.
    QTimer::singleShot(workRunning() ? WorkRefreshMs : 0, this, [this] {
        // Cleared before the flush, so that the next line can schedule a refresh again; left set,
        // the view would stop following the log.
        refreshPending_ = false;
        flushLog();
    });
}

void MainWindow::flushLog()
{
    if (!logDirty_) return;
    logDirty_ = false;
    // Replaces the whole text, which costs more the longer the log is; the dirty mark keeps calls
    // without new lines cheap.
    logView_->setPlainText(log_.text());
    // Replacing the text puts the view back at the top, and the maximum counts the new lines only
    // once they are in, so the scroll comes second.
    logView_->verticalScrollBar()->setValue(logView_->verticalScrollBar()->maximum());
}

void MainWindow::showStatus(const QString& text)
{
    // The limit counts the two leading spaces: of a text of 300 characters the first 253 are kept.
    // statusText returns this padded and cut form, not what was passed in.
    statusLabel_->setText((QStringLiteral("  ") + text).left(255));
    // Painted at once, since an ordinary update waits for the event loop, which a running command
    // may keep from turning.
    statusLabel_->repaint();
}

QString MainWindow::statusText() const
{
    return statusLabel_->text();
}

// Marks the view as out of date but schedules nothing: the old lines stay visible until the next
// flush, such as the one at the end of runCommand. clearScreen flushes by itself for that reason.
void MainWindow::clearLog()
{
    log_.clear();
    logDirty_ = true;
}

void MainWindow::clearScreen()
{
    clearLog();
    flushLog();
}

void MainWindow::releaseFile()
{
    // With no file open nothing is done, and the log keeps its lines as well.
    if (!file_.isOpen()) return;
    // Their work reads the file: stopped first.
    if (map_) map_->closeFile();
    if (checksum_) checksum_->closeFile();
    if (compare_) compare_->closeFile();
    file_.close();
    clearLog();
}

void MainWindow::placeBeside(QWidget* window)
{
    // Never over this window: a click meant for the one must not land in the other.
    constexpr int NarrowestUseful = 240;
    const auto place = [](QWidget* placed, const QRect& frame) {
        // resize() takes the size without title bar and borders, while move() places the outer
        // frame. For a frame of 400 by 500 with a decoration of 10 by 30, the window is resized to
        // 390 by 470.
        const QSize decoration = placed->frameGeometry().size() - placed->size();
        placed->resize(frame.size() - decoration);
        placed->move(frame.topLeft());
    };
    // No narrower than its layout lets it be: narrowed further, it would keep
    // that width and run off the screen.
    const int decoration = window->frameGeometry().width() - window->width();
    // Both minimums are widths without the borders, so the decoration is added to compare them as
    // frame widths. With a minimum width of 300, a hint of 350 and 10 of borders, this gives
    // max(240, 310, 360) = 360.
    const int narrowest = std::max({NarrowestUseful, window->minimumWidth() + decoration,
                                    window->minimumSizeHint().width() + decoration});
    QSize wanted = window->frameGeometry().size();
    wanted.setWidth(std::max(wanted.width(), narrowest));
    const SideBySide sides = PlaceBeside(screen()->availableGeometry(), frameGeometry(), wanted, narrowest);
    // This window moves only when the placement has a new frame for it; otherwise it stays where
    // the user put it.
    if (sides.main) place(this, *sides.main);
    place(window, sides.window);
}

void MainWindow::showMap()
{
    if (!map_) {
        map_ = new MapWindow(this);
        // A chosen cell: the pointer goes there as Go to takes it, and the dump shows it.
        connect(map_, &MapWindow::addressChosen, this, &MainWindow::goAndDump);
    }
    // Placed only when it comes up from hidden: a map already on screen stays where the user moved
    // it and is merely raised.
    if (!map_->isVisible()) placeBeside(map_);
    map_->show();
    map_->raise();
    map_->activateWindow();
    // Without an open file the window still shows; it is just given nothing to draw.
    if (file_.isOpen()) {
        map_->showFile(file_.name(), file_.bytes().identity(), file_.size());
        map_->setPointer(file_.pointer());
    }
}

// The map stays usable during long work, so a cell can be chosen then; Refused turns that into a
// beep instead of moving the pointer under the running work.
void MainWindow::goAndDump(std::int64_t address)
{
    runCommand(
        [this, address] {
            if (!file_.isOpen()) return;
            // The address equal to the size is let through, as the position just after the last
            // byte: in a file of 100 bytes, 100 is accepted and 101 beeps.
            if (address > file_.size()) {
                CurrentPlatform().beep(BeepKind::Default);
                return;
            }
            // The dump takes no address and starts at the file's pointer, so the move has to come
            // first.
            moveTo(address);
            dumpNext256();
        },
        DuringWork::Refused);
}

void MainWindow::createCompareWindow()
{
    compare_ = new CompareWindow(file_, this);
    // F6 and Shift+F6 work from the Compare window too.
    compare_->addAction(nextDifferenceAction_);
    compare_->addAction(previousDifferenceAction_);
    connect(compare_, &CompareWindow::comparisonChanged, this, [this] {
        // The two actions are shared with the Dump menu, so this one change switches the menu
        // items and the F6 keys of both windows.
        nextDifferenceAction_->setEnabled(compare_->isOpen());
        previousDifferenceAction_->setEnabled(compare_->isOpen());
    });
    connect(compare_, &CompareWindow::addressChosen, this, &MainWindow::goAndDump);
    // A range differs from a plain address: showDifference also notes it as the one shown, while
    // goAndDump only moves and dumps.
    connect(compare_, &CompareWindow::rangeChosen, this, [this](const Difference& range) {
        runCommand([this, range] { showDifference(range); }, DuringWork::Refused);
    });
    connect(compare_, &CompareWindow::takeTheirsRequested, this, [this] {
        runCommand([this] { TakeTheirs(file_, *work_, *this, *compare_); }, DuringWork::Refused);
    });
    connect(compare_, &CompareWindow::savePatchRequested, this, [this] {
        runCommand([this] { SavePatch(*work_, *this, *compare_); }, DuringWork::Refused);
    });
    // Connected straight to stopWork, not through runCommand: with Refused, the request would only
    // beep during the very work it is meant to stop.
    connect(compare_, &CompareWindow::stopRequested, this, &MainWindow::stopWork);
}

void MainWindow::nextDifference()
{
    stepToDifference(Direction::Next);
}

void MainWindow::previousDifference()
{
    stepToDifference(Direction::Previous);
}

void MainWindow::stepToDifference(Direction direction)
{
    // The menu items are disabled without a comparison, but nextDifference and previousDifference
    // are public and can be called without them.
    if (!compare_ || !compare_->isOpen()) {
        CurrentPlatform().beep(BeepKind::Default);
        return;
    }
    // When the search brings back no range, the pointer and the dump stay as they are.
    if (const auto found = FindDifference(file_, *work_, *this, *compare_, direction)) showDifference(*found);
}

void MainWindow::showDifference(const Difference& range)
{
    if (!file_.isOpen() || !compare_) return;
    moveTo(range.address);
    dumpNext256();
    // Comes last, so that a move or dump ending in an exception does not leave the range noted as
    // shown.
    compare_->shownDifference().shown(file_, range);
}

// Makes a new follower for each dump and hands it to the caller, with the comparison moved into
// it. Null stands for no Compare window or no comparison in it, and the dump then runs without the
// other file's lines.
std::unique_ptr<LineFollower> MainWindow::otherLines() const
{
    if (!compare_) return nullptr;
    auto comparison = compare_->comparison();
    if (!comparison) return nullptr;
    return std::make_unique<OtherLines>(std::move(*comparison));
}

void MainWindow::showChecksums()
{
    if (!checksum_) checksum_ = new ChecksumDialog(file_, this);
    if (!checksum_->isVisible()) placeBeside(checksum_);
    checksum_->show();
    checksum_->raise();
    checksum_->activateWindow();
}

void MainWindow::about()
{
    dialogs_.about->showModal();
}

void MainWindow::edit()
{
    dialogs_.edit->showModal();
}

void MainWindow::patchStrings()
{
    dialogs_.patchStrings->showModal();
}

void MainWindow::dumpNext256()
{
    // Held in a local because the dump gets only a bare pointer: the follower must live until the
    // dump returns.
    const auto others = otherLines();
    DumpNext256(file_, *work_, *this, format_, others.get());
}

void MainWindow::dumpToEnd()
{
    const auto others = otherLines();
    DumpToEnd(file_, *work_, *this, format_, others.get());
}

void MainWindow::find()
{
    // nextSearch_ is shared with findNext, which goes on from what is kept there between the two
    // commands.
    Find(file_, *work_, *this, *dialogs_.find, nextSearch_);
}

void MainWindow::findNext()
{
    FindNext(file_, *work_, *this, *dialogs_.find, nextSearch_);
}

void MainWindow::history()
{
    file_.requireOpen(); // refused as the other file commands are
    dialogs_.history->showModal();
}

void MainWindow::print()
{
    PrintRange(file_, *work_, *this, *dialogs_.printRange, format_);
}

void MainWindow::selectFormat(DumpFormat clicked)
{
    // Uses the enum value as an index into DumpFormats, so the two must keep the same order. With
    // two formats and the second (1) clicked while selected, (1 + 1) % 2 = 0 selects the first;
    // clicking one not yet selected takes it as it is.
    const auto next = (std::size_t(clicked) + 1) % DumpFormats.size();
    format_ = format_ == clicked ? DumpFormats[next].format : clicked;
    // Qt has already flipped the check mark of the clicked item by itself, so the marks are set
    // again from format_.
    showFormat();
}

void MainWindow::showFormat()
{
    for (std::size_t i = 0; i < formatActions_.size(); ++i)
        formatActions_[i]->setChecked(DumpFormats[i].format == format_);
}

void MainWindow::quit()
{
    if (workRunning()) {
        // Returns without closing anything. The callback given to work_ triggers Quit again, and
        // that second pass, with no work running, closes the file and the window.
        work_->stopThenClose();
        return;
    }
    if (file_.isOpen()) file_.close();
    close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Running work reads the file between two messages: stop it, and close
    // once it has returned.
    if (workRunning()) {
        work_->stopThenClose();
        // An ignored close event keeps the window open, so the running work does not lose the log
        // and status bar it writes to.
        event->ignore();
        return;
    }
    if (map_) map_->close();
    if (checksum_) checksum_->close();
    if (compare_) compare_->close();
    event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == logView_->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            // One cast serves the three events, as Qt's drag enter and drag move events both
            // derive from QDropEvent.
            auto* drop = static_cast<QDropEvent*>(event);
            // A drag without URLs, such as selected text, leaves the switch and goes on to the
            // view's own handling.
            if (!drop->mimeData()->hasUrls()) break;
            if (event->type() == QEvent::Drop)
                dropEvent(drop);
            else
                takeDrag(drop);
            // Swallowed even when the window does not take the files; passed on, the view could
            // insert their URLs as text.
            return true;
        }
        default:
            break;
        }
        return QMainWindow::eventFilter(watched, event);
    }
    if (watched != logView_) return QMainWindow::eventFilter(watched, event);
    // Qt sends ShortcutOverride before the key press, asking whether the focused widget wants the
    // key for itself. Both must be caught: if the view accepted the override, the key would come
    // to it and not to the menu.
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);

    auto* key = static_cast<QKeyEvent*>(event);
    // Includes the modifiers, so F6 and Shift+F6 match different commands.
    const QKeySequence pressed(key->keyCombination());
    for (const QAction* action : commands_) {
        if (!action->shortcut().isEmpty() && action->shortcut() == pressed) {
            // The menu takes its shortcut keys even when its item cannot fire,
            // so the log never sees them (Ctrl+C never copies).
            event->ignore();
            return true;
        }
    }
    // Limited to the key press, since the override for the same key comes through here first and
    // Esc would otherwise ask for the stop twice.
    if (event->type() == QEvent::KeyPress) {
        if (key->key() == Qt::Key_Escape) stopWork();
        // Return and Enter end here, so they put no line break into the log; other keys go on to
        // the view.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

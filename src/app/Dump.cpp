/*
 * Runs the main window: a log view, a status line with a progress bar, the menus and the life of
 * the open data file. Commands made by addCommand go through RunCommand, which refuses some of
 * them during a dump, puts the file position right after an exception and brings the log view up
 * to date. Log lines collect in log_ and reach Memo1 later in one go. Quitting during a dump sets
 * StopDump and closeAfterDump_, and the end of the outermost RunningWork then triggers Quit again.
 */
#include "app/Dump.h"

#include "app/AboutBoxDlg.h"
#include "app/FormLook.h"
#include "app/MRUList.h"
#include "app/PatchDlg.h"
#include "app/PatchStringDlg.h"
#include "platform/Platform.h"
#include "app/Toolset.h"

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
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

TDumpForm::TDumpForm(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Hexadecimal File Editor"));
    setWindowIcon(QIcon(QStringLiteral(":/tolvex/tolvex32.xpm")));
    resize(669, 479);
    CentreOnScreen(this);
    // The order matters: FormCreate disables menus and actions, so createMenus must have made them
    // by then.
    createLog();
    createStatusBar();
    createMenus();
    createMRUFileList();
    FormCreate();
}

TDumpForm::~TDumpForm()
{
    delete MRUFileList; // saves the recent-file list while the window is still whole
}

void TDumpForm::createLog()
{
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("Dump log"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setUndoRedoEnabled(false);
    StyleAsLog(Memo1, 11);
    Memo1->installEventFilter(this);
    // Files dragged onto the log come to the window; text still goes into the log.
    Memo1->viewport()->installEventFilter(this);
    setAcceptDrops(true);
    setCentralWidget(Memo1);
    log_.add(QString()); // the log holds one empty line at start
}

void TDumpForm::createStatusBar()
{
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    StatusBar->setFixedHeight(25);
    statusLabel_ = new QLabel(StatusBar);
    QFont bold = statusLabel_->font();
    bold.setBold(true);
    statusLabel_->setFont(bold);
    // Plain text keeps Qt from reading markup into a message, such as a file name with angle
    // brackets in it.
    statusLabel_->setTextFormat(Qt::PlainText);
    StatusBar->setAccessibleName(QStringLiteral("Status"));
    StatusBar->addWidget(statusLabel_, 1);
    ProgressBar = new QProgressBar(StatusBar);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // StepProgress sets the value in thousandths, so the upper end here must match its factor of
    // 1000.
    ProgressBar->setRange(0, 1000);
    ProgressBar->setTextVisible(false);
    ProgressBar->setFixedWidth(160);
    ProgressBar->hide();
    StatusBar->addPermanentWidget(ProgressBar);
    setStatusBar(StatusBar);
}

// Starts the clock but leaves the bar hidden. StepProgress shows it once 300 ms have passed, so
// short work never makes it flash up.
void TDumpForm::BeginProgress(std::int64_t total)
{
    progressTotal_ = total;
    progressClock_.start();
    ProgressBar->setValue(0);
}

void TDumpForm::StepProgress(std::int64_t done)
{
    constexpr qint64 ShowAfterMs = 300;
    // The clock is valid between BeginProgress and EndProgress; a step reported outside that span
    // does nothing.
    if (!progressClock_.isValid()) return;
    if (ProgressBar->isHidden()) {
        if (progressClock_.elapsed() < ShowAfterMs) return;
        ProgressBar->show();
    }
    // Capping done at the total keeps the result within 0 to 1000: 750 of 3000 gives 250, and 3500
    // of 3000 gives 1000. The product is taken in 64 bits before dividing, so large files don't
    // overflow an int. A total of zero gives 0 instead of a division by zero.
    const int permille = progressTotal_ > 0 ? int(std::min<std::int64_t>(done, progressTotal_) * 1000 / progressTotal_) : 0;
    if (permille != ProgressBar->value()) ProgressBar->setValue(permille);
}

void TDumpForm::EndProgress()
{
    progressClock_.invalidate();
    ProgressBar->hide();
}

// Wraps the member function in a lambda and hands it to the other overload, so both kinds of
// handler are registered and run the same way.
QAction* TDumpForm::addCommand(QMenu* menu, const QString& caption, const QKeySequence& shortcut,
                               void (TDumpForm::*handler)(), During duringDump)
{
    return addCommand(menu, caption, shortcut, [this, handler] { (this->*handler)(); }, duringDump);
}

QAction* TDumpForm::addCommand(QMenu* menu, const QString& caption, const QKeySequence& shortcut,
                               std::function<void()> handler, During duringDump)
{
    QAction* action = menu->addAction(caption);
    action->setShortcut(shortcut);
    // eventFilter goes through this list to keep the commands' shortcut keys away from the log, so
    // an action created without addCommand would not be covered.
    commands_.push_back(action);
    connect(action, &QAction::triggered, this, [this, handler = std::move(handler), duringDump] {
        RunCommand(handler, duringDump);
    });
    return action;
}

// Runs a command on behalf of a menu item. One marked During::Refused just beeps while a dump is
// running, because it could move or replace the file the dump is reading.
void TDumpForm::RunCommand(const std::function<void()>& command, During duringDump)
{
    if (duringDump == During::Refused && DumpRunning()) {
        CurrentPlatform().beep(BeepKind::Default);
        return;
    }
    RunGuarded([this, &command] {
        try {
            command();
        } catch (...) {
            // Comes before the rethrow, so the file stands at FilePointer again by the time the
            // error is handled further out. The call is noexcept and cannot displace the exception
            // in flight.
            ResyncFilePosition();
            throw;
        }
    });
    // Shows the command's log lines now instead of waiting for the refresh timer, which then finds
    // nothing to do.
    FlushLog();
}

void TDumpForm::createMenus()
{
    IDM_FILE = menuBar()->addMenu(QStringLiteral("&File"));
    IDM_OPEN = addCommand(IDM_FILE, QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O),
                          &TDumpForm::IDM_OPENClick, During::Refused);
    IDM_REWIND = addCommand(IDM_FILE, QStringLiteral("&Rewind"), {}, &TDumpForm::IDM_REWINDClick, During::Refused);
    IDM_FILE->addSeparator();
    IDM_PRINT = addCommand(IDM_FILE, QStringLiteral("&Print..."), QKeySequence(Qt::CTRL | Qt::Key_P),
                           &TDumpForm::IDM_PRINTClick, During::Refused);
    IDM_FILE->addSeparator();
    // Quit during a dump stops the dump first, as closing the window does.
    IDM_QUIT = addCommand(IDM_FILE, QStringLiteral("&Quit"), QKeySequence(Qt::ALT | Qt::Key_F4),
                          &TDumpForm::IDM_QUITClick, During::Allowed);

    IDM_DO_IT = menuBar()->addMenu(QStringLiteral("&Dump"));
    IDM_DUMPFILE = addCommand(IDM_DO_IT, QStringLiteral("&To EOF"), {}, &TDumpForm::IDM_DUMPFILEClick, During::Refused);
    IDM_DUMP256 = addCommand(IDM_DO_IT, QStringLiteral("&Next 256 bytes"), QKeySequence(Qt::Key_F12),
                             &TDumpForm::IDM_DUMP256Click, During::Refused);
    IDM_DO_IT->addSeparator();
    IDM_PATCH = addCommand(IDM_DO_IT, QStringLiteral("&Edit..."), QKeySequence(Qt::CTRL | Qt::Key_E),
                           &TDumpForm::IDM_PATCHClick, During::Refused);
    IDM_PATCHSTRING = addCommand(IDM_DO_IT, QStringLiteral("Patch &strings..."), {},
                                 &TDumpForm::IDM_PATCHSTRINGClick, During::Refused);
    IDM_DO_IT->addSeparator();
    IDM_SEEK = addCommand(IDM_DO_IT, QStringLiteral("&Go to..."), QKeySequence(Qt::CTRL | Qt::Key_G),
                          &TDumpForm::IDM_SEEKClick, During::Refused);
    IDM_FIND = addCommand(IDM_DO_IT, QStringLiteral("&Find..."), QKeySequence(Qt::CTRL | Qt::Key_F),
                          &TDumpForm::IDM_FINDClick, During::Refused);
    IDM_FINDNEXT = addCommand(IDM_DO_IT, QStringLiteral("Find &next"), QKeySequence(Qt::Key_F3),
                              &TDumpForm::IDM_FINDNEXTClick, During::Refused);

    IDM_OPTIONS = menuBar()->addMenu(QStringLiteral("&Options"));
    for (const DumpFormatInfo& info : DumpFormats) {
        // The format is copied into the lambda, because info is gone once the loop moves on. These
        // items stay usable during a dump.
        QAction* item = addCommand(IDM_OPTIONS, info.caption.toString(), {},
                                   [this, format = info.format] { FormatItemClick(format); }, During::Allowed);
        item->setCheckable(true);
        formatItems_.push_back(item);
    }
    // Indexing by the enum value works only while DumpFormats lists the formats in the order of
    // the enum.
    IDM_DUMP8BITS = formatItems_[std::size_t(DumpFormat::Bits8)];
    IDM_DUMP16BITS = formatItems_[std::size_t(DumpFormat::Bits16)];
    ShowFormat();
    IDM_OPTIONS->addSeparator();
    IDM_CLEARSCREEN = addCommand(IDM_OPTIONS, QStringLiteral("&Clear screen"), QKeySequence(Qt::CTRL | Qt::Key_C),
                                 &TDumpForm::IDM_CLEARSCREENClick, During::Allowed);
    IDM_CLEARSCREEN->setStatusTip(QStringLiteral("Clear screen to avoid flicker"));
    IDM_CLEARSCREEN->setToolTip(QStringLiteral("Clear screen to avoid flicker"));

    IDM_HELP = menuBar()->addMenu(QStringLiteral("?"));
    IDM_ABOUT = addCommand(IDM_HELP, QStringLiteral("&About..."), {}, &TDumpForm::IDM_ABOUTClick, During::Allowed);
}

// Puts the window in its state without a file: the Dump and Options menus, Rewind and Print are
// disabled until EnableFileCommands, while Open, Quit and About remain available.
void TDumpForm::FormCreate()
{
    Platform& platform = CurrentPlatform();
    platform.beginWaitCursor();
    setWindowTitle(VersionText);
    BuildDisplayTable();
    FileName.clear();
    IDM_DO_IT->menuAction()->setEnabled(false);
    IDM_OPTIONS->menuAction()->setEnabled(false);
    IDM_REWIND->setEnabled(false);
    IDM_PRINT->setEnabled(false);
    ActivePrinter = nullptr;
    platform.endWaitCursor();
}

void TDumpForm::EnableFileCommands()
{
    IDM_DO_IT->menuAction()->setEnabled(true);
    IDM_OPTIONS->menuAction()->setEnabled(true);
    IDM_REWIND->setEnabled(true);
    IDM_PRINT->setEnabled(true);
}

// Stores the line without touching the view, so a burst of lines costs one rebuild of the text and
// not one per line.
void TDumpForm::AddLine(const QString& text)
{
    log_.add(text);
    ScheduleLogRefresh();
}

void TDumpForm::ScheduleLogRefresh()
{
    // During a dump the view follows the log at a human rate: rebuilding and
    // painting it costs more than thousands of lines, and the dump's pumps
    // every 10 ms are there for Esc, not for the view.
    constexpr int DumpRefreshMs = 50;
    logDirty_ = true;
    // One timer at a time is enough, since FlushLog shows whatever the log holds when it fires.
    // Without a dump the delay is 0, meaning as soon as control is back in the event loop.
    if (refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(DumpRunning() ? DumpRefreshMs : 0, this, [this] {
        refreshPending_ = false;
        FlushLog();
    });
}

void TDumpForm::FlushLog()
{
    if (!logDirty_) return;
    logDirty_ = false;
    // Replacing the whole text loses the scroll position, so the next line moves the view back to
    // the newest entry.
    Memo1->setPlainText(log_.text());
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
}

void TDumpForm::ShowStatus(const QString& text)
{
    // The limit of 255 includes the two leading blanks, which leaves 253 characters for the
    // message. The repaint is immediate because long work may not return to the event loop soon.
    statusLabel_->setText((QStringLiteral("  ") + text).left(255));
    statusLabel_->repaint();
}

// Returns the text as displayed, with the two leading blanks and any cut made by ShowStatus.
QString TDumpForm::StatusText() const
{
    return statusLabel_->text();
}

// Marks the view as stale but schedules no refresh; the old text stays on screen until something
// calls FlushLog.
void TDumpForm::ClearLog()
{
    log_.clear();
    logDirty_ = true;
}

void TDumpForm::IDM_CLEARSCREENClick()
{
    ClearLog();
    FlushLog();
}

void TDumpForm::CloseDataFile()
{
    // The descriptor is released even when closing reports an error, so no
    // file counts as open afterwards either way.
    FileName.clear();
    DataFile.close();
}

void TDumpForm::ReleaseDataFile()
{
    // An empty FileName stands for no open file; the log is then left as it is.
    if (FileName.isEmpty()) return;
    CloseDataFile();
    ClearLog();
}

// Counts running work for as long as the object lives. Work may nest, so the count and not a flag
// tells when the last of it has ended.
TDumpForm::RunningWork::RunningWork(TDumpForm& form)
    : form_(form)
{
    ++form_.dumpDepth_;
}

TDumpForm::RunningWork::~RunningWork()
{
    // Going from 2 to 1 does nothing; going from 1 to 0 carries out a quit asked for meanwhile.
    // The request is cleared first so that it fires once, and the timer delays Quit until the
    // dump's own calls have returned. With the form as context, the timer is dropped if the form
    // is destroyed first.
    if (--form_.dumpDepth_ == 0 && form_.closeAfterDump_) {
        form_.closeAfterDump_ = false;
        QTimer::singleShot(0, &form_, [f = &form_] { f->IDM_QUIT->trigger(); });
    }
}

void TDumpForm::MoveFilePointer(std::int32_t position)
{
    DataFile.seek(position);
    // Set after the seek, so that if the seek throws, FilePointer keeps the old position and
    // ResyncFilePosition can go back to it.
    FilePointer = position;
}

// Brings the real file position back to FilePointer after a command failed halfway, for instance
// after a read had already moved it. Does nothing if no file is open or the two agree.
void TDumpForm::ResyncFilePosition() noexcept
{
    try {
        if (DataFile.isOpen() && DataFile.position() != FilePointer) DataFile.seek(FilePointer);
    } catch (...) {
        // The error already being reported is the one that matters.
    }
}

void TDumpForm::IDM_ABOUTClick()
{
    AboutBoxDialog->ShowModal();
}

void TDumpForm::IDM_PATCHClick()
{
    PatchDialog->ShowModal();
}

void TDumpForm::IDM_PATCHSTRINGClick()
{
    PatchStringDialog->ShowModal();
}

// During a dump this just leaves the request; RunningWork triggers the command again when the dump
// is over, and that second pass closes the file and the window.
void TDumpForm::IDM_QUITClick()
{
    if (DumpRunning()) {
        StopDump = true;
        closeAfterDump_ = true;
        return;
    }
    if (!FileName.isEmpty()) CloseDataFile();
    close();
}

void TDumpForm::closeEvent(QCloseEvent* event)
{
    // A running dump reads the file between two messages: stop it, and close
    // once it has returned.
    if (DumpRunning()) {
        StopDump = true;
        closeAfterDump_ = true;
        // Keeps the window open for now; the Quit triggered after the dump closes it.
        event->ignore();
        return;
    }
    event->accept();
}

// Serves two watched objects: the log's viewport, where drags arrive, and the log itself, where
// keys arrive. Returning true hides the event from the log.
bool TDumpForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Memo1->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // A drag without URLs, such as plain text, goes on to the editor's own handling.
            if (!drop->mimeData()->hasUrls()) break;
            if (event->type() == QEvent::Drop)
                dropEvent(drop);
            else
                takeDrag(drop);
            return true;
        }
        default:
            break;
        }
        return QMainWindow::eventFilter(watched, event);
    }
    if (watched != Memo1) return QMainWindow::eventFilter(watched, event);
    // Qt sends ShortcutOverride before a shortcut fires, and an editor that accepts it gets the
    // key in place of the menu. Both event types are therefore caught here.
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);

    auto* key = static_cast<QKeyEvent*>(event);
    // Holds key and modifiers together, so Ctrl+F3 does not match the plain F3 of Find next.
    const QKeySequence pressed(key->keyCombination());
    for (const QAction* action : commands_) {
        if (!action->shortcut().isEmpty() && action->shortcut() == pressed) {
            // The menu takes its shortcut keys even when its item cannot fire,
            // so the log never sees them (Ctrl+C never copies).
            event->ignore();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        // Esc is reported and then still passed on, whereas Return and Enter stop here and never
        // reach the editor.
        if (key->key() == Qt::Key_Escape) Memo1KeyDown(27);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

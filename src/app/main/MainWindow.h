// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/dump/DumpFormat.h"
#include "core/file/OpenFile.h"
#include "core/find/NextSearchStart.h"
#include "app/work/ScreenLog.h"
#include "app/work/LogAndStatus.h"
#include "app/work/LongWork.h"

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AboutDialog;
class ChecksumDialog;
class CompareWindow;
class EditDialog;
class FindDialog;
class HistoryDialog;
class LineFollower;
class MapWindow;
class PatchStringsDialog;
class PrintRangeDialog;
class QAction;
class QDropEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class RecentFiles;
struct Difference;
enum class Direction;

// The main window: the log of dump lines, the status bar and the menus. It
// shows the open file and runs the commands on it; the file itself, the long
// work and the dialogs are objects of their own.
class MainWindow : public QMainWindow, public LogAndStatus {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The dialogs the commands show, created after this window.
    struct Dialogs {
        AboutDialog* about = nullptr;
        PrintRangeDialog* printRange = nullptr;
        EditDialog* edit = nullptr;
        PatchStringsDialog* patchStrings = nullptr;
        FindDialog* find = nullptr;
        HistoryDialog* history = nullptr;
    };
    void setDialogs(const Dialogs& dialogs);

    OpenFile& file() { return file_; }
    LongWork& work() { return *work_; }
    bool workRunning() const { return work_->running(); }
    // The Options menu's choice; the check marks of its items show it.
    DumpFormat format() const { return format_; }

    // The log's lines as addLine left them, and the status bar's text.
    const ScreenLog& log() const { return log_; }
    QString statusText() const;
    void addLine(const QString& text) override;
    void showStatus(const QString& text) override;
    // Puts the log's lines into the view now rather than at the next refresh.
    void flushLog();

    // File > Open with the name already chosen (the command line, a drop),
    // run once the events already queued have run: a file named on the
    // command line opens once the window shows, a dropped one once the drag
    // has ended (an error box must not hold the program the drag came from).
    // With `at` (hexadecimal digits, as typed in Go to), the pointer then
    // goes there as Go to takes it (--at).
    void openFileLater(const QString& name, const QString& at = QString());

    // Every file of this run opens for reading only (--read-only); the
    // caption and the status bar say so.
    void setReadOnlyRun();
    bool readOnlyRun() const { return readOnlyRun_; }
    // No write of this run is kept in a history (--no-history); the caption says so.
    void setNoHistoryRun();

    // The menu commands; the menu items trigger them through one guard.
    void open();
    void rewind();
    void print();
    void quit();
    void dumpToEnd();
    void dumpNext256();
    void edit();
    void patchStrings();
    void goTo();
    // The pointer to `address`, said in the log, as Go to does.
    void moveTo(std::int64_t address);
    void find();
    void findNext();
    void history();
    // Dump > Map...: the map of the whole file, in a window of its own.
    void showMap();
    // Dump > Checksums...: checksums of the file or a range, in a dialog of its own.
    void showChecksums();
    // Dump > Compare with...: the other file asked for, and compared in a window of its own.
    void compareWith();
    // Dump > Next difference and Previous difference: the pointer to the
    // range after (before) the current one of the comparison, and the dump
    // from there.
    void nextDifference();
    void previousDifference();
    void clearScreen();
    void about();
    // Esc in the log: stops the running dump or search.
    void stopWork() { work_->requestStop(); }
    // A click on an entry of the recent files.
    void reopen(const QString& name);

    QPlainTextEdit* logView() const { return logView_; }
    RecentFiles* recentFiles() const { return recentFiles_; }
    QAction* openAction() const { return openAction_; }
    QAction* rewindAction() const { return rewindAction_; }
    QAction* printAction() const { return printAction_; }
    QAction* quitAction() const { return quitAction_; }
    QAction* dumpToEndAction() const { return dumpToEndAction_; }
    QAction* dumpNext256Action() const { return dumpNext256Action_; }
    QAction* editAction() const { return editAction_; }
    QAction* patchStringsAction() const { return patchStringsAction_; }
    QAction* goToAction() const { return goToAction_; }
    QAction* findAction() const { return findAction_; }
    QAction* findNextAction() const { return findNextAction_; }
    QAction* historyAction() const { return historyAction_; }
    QAction* mapAction() const { return mapAction_; }
    // The map's window, once Dump > Map... has made it; else nullptr.
    MapWindow* mapWindow() const { return map_; }
    QAction* checksumAction() const { return checksumAction_; }
    // The checksums' dialog, once Dump > Checksums... has made it; else nullptr.
    ChecksumDialog* checksumDialog() const { return checksum_; }
    QAction* compareAction() const { return compareAction_; }
    QAction* nextDifferenceAction() const { return nextDifferenceAction_; }
    QAction* previousDifferenceAction() const { return previousDifferenceAction_; }
    // The comparison's window, once Dump > Compare with... has made it; else nullptr.
    CompareWindow* compareWindow() const { return compare_; }
    QAction* format8BitsAction() const { return formatActions_[std::size_t(DumpFormat::Bits8)]; }
    QAction* format16BitsAction() const { return formatActions_[std::size_t(DumpFormat::Bits16)]; }
    QAction* clearScreenAction() const { return clearScreenAction_; }
    QAction* aboutAction() const { return aboutAction_; }
    // Every menu command, in menu order.
    const std::vector<QAction*>& commands() const { return commands_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // One local file dragged onto the window (the log included) opens as if
    // chosen in File > Open; anything else is not taken.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class DuringWork { Allowed, Refused };
    // How a file comes to be opened: a reopened one keeps its place in the
    // recent files and has its own message when it cannot be opened.
    enum class OpenedFrom { Name, RecentFiles };

    void createLog();
    void createStatusBar();
    void createMenus();
    void createRecentFiles();
    void showNoFile();
    QAction* addCommand(QMenu* menu, const QString& caption, const QKeySequence& shortcut,
                        void (MainWindow::*handler)(), DuringWork duringWork);
    QAction* addCommand(QMenu* menu, const QString& caption, const QKeySequence& shortcut,
                        std::function<void()> handler, DuringWork duringWork);
    // How every command runs: refused with a beep during long work when it
    // must be, its exception shown, the file's position put back after a failure.
    void runCommand(const std::function<void()>& command, DuringWork duringWork);
    // The one way a file opens: the open file released and the log cleared,
    // the caption named after the new one, and once it is open its size shown.
    void openFile(const QString& name, OpenedFrom from);
    // Accepts the drag, and returns its file, when it brings one the window takes.
    std::optional<QString> takeDrag(QDropEvent* event);
    // A click on a format's item selects that format, or the next one when it
    // is already selected: with two formats, every click swaps them.
    void selectFormat(DumpFormat clicked);
    // Puts the check mark on the item of the selected format alone.
    void showFormat();
    void enableFileCommands();
    void showSize();
    // The window's caption: `text`, and that the run is read-only when it is.
    void showCaption(const QString& text);
    // Closes the open file, if any, and clears the log: the first step of
    // opening another one.
    void releaseFile();
    // Moves a window of its own (the map, the checksums) beside this one, on the same screen.
    void placeBeside(QWidget* window);
    // The pointer to `address`, as Go to takes it, and the next 256 bytes
    // dumped from there: a place chosen in the map or the comparison.
    void goAndDump(std::int64_t address);
    void createCompareWindow();
    void stepToDifference(Direction direction);
    // The pointer to the range's first address and the dump from there; F6
    // and Shift+F6 go on from it.
    void showDifference(const Difference& range);
    // During a comparison, what adds the other file's lines to a dump; else nothing.
    std::unique_ptr<LineFollower> otherLines() const;
    void clearLog();
    void scheduleLogRefresh();

    OpenFile file_;
    NextSearchStart nextSearch_; // where Find next goes on from
    bool readOnlyRun_ = false;
    bool noHistoryRun_ = false;
    DumpFormat format_ = DumpFormat::Bits8;
    ScreenLog log_;
    bool logDirty_ = false;
    bool refreshPending_ = false;

    QPlainTextEdit* logView_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    std::unique_ptr<LongWork> work_;
    RecentFiles* recentFiles_ = nullptr;
    Dialogs dialogs_;

    QMenu* fileMenu_ = nullptr;
    QMenu* dumpMenu_ = nullptr;
    QMenu* optionsMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QAction* openAction_ = nullptr;
    QAction* rewindAction_ = nullptr;
    QAction* printAction_ = nullptr;
    QAction* quitAction_ = nullptr;
    QAction* dumpToEndAction_ = nullptr;
    QAction* dumpNext256Action_ = nullptr;
    QAction* editAction_ = nullptr;
    QAction* patchStringsAction_ = nullptr;
    QAction* goToAction_ = nullptr;
    QAction* findAction_ = nullptr;
    QAction* findNextAction_ = nullptr;
    QAction* historyAction_ = nullptr;
    QAction* mapAction_ = nullptr;
    MapWindow* map_ = nullptr;
    QAction* checksumAction_ = nullptr;
    ChecksumDialog* checksum_ = nullptr;
    QAction* compareAction_ = nullptr;
    QAction* nextDifferenceAction_ = nullptr;
    QAction* previousDifferenceAction_ = nullptr;
    CompareWindow* compare_ = nullptr;
    QAction* clearScreenAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    std::vector<QAction*> formatActions_; // in the order of DumpFormats
    // Every menu command, in menu order: the log lets their shortcut keys through.
    std::vector<QAction*> commands_;
};

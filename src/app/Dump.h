#pragma once

#include "app/DumpFormat.h"
#include "app/DumpLine.h"
#include "app/ScreenLog.h"
#include "rtl/SearchText.h"
#include "rtl/UntypedFile.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QDropEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QStatusBar;
class KestPrinter;
class TAboutBoxDialog;
class TFindDialog;
class TMRUFileList;
class TPatchDialog;
class TPatchStringDialog;
class TPrintDialog;

inline const QString VersionText = QStringLiteral("TOLVEX version 1.0");

// The main window: the screen log, the status bar, the menus, the open file
// with its internal file pointer, and the dump engine.
class TDumpForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TDumpForm(QWidget* parent = nullptr);
    ~TDumpForm() override;

    // Designed components.
    QPlainTextEdit* Memo1 = nullptr;
    QStatusBar* StatusBar = nullptr;
    QProgressBar* ProgressBar = nullptr; // at the right of the status bar, during long work
    QMenu* IDM_FILE = nullptr;
    QMenu* IDM_DO_IT = nullptr;
    QMenu* IDM_OPTIONS = nullptr;
    QMenu* IDM_HELP = nullptr;
    QAction* IDM_OPEN = nullptr;
    QAction* IDM_REWIND = nullptr;
    QAction* IDM_PRINT = nullptr;
    QAction* IDM_QUIT = nullptr;
    QAction* IDM_DUMPFILE = nullptr;
    QAction* IDM_DUMP256 = nullptr;
    QAction* IDM_PATCH = nullptr;
    QAction* IDM_PATCHSTRING = nullptr;
    QAction* IDM_SEEK = nullptr;
    QAction* IDM_FIND = nullptr;
    QAction* IDM_FINDNEXT = nullptr;
    QAction* IDM_DUMP8BITS = nullptr;
    QAction* IDM_DUMP16BITS = nullptr;
    QAction* IDM_CLEARSCREEN = nullptr;
    QAction* IDM_ABOUT = nullptr;
    TMRUFileList* MRUFileList = nullptr;

    // File state.
    KestPrinter* ActivePrinter = nullptr;
    QString FileName;
    bool StopDump = false;
    std::int32_t FilePointer = 0;
    std::int32_t PrintTo = 0;
    rtl::UntypedFile DataFile;
    std::int32_t FileSize = 0;
    std::int32_t PrintFrom = 0;
    TDisplayTable DisplayTable{};
    // What the Find dialog last accepted; Find next looks for it again.
    std::optional<rtl::SearchRequest> LastSearch;
    // The Options menu's choice; the check marks of its items show it. A dump
    // reads it once, when it starts.
    DumpFormat Format = DumpFormat::Bits8;

    // The other windows, created after this one and kept for the whole run.
    TAboutBoxDialog* AboutBoxDialog = nullptr;
    TPrintDialog* PrintDialog = nullptr;
    TPatchDialog* PatchDialog = nullptr;
    TPatchStringDialog* PatchStringDialog = nullptr;
    TFindDialog* FindDialog = nullptr;

    void AddLine(const QString& text);
    void ShowStatus(const QString& text);
    void DumpData(std::int32_t count);
    void BuildDisplayTable();

    // The log's lines as AddLine left them, and the status bar's text.
    const ScreenLog& Log() const { return log_; }
    QString StatusText() const;
    // Long work (To EOF, Find, Print) shows how far through its range it is:
    // the bar appears once the work has run for 0.3 s, and goes at the end.
    // StepProgress is cheap enough to call at every pump of messages.
    void BeginProgress(std::int64_t total);
    void StepProgress(std::int64_t done);
    void EndProgress();

    // Puts the log's lines into the view now rather than at the next refresh.
    void FlushLog();
    bool DumpRunning() const { return dumpDepth_ > 0; }
    // Moves the internal file pointer and the file's position together; the
    // pointer stays where it was when the seek fails.
    void MoveFilePointer(std::int32_t position);
    // Seeks the file back to FilePointer after a command failed midway, so
    // that the next dump reads from where the pointer says.
    void ResyncFilePosition() noexcept;
    // What File > Open does once a name is chosen: names the window after the
    // file, records it in the recent-file list, opens it and shows its size.
    void OpenChosenFile(const QString& name);
    // File > Open with the name already chosen, run as a menu command is:
    // through the guard, and refused with a beep while a dump runs.
    void OpenNamedFile(const QString& name);
    // The same once the events already queued have run: a file named on the
    // command line opens once the window shows, a dropped one once the drag
    // has ended (an error box must not hold the program the drag came from).
    void OpenNamedFileLater(const QString& name);

    // Menu commands (the menu items trigger them through one guard).
    void IDM_OPENClick();
    void IDM_REWINDClick();
    void IDM_PRINTClick();
    void IDM_QUITClick();
    void IDM_DUMPFILEClick();
    void IDM_DUMP256Click();
    void IDM_PATCHClick();
    void IDM_PATCHSTRINGClick();
    void IDM_SEEKClick();
    void IDM_FINDClick();
    void IDM_FINDNEXTClick();
    void IDM_CLEARSCREENClick();
    void IDM_ABOUTClick();
    void Memo1KeyDown(int key);
    void MRUFileListMRUItemClick(QObject* Sender, const QString& AFilename);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // One local file dragged onto the window (the log included) opens as if
    // chosen in File > Open; anything else is not taken.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class During { Allowed, Refused };

    // Long work on the file (a search) counts as running, as a dump does, for
    // as long as this lives: the commands that would move the file are
    // refused meanwhile, and a close asked for then happens once it has ended.
    class RunningWork {
    public:
        explicit RunningWork(TDumpForm& form);
        ~RunningWork();
        RunningWork(const RunningWork&) = delete;
        RunningWork& operator=(const RunningWork&) = delete;

    private:
        TDumpForm& form_;
    };

    void FormCreate();
    void createLog();
    void createStatusBar();
    void createMenus();
    void createMRUFileList();
    QAction* addCommand(QMenu* menu, const QString& caption, const QKeySequence& shortcut,
                        void (TDumpForm::*handler)(), During duringDump);
    // How every command runs: refused with a beep during a dump when it must
    // be, its exception shown, the file's position put back after a failure.
    void RunCommand(const std::function<void()>& command, During duringDump);
    // Accepts the drag, and returns its file, when it brings one the window takes.
    std::optional<QString> takeDrag(QDropEvent* event);
    QAction* addCommand(QMenu* menu, const QString& caption, const QKeySequence& shortcut,
                        std::function<void()> handler, During duringDump);
    // A click on a format's item selects that format, or the next one when it
    // is already selected: with two formats, every click swaps them.
    void FormatItemClick(DumpFormat clicked);
    // Puts the check mark on the item of the selected format alone.
    void ShowFormat();
    void EnableFileCommands();
    void ShowSizeText();
    void CloseDataFile();
    // Closes the open file, if any, and clears the log: the first step of
    // opening another one.
    void ReleaseDataFile();
    // Takes the name as the open file's, in the window's caption too.
    void NameDataFile(const QString& name);
    // The last steps of opening: pointer at 0, file commands on, size shown.
    void ShowOpenedFile();
    void ClearLog();
    // Whether pending messages are due: after the first line of a dump or
    // other long work, then every 10 ms.
    bool PumpDue() const;
    void PumpMessages();
    void ScheduleLogRefresh();
    template <bool Words> void RunDump(std::int32_t count);
    // Looks for LastSearch from `start` to the end of the file.
    void SearchFrom(std::int64_t start);
    void RunDump(const DumpFormatInfo& format, std::int32_t count);

    // Every menu command, in menu order: the log lets their shortcut keys through.
    std::vector<QAction*> commands_;
    std::vector<QAction*> formatItems_; // in the order of DumpFormats
    ScreenLog log_;
    QLabel* statusLabel_ = nullptr;
    bool logDirty_ = false;
    bool refreshPending_ = false;
    int dumpDepth_ = 0;
    bool closeAfterDump_ = false;
    QElapsedTimer pumpClock_;
    QElapsedTimer progressClock_; // valid while long work runs
    std::int64_t progressTotal_ = 0;
};

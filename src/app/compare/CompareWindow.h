// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/compare/CompareJob.h"
#include "core/compare/ComparedFiles.h"
#include "core/compare/DifferenceSteps.h"
#include "core/compare/DifferenceStrip.h"

#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

class DifferenceModel;
class DifferenceStripView;
class OpenFile;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeView;

// The "Compare" window, modeless beside the main window: the open file
// against another file or disk, compared in the background from a start in
// the other file, with the ranges that differ listed as they are found, a
// summary and a picture of where they lie. A comparison is open from the
// other file's choice until the window closes or the file does. Choosing a
// range or a place asks the main window to go there; the window reads the
// open file through descriptors of its own and never writes it.
class CompareWindow : public QWidget {
    Q_OBJECT
public:
    enum class State { NoComparison, Running, Done, Stopped, Failed };

    // At most `listCap` ranges are listed; all are counted.
    explicit CompareWindow(const OpenFile& file, QWidget* parent = nullptr,
                           std::size_t listCap = DifferenceList::DefaultCap);
    ~CompareWindow() override;

    // Compares the open file with `otherName`, opened for reading only, from
    // the other's first byte. False, and said in a box, when it is the open
    // file itself: then nothing changes. The file's error is thrown.
    bool compareWith(const QString& otherName);
    // Enter in the start field: the comparison again, from the start typed.
    void restart();
    // Esc: the work stops at once; what it found stays.
    void stop();
    // The file was closed: the comparison ends.
    void closeFile();
    // An edit wrote `count` bytes at `address`: the list may no longer hold.
    void written(std::int64_t address, std::int64_t count);

    // A comparison is open: Next and Previous difference, the other file's dump lines.
    bool isOpen() const { return files_ != nullptr; }
    std::optional<OpenComparison> comparison() const;
    ShownDifference& shownDifference() { return shown_; }

    // What Take theirs is to write: the selected listed range, unless it is equal now.
    struct TakeRequest {
        unsigned run;      // the comparison it was listed by
        std::size_t index; // its row
        Difference range;
        OpenComparison comparison;
    };
    std::optional<TakeRequest> takeRequest() const;
    // While Take theirs writes `range`, its writes are its own; nothing: it has ended.
    void setTaking(std::optional<Difference> range) { taking_ = range; }
    // Take theirs wrote `written` bytes from the start of the request's range.
    void madeEqual(const TakeRequest& request, std::int64_t written);

    State state() const { return state_; }
    QString stateText() const;
    QString summaryText() const;
    const DifferenceModel& model() const { return *model_; }
    const DifferenceStrip& strip() const { return strip_; }
    QTreeView* listView() const { return listView_; }
    DifferenceStripView* stripView() const { return stripView_; }
    const CompareJob& job() const { return *job_; }

signals:
    // A place in the picture was chosen: the pointer is to go there.
    void addressChosen(std::int64_t address);
    // A range of the list was chosen: the pointer is to go to its first address.
    void rangeChosen(const Difference& range);
    // The Take theirs button.
    void takeTheirsRequested();
    // The Save as patch... button.
    void savePatchRequested();
    // A comparison opened or ended.
    void comparisonChanged();
    // Esc: long work of the main window on the comparison stops too.
    void stopRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start(std::int64_t otherFrom);
    void end();
    void received(const CompareBatch& batch);
    void choose(int row);
    void setState(State state);
    void showFiles();
    void showState();
    void showSummary();
    void showButtons();

    const OpenFile& file_;
    QLabel* fileLabel_ = nullptr;
    QLabel* otherLabel_ = nullptr;
    QLabel* sizesLabel_ = nullptr;
    QLineEdit* startField_ = nullptr;
    DifferenceStripView* stripView_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* stateLabel_ = nullptr;
    QTreeView* listView_ = nullptr;
    QLabel* summaryLabel_ = nullptr;
    QPushButton* takeTheirsButton_ = nullptr;
    QPushButton* savePatchButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QTimer progressTimer_; // the progress, while the work runs

    DifferenceModel* model_ = nullptr;
    DifferenceStrip strip_;
    std::shared_ptr<ComparedFiles> files_;
    CompareSpan span_;
    State state_ = State::NoComparison;
    QString failure_;
    bool changed_ = false; // an edit wrote over the compared bytes since the comparison began
    std::optional<Difference> taking_;
    unsigned run_ = 0; // counts the comparisons begun and ended
    ShownDifference shown_;
    std::unique_ptr<CompareJob> job_; // last, so that its threads end first
};

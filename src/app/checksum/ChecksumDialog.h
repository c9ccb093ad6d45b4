// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "app/checksum/ChecksumJob.h"
#include "app/checksum/ChecksumRange.h"

#include <QDialog>
#include <QTimer>
#include <memory>
#include <vector>

class OpenFile;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The "Checksums" dialog, modeless beside the main window: CRC-32, MD5 and
// the SHA family of a range of the open file, computed in the background.
// It reads the open file's name, size, identity and pointer, never its bytes:
// the work opens a descriptor of its own.
class ChecksumDialog : public QDialog {
    Q_OBJECT
public:
    enum class State {
        NoFile,
        Ready,            // nothing computed yet for this file
        Running,
        Done,             // the results show
        Stopped,
        Failed,           // the file's error, in failureText()
        ChangedDuringRun, // an edit touched the range while it was read: no results
        Stale,            // an edit touched the range since the results: they stay, marked
    };

    // Takes the choice of checksums from Tolvex.INI, and the open file, if any.
    explicit ChecksumDialog(const OpenFile& file, QWidget* parent = nullptr);
    ~ChecksumDialog() override;

    // A file was opened: the range is the whole of it, nothing is computed.
    void fileOpened();
    // The file was closed: the work stops, the results and the range go.
    void closeFile();
    // An edit wrote `count` bytes at `address`: a result that covers them is stale.
    void written(std::int64_t address, std::int64_t count);
    // Compute: checks the range and the choice, keeps the choice, starts the work.
    void compute();
    // Esc, Close, closing the dialog: the work stops at once and shows nothing.
    void stop();
    // At pointer: the internal file pointer in From.
    void putPointerInFrom();

    State state() const { return state_; }
    QString stateText() const;
    const QString& failureText() const { return failure_; }
    const ChecksumJob& job() const { return *job_; }

public slots:
    // Esc stops the work when there is work; else it closes, as in any dialog.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Row {
        ChecksumAlgorithm algorithm;
        QCheckBox* box;
        QLineEdit* result;
        QPushButton* copy;
    };

    void createRows(QWidget* parent);
    std::vector<ChecksumAlgorithm> chosen() const;
    void choose(const std::vector<ChecksumAlgorithm>& algorithms);
    void showResults(const std::vector<ChecksumResult>& results);
    void clearResults();
    void setState(State state);
    void showState();

    const OpenFile& file_;
    QLineEdit* fromField_ = nullptr;
    QLineEdit* toField_ = nullptr;
    QPushButton* pointerButton_ = nullptr;
    std::vector<Row> rows_; // in the order of AllChecksumAlgorithms
    QLabel* rangeLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* stateLabel_ = nullptr;
    QPushButton* computeButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QTimer progressTimer_; // the progress, while the work runs

    State state_ = State::NoFile;
    QString failure_;
    std::int64_t size_ = 0;  // of the file the range was read against
    ChecksumRange range_;    // of the latest run
    bool changedDuringRun_ = false;
    std::unique_ptr<ChecksumJob> job_; // last, so that its threads end first
};

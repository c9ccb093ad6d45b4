// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/checksum/ChecksumDialog.h"

#include "app/checksum/ChecksumChoice.h"
#include "app/ui/Alert.h"
#include "core/file/OpenFile.h"
#include "rtl/Errors.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The progress bar's steps: fine enough for a disk of terabytes.
constexpr int ProgressSteps = 1000;

// Gives the stem of a row's object names: createRows appends "Box", "Result" and "Copy", so Sha256
// yields "sha256Box", "sha256Result" and "sha256Copy". A new algorithm needs a case here, or its
// widgets share the empty stem.
const char* objectStem(ChecksumAlgorithm algorithm)
{
    switch (algorithm) {
    case ChecksumAlgorithm::Crc32: return "crc32";
    case ChecksumAlgorithm::Md5: return "md5";
    case ChecksumAlgorithm::Sha1: return "sha1";
    case ChecksumAlgorithm::Sha256: return "sha256";
    case ChecksumAlgorithm::Sha512: return "sha512";
    }
    return "";
}

QLineEdit* addressField(const char* name, const QString& what, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setAccessibleName(what);
    field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return field;
}

} // namespace

// Builds the widgets first, then the job, and only then sets the opening state: fileOpened and
// closeFile both use the job and nearly every widget. Only a reference to `file` is kept, so the
// file object must outlive the dialog.
ChecksumDialog::ChecksumDialog(const OpenFile& file, QWidget* parent) : QDialog(parent), file_(file)
{
    setObjectName(QStringLiteral("checksumDialog"));
    setWindowTitle(QStringLiteral("Checksums"));
    setAccessibleName(QStringLiteral("Checksums"));
    // The main window stays usable beside the dialog, so the file can change under a run or under
    // finished results; written, fileOpened and closeFile bring the dialog up to date.
    setModal(false);

    auto* rangeBox = new QGroupBox(QStringLiteral("Range"), this);
    fromField_ = addressField("fromField", QStringLiteral("From: the first byte, hexadecimal"), rangeBox);
    toField_ = addressField("toField", QStringLiteral("To: the last byte, hexadecimal"), rangeBox);
    auto* fromLabel = new QLabel(QStringLiteral("&From:"), rangeBox);
    fromLabel->setBuddy(fromField_);
    auto* toLabel = new QLabel(QStringLiteral("&To:"), rangeBox);
    toLabel->setBuddy(toField_);
    pointerButton_ = new QPushButton(QStringLiteral("At &pointer"), rangeBox);
    pointerButton_->setObjectName(QStringLiteral("pointerButton"));
    pointerButton_->setToolTip(QStringLiteral("The internal file pointer in From"));
    // Without this, Enter with the focus on this button would press it; now it goes to the default
    // button, Compute.
    pointerButton_->setAutoDefault(false);
    auto* rangeGrid = new QGridLayout(rangeBox);
    rangeGrid->addWidget(fromLabel, 0, 0);
    rangeGrid->addWidget(fromField_, 0, 1);
    rangeGrid->addWidget(pointerButton_, 0, 2);
    rangeGrid->addWidget(toLabel, 1, 0);
    rangeGrid->addWidget(toField_, 1, 1);
    rangeGrid->addWidget(new QLabel(QStringLiteral("(the last byte)"), rangeBox), 1, 2);
    rangeGrid->setColumnStretch(1, 1);

    auto* checksumBox = new QGroupBox(QStringLiteral("Checksums"), this);
    createRows(checksumBox);

    rangeLabel_ = new QLabel(this);
    rangeLabel_->setObjectName(QStringLiteral("rangeLabel"));
    rangeLabel_->setAccessibleName(QStringLiteral("The range the results cover"));
    rangeLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("progressBar"));
    progressBar_->setRange(0, ProgressSteps);
    progressBar_->setTextVisible(false);
    stateLabel_ = new QLabel(this);
    stateLabel_->setObjectName(QStringLiteral("stateLabel"));
    stateLabel_->setAccessibleName(QStringLiteral("Checksums state"));
    stateLabel_->setWordWrap(true);
    stateLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    computeButton_ = new QPushButton(QStringLiteral("&Compute"), this);
    computeButton_->setObjectName(QStringLiteral("computeButton"));
    computeButton_->setDefault(true);
    closeButton_ = new QPushButton(QStringLiteral("Close"), this);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    closeButton_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(computeButton_);
    buttons->addWidget(closeButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rangeBox);
    layout->addWidget(checksumBox);
    layout->addWidget(rangeLabel_);
    layout->addWidget(progressBar_);
    layout->addWidget(stateLabel_);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(640, sizeHint().height());

    job_ = std::make_unique<ChecksumJob>(
        this, ChecksumJob::Callbacks{
                  [this](const std::vector<ChecksumResult>& results) {
                      // A write during the run does not stop the job; its results are dropped here
                      // instead, because they may mix old and new bytes.
                      if (changedDuringRun_) {
                          setState(State::ChangedDuringRun);
                          return;
                      }
                      showResults(results);
                      setState(State::Done);
                  },
                  [this](const QString& why) {
                      // Stored before setState, which builds the "Failed" text from it at once.
                      failure_ = why;
                      setState(State::Failed);
                  },
              });
    connect(pointerButton_, &QPushButton::clicked, this, &ChecksumDialog::putPointerInFrom);
    // A click runs no command of the main window: its exceptions are shown here.
    connect(computeButton_, &QPushButton::clicked, this, [this] { RunGuarded([this] { compute(); }); });
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::close);
    // Progress is polled: while a run lasts, showState asks the job for its byte count ten times a
    // second.
    progressTimer_.setInterval(100);
    connect(&progressTimer_, &QTimer::timeout, this, &ChecksumDialog::showState);

    choose(LoadChecksumChoice());
    if (file_.isOpen())
        fileOpened();
    else
        closeFile();
}

ChecksumDialog::~ChecksumDialog() = default;

// Makes one row per algorithm. The order of AllChecksumAlgorithms becomes the order of rows_, and
// so the order in which chosen lists the ticked ones for saving and computing.
void ChecksumDialog::createRows(QWidget* parent)
{
    auto* grid = new QGridLayout(parent);
    grid->setColumnStretch(1, 1);
    for (const ChecksumAlgorithm algorithm : AllChecksumAlgorithms) {
        const QString stem = QString::fromLatin1(objectStem(algorithm));
        const QString name = ChecksumDisplayName(algorithm);
        Row row{algorithm, new QCheckBox(name, parent), new QLineEdit(parent),
                new QPushButton(QStringLiteral("Copy"), parent)};
        row.box->setObjectName(stem + QStringLiteral("Box"));
        row.result->setObjectName(stem + QStringLiteral("Result"));
        row.result->setReadOnly(true);
        row.result->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        row.result->setAccessibleName(QStringLiteral("%1 checksum").arg(name));
        row.copy->setObjectName(stem + QStringLiteral("Copy"));
        row.copy->setAccessibleName(QStringLiteral("Copy the %1 checksum").arg(name));
        row.copy->setToolTip(row.copy->accessibleName());
        row.copy->setAutoDefault(false);
        row.copy->setEnabled(false);
        // Read once for all three widgets, since adding the first one makes the grid grow. An
        // empty QGridLayout already counts one row, so the first algorithm lands in row 1.
        const int at = grid->rowCount();
        grid->addWidget(row.box, at, 0);
        grid->addWidget(row.result, at, 1);
        grid->addWidget(row.copy, at, 2);
        // Captures the field's pointer by value, because `row` is a local that ends with this pass
        // of the loop; the text is read at the click.
        connect(row.copy, &QPushButton::clicked, this,
                [result = row.result] { QApplication::clipboard()->setText(result->text()); });
        rows_.push_back(row);
    }
}

std::vector<ChecksumAlgorithm> ChecksumDialog::chosen() const
{
    std::vector<ChecksumAlgorithm> algorithms;
    for (const Row& row : rows_)
        if (row.box->isChecked()) algorithms.push_back(row.algorithm);
    return algorithms;
}

// Sets every box, so an algorithm missing from the list is unticked, not left as it was.
void ChecksumDialog::choose(const std::vector<ChecksumAlgorithm>& algorithms)
{
    for (const Row& row : rows_)
        row.box->setChecked(std::find(algorithms.begin(), algorithms.end(), row.algorithm) != algorithms.end());
}

// Resets the dialog for the file now open, dropping any run and results of the one before. It
// calls the job's stop directly, also from the constructor when nothing has run yet, so that call
// must be allowed without a run.
void ChecksumDialog::fileOpened()
{
    job_->stop();
    size_ = file_.size();
    const bool empty = size_ == 0;
    fromField_->setText(empty ? QString() : AddressText(0, size_));
    // To names the last byte itself, not the one after it: a file of 256 bytes gives FF. An empty
    // file has no last byte, and size_ - 1 would be -1, hence the blank fields.
    toField_->setText(empty ? QString() : AddressText(size_ - 1, size_));
    // An empty file has one range, of no bytes.
    fromField_->setEnabled(!empty);
    toField_->setEnabled(!empty);
    pointerButton_->setEnabled(!empty);
    computeButton_->setEnabled(true);
    clearResults();
    rangeLabel_->setText(empty ? ChecksumRangeText(WholeFile(0), 0) : QString());
    setState(State::Ready);
}

void ChecksumDialog::closeFile()
{
    job_->stop();
    size_ = 0;
    fromField_->clear();
    toField_->clear();
    fromField_->setEnabled(false);
    toField_->setEnabled(false);
    pointerButton_->setEnabled(false);
    computeButton_->setEnabled(false);
    clearResults();
    rangeLabel_->clear();
    setState(State::NoFile);
}

// Takes note of a write of `count` bytes at `address`. Only a running or finished run is affected;
// in the other states there is no fresh result to spoil.
void ChecksumDialog::written(std::int64_t address, std::int64_t count)
{
    // Both spans exclude their end. With a range of 16 bytes from 16, a write of 4 bytes at 12
    // ends at 16 and does not touch it, one of 5 bytes does, and one at 32 lies just behind it.
    const bool touches = count > 0 && address < range_.from + range_.count && address + count > range_.from;
    if (!touches) return;
    if (state_ == State::Running) changedDuringRun_ = true;
    // The old results stay on show and can still be copied; only the state text says that they are
    // out of date.
    if (state_ == State::Done) setState(State::Stale);
}

// Checks the choice and the range before changing anything, so a refused entry leaves the earlier
// results and state as they were. Only then is the choice saved, the display cleared and the job
// started.
void ChecksumDialog::compute()
{
    if (!file_.isOpen()) {
        closeFile();
        return;
    }
    const std::vector<ChecksumAlgorithm> algorithms = chosen();
    if (algorithms.empty()) {
        Alert(QStringLiteral("Choose at least one checksum."), AlertKind::Warning);
        rows_.front().box->setFocus();
        return;
    }
    // Uses the file's present size, not size_, which dates from the opening or the last run.
    const auto read = ReadChecksumRange(fromField_->text(), toField_->text(), file_.size());
    if (const auto* refused = std::get_if<RangeRefused>(&read)) {
        Alert(refused->text, AlertKind::Warning);
        QLineEdit* field = refused->field == RangeRefused::Field::From ? fromField_ : toField_;
        field->setFocus();
        field->selectAll();
        return;
    }
    try {
        SaveChecksumChoice(algorithms);
    } catch (const rtl::Exception& error) {
        // The checksums matter more than remembering which: they go on.
        Alert(error.message(), AlertKind::Error);
    }
    size_ = file_.size();
    range_ = std::get<ChecksumRange>(read);
    // stop leaves this flag as it is, so a write during an earlier, stopped run would otherwise
    // discard this run's results.
    changedDuringRun_ = false;
    failure_.clear();
    clearResults();
    rangeLabel_->setText(ChecksumRangeText(range_, size_));
    // Started before setState, whose showState asks the job for its byte count straight away.
    job_->start(file_.name(), file_.bytes().identity(), range_, algorithms);
    setState(State::Running);
}

// Does nothing unless a run is going, so closing the dialog after a finished one keeps its Done
// state and results.
void ChecksumDialog::stop()
{
    if (state_ != State::Running) return;
    job_->stop();
    setState(State::Stopped);
}

void ChecksumDialog::putPointerInFrom()
{
    if (!file_.isOpen()) return;
    fromField_->setText(file_.addressText(file_.pointer()));
}

// Matches by algorithm, not by position or tick: the boxes stay usable during a run, and a result
// still reaches its own row when its box has been unticked meanwhile.
void ChecksumDialog::showResults(const std::vector<ChecksumResult>& results)
{
    for (const ChecksumResult& result : results)
        for (Row& row : rows_)
            if (row.algorithm == result.algorithm) {
                row.result->setText(result.hex);
                // setText leaves the cursor at the end, which would scroll a long value, such as
                // the 128 digits of SHA-512, to its tail.
                row.result->setCursorPosition(0);
                row.copy->setEnabled(true);
            }
}

void ChecksumDialog::clearResults()
{
    for (Row& row : rows_) {
        row.result->clear();
        row.copy->setEnabled(false);
    }
    progressBar_->setValue(0);
}

// Every change of state goes through here, which keeps the Compute button, the timer and the text
// in step. Compute is off during a run, so a click cannot start a second one over it.
void ChecksumDialog::setState(State state)
{
    state_ = state;
    computeButton_->setEnabled(state != State::NoFile && state != State::Running);
    if (state == State::Running)
        progressTimer_.start();
    else
        progressTimer_.stop();
    // The last poll may have come before the final bytes, and an empty range never moves the bar
    // in showState, so it is filled here.
    if (state == State::Done) progressBar_->setValue(ProgressSteps);
    showState();
}

void ChecksumDialog::showState()
{
    // For 3 of 4 MiB read the bar stands at 750 of 1000. The count is tested because an empty
    // range would divide by zero.
    if (state_ == State::Running && range_.count > 0)
        progressBar_->setValue(int(double(ProgressSteps) * double(job_->bytesDone()) / double(range_.count)));
    stateLabel_->setText(stateText());
}

QString ChecksumDialog::stateText() const
{
    switch (state_) {
    case State::NoFile: return QStringLiteral("No file is open.");
    case State::Ready: return QStringLiteral("Choose the range and the checksums, then Compute.");
    case State::Running: {
        const std::int64_t done = job_->bytesDone();
        // Cut off, not rounded: 999 of 1000 bytes read shows 99%.
        const int percent = range_.count > 0 ? int(100.0 * double(done) / double(range_.count)) : 0;
        return QStringLiteral("Computing: %1% read.").arg(percent);
    }
    case State::Done: return QStringLiteral("Done.");
    case State::Stopped: return QStringLiteral("Stopped.");
    case State::Failed: return QStringLiteral("Failed: %1").arg(failure_);
    case State::ChangedDuringRun:
        return QStringLiteral("No result: the file changed during the read, so it would be the checksum of neither "
                              "the old nor the new bytes. Compute again.");
    case State::Stale: return QStringLiteral("The file changed since: compute again.");
    }
    return {};
}

// QDialog calls this for Escape: the first press only stops a run and leaves the dialog open, the
// next one closes it.
void ChecksumDialog::reject()
{
    if (state_ == State::Running) {
        stop();
        return;
    }
    QDialog::reject();
}

void ChecksumDialog::closeEvent(QCloseEvent* event)
{
    // Must come before QDialog::closeEvent, which calls reject: with the run still going, reject
    // would merely stop it and the dialog would stay open.
    stop();
    QDialog::closeEvent(event);
}

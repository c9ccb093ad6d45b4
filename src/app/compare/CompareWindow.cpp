// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/compare/CompareWindow.h"

#include "app/compare/DifferenceModel.h"
#include "app/compare/DifferenceStripView.h"
#include "app/ui/Alert.h"
#include "app/ui/WindowLook.h"
#include "core/Texts.h"
#include "core/file/Address.h"
#include "core/file/OpenFile.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The progress bar's steps: fine enough for a disk of terabytes.
constexpr int ProgressSteps = 1000;

// The size shows twice: counted in bytes, then in parentheses in the form of an address.
QString fileText(const QString& which, const QString& name, std::int64_t size)
{
    return QStringLiteral("%1: %2, %3 (%4)")
        .arg(which, name, CountText(size, QStringLiteral("byte"), QStringLiteral("bytes")), AddressText(size, size));
}

QString sizesText(std::int64_t mine, std::int64_t theirs)
{
    if (mine == theirs) return QStringLiteral("The sizes are equal.");
    // The smaller is taken from the larger, so the count is never negative: 100 bytes here and 164
    // there read as 64 bytes longer.
    const std::int64_t by = theirs > mine ? theirs - mine : mine - theirs;
    return QStringLiteral("The sizes differ: the other file is %1 %2.")
        .arg(CountText(by, QStringLiteral("byte"), QStringLiteral("bytes")),
             theirs > mine ? QStringLiteral("longer") : QStringLiteral("shorter"));
}

// "■ differ", the picture's legend in its colours.
QString legendText()
{
    QStringList entries;
    for (StripState state : {StripState::Differs, StripState::Equal, StripState::Past, StripState::NotCompared})
        entries << QStringLiteral("<span style=\"color:%1\">&#9632;</span>&nbsp;%2")
                       .arg(StripColour(state).name(), StripStateName(state));
    return entries.join(QStringLiteral("&nbsp;&nbsp; "));
}

} // namespace

// Builds the widgets, then the job, then the connections, and finishes through end(). That order
// matters: end() calls the job and fills the labels, the list and the buttons, so all of them must
// exist by then.
CompareWindow::CompareWindow(const OpenFile& file, QWidget* parent, std::size_t listCap)
    : QWidget(parent, Qt::Window), file_(file)
{
    setObjectName(QStringLiteral("compareWindow"));
    setWindowTitle(QStringLiteral("Compare"));
    setAccessibleName(QStringLiteral("Compare"));
    resize(640, 520);

    fileLabel_ = new QLabel(this);
    fileLabel_->setObjectName(QStringLiteral("fileLabel"));
    fileLabel_->setAccessibleName(QStringLiteral("This file"));
    otherLabel_ = new QLabel(this);
    otherLabel_->setObjectName(QStringLiteral("otherLabel"));
    otherLabel_->setAccessibleName(QStringLiteral("Other file"));
    sizesLabel_ = new QLabel(this);
    sizesLabel_->setObjectName(QStringLiteral("sizesLabel"));
    sizesLabel_->setAccessibleName(QStringLiteral("Sizes"));
    for (QLabel* label : {fileLabel_, otherLabel_, sizesLabel_}) {
        // File names go into these labels, and plain text keeps one that looks like markup from
        // being rendered as such.
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

    startField_ = new QLineEdit(this);
    startField_->setObjectName(QStringLiteral("startField"));
    NameControl(startField_, QStringLiteral("Where the other file's comparison starts, hexadecimal; Enter compares again"));
    startField_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* startLabel = new QLabel(QStringLiteral("Other file &from:"), this);
    startLabel->setBuddy(startField_);
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(startLabel);
    startRow->addWidget(startField_, 1);
    startRow->addWidget(new QLabel(QStringLiteral("(hexadecimal; Enter compares again)"), this));

    stripView_ = new DifferenceStripView(this);
    // The view is given the address of the member, so start() and end() assign a new strip into
    // that same object and then only ask for a repaint.
    stripView_->setStrip(&strip_);
    auto* legend = new QLabel(legendText(), this);
    legend->setObjectName(QStringLiteral("legendLabel"));
    legend->setTextFormat(Qt::RichText);

    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("progressBar"));
    // A fixed number of steps, since the bar counts in int and a byte count of a large file would
    // not fit.
    progressBar_->setRange(0, ProgressSteps);
    progressBar_->setTextVisible(false);
    progressBar_->setFixedWidth(160);
    stateLabel_ = new QLabel(this);
    stateLabel_->setObjectName(QStringLiteral("stateLabel"));
    stateLabel_->setAccessibleName(QStringLiteral("Compare state"));
    stateLabel_->setWordWrap(true);
    auto* stateRow = new QHBoxLayout;
    stateRow->addWidget(progressBar_);
    stateRow->addWidget(stateLabel_, 1);

    model_ = new DifferenceModel(listCap, this);
    listView_ = new QTreeView(this);
    listView_->setObjectName(QStringLiteral("differenceList"));
    listView_->setAccessibleName(QStringLiteral("Ranges that differ"));
    listView_->setModel(model_);
    listView_->setRootIsDecorated(false);
    listView_->setUniformRowHeights(true); // 100,000 rows cost no more than a screenful
    listView_->setAllColumnsShowFocus(true);
    listView_->setSelectionMode(QAbstractItemView::SingleSelection);
    listView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The two sides share what the address and the length leave; no column
    // is sized to its contents, which would read every row.
    QHeaderView* header = listView_->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(DifferenceModel::MineColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(DifferenceModel::TheirsColumn, QHeaderView::Stretch);
    const int digitWidth = QFontMetrics(QFontDatabase::systemFont(QFontDatabase::FixedFont)).horizontalAdvance(u'0');
    listView_->setColumnWidth(DifferenceModel::AddressColumn, digitWidth * 12);
    listView_->setColumnWidth(DifferenceModel::LengthColumn, digitWidth * 14);
    // Lets eventFilter() see the list's Enter key before the list does.
    listView_->installEventFilter(this);

    summaryLabel_ = new QLabel(this);
    summaryLabel_->setObjectName(QStringLiteral("summaryLabel"));
    summaryLabel_->setAccessibleName(QStringLiteral("Summary"));
    summaryLabel_->setWordWrap(true);
    summaryLabel_->setTextFormat(Qt::PlainText);
    summaryLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    takeTheirsButton_ = new QPushButton(QStringLiteral("&Take theirs"), this);
    takeTheirsButton_->setObjectName(QStringLiteral("takeTheirsButton"));
    takeTheirsButton_->setToolTip(QStringLiteral("Write the other file's bytes of the selected range over this file's"));
    takeTheirsButton_->setAutoDefault(false);
    savePatchButton_ = new QPushButton(QStringLiteral("Save as &patch..."), this);
    savePatchButton_->setObjectName(QStringLiteral("savePatchButton"));
    savePatchButton_->setToolTip(QStringLiteral("Every range that differs, in the format of tolvex --compare"));
    savePatchButton_->setAutoDefault(false);
    closeButton_ = new QPushButton(QStringLiteral("Close"), this);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    closeButton_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(takeTheirsButton_);
    buttons->addWidget(savePatchButton_);
    buttons->addStretch();
    buttons->addWidget(closeButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileLabel_);
    layout->addWidget(otherLabel_);
    layout->addWidget(sizesLabel_);
    layout->addLayout(startRow);
    layout->addWidget(stripView_);
    layout->addWidget(legend);
    layout->addLayout(stateRow);
    layout->addWidget(listView_, 1);
    layout->addWidget(summaryLabel_);
    layout->addLayout(buttons);

    job_ = std::make_unique<CompareJob>(
        this, CompareJob::Callbacks{
                  [this](const CompareBatch& batch) { received(batch); },
                  [this](const CompareTotals& totals) {
                      // The finished run's totals replace the counts of the last batch before
                      // setState() writes the summary from them.
                      model_->setCounted(totals.ranges, totals.bytes);
                      strip_.setCompared(span_.end());
                      setState(State::Done);
                  },
                  [this](const QString& why) {
                      // Kept before the state changes, because setState() shows stateText(), which
                      // quotes it.
                      failure_ = why;
                      setState(State::Failed);
                  },
              });
    connect(startField_, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { restart(); }); });
    connect(listView_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
    // Must follow setModel(), which gives the list a new selection model. Whether Take theirs is
    // possible depends on the current row, so each move checks it again.
    connect(listView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &CompareWindow::showButtons);
    connect(stripView_, &DifferenceStripView::addressChosen, this, &CompareWindow::addressChosen);
    connect(takeTheirsButton_, &QPushButton::clicked, this, &CompareWindow::takeTheirsRequested);
    connect(savePatchButton_, &QPushButton::clicked, this, &CompareWindow::savePatchRequested);
    connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
    // The progress is polled ten times a second while a run goes on, through showState(), which
    // asks the job for its byte count.
    progressTimer_.setInterval(100);
    connect(&progressTimer_, &QTimer::timeout, this, &CompareWindow::showState);
    // Puts the new window in the same empty state as a closed comparison. files_ is still null
    // here, so comparisonChanged is not emitted.
    end();
}

CompareWindow::~CompareWindow() = default;

// Replaces the comparison by one with `otherName`, from the other file's first byte. Nothing of
// the present comparison is touched until the new pair has been built and found to be two
// different files, so a refusal leaves it as it was.
bool CompareWindow::compareWith(const QString& otherName)
{
    file_.requireOpen();
    auto files = std::make_shared<ComparedFiles>(file_.name(), file_.bytes().identity(), otherName);
    if (files->same()) {
        Alert(QStringLiteral("\"%1\" is the open file itself: there is nothing to compare.").arg(otherName));
        return false;
    }
    // The old run stops before its files are replaced, so that it does not go on against a pair
    // the window no longer shows.
    job_->stop();
    files_ = std::move(files);
    startField_->setText(AddressText(0, files_->theirSize()));
    startField_->setEnabled(true);
    showFiles();
    // Started before the signal, so that whoever answers comparisonChanged by calling comparison()
    // gets the new span with the new files.
    start(0);
    emit comparisonChanged();
    return true;
}

void CompareWindow::restart()
{
    if (!files_) return;
    // Unlike a checksum's addresses, the end itself is allowed: in another file of 16 bytes a
    // start of 10 is accepted and leaves none of its bytes to compare, while 11 is refused.
    const CheckedAddress typed = CheckAddress(startField_->text(), files_->theirSize(), EndIncluded::Yes);
    if (typed.verdict != CheckedAddress::Verdict::Inside) {
        Alert(typed.verdict == CheckedAddress::Verdict::NotAnAddress
                  ? InvalidAddressText
                  : QStringLiteral("The other file holds %1: it cannot start past its end.")
                        .arg(CountText(files_->theirSize(), QStringLiteral("byte"), QStringLiteral("bytes"))));
        // The wrong text stays, selected, so that typing replaces it; the running or finished
        // comparison is not disturbed.
        startField_->setFocus();
        startField_->selectAll();
        return;
    }
    // Writes the address back in its standard form, whatever way it was typed.
    startField_->setText(AddressText(typed.address, files_->theirSize()));
    start(typed.address);
}

// Compares the files already open again, with the other file read from `otherFrom`. Everything
// shown about the previous run is cleared before the job starts, because the task is made from the
// fresh span, strip and list.
void CompareWindow::start(std::int64_t otherFrom)
{
    job_->stop();
    // Makes any TakeRequest handed out earlier out of date: its row index belongs to the list
    // about to be emptied, and madeEqual() compares the run numbers.
    ++run_;
    span_ = CommonSpan(files_->mineSize(), files_->theirSize(), otherFrom);
    // The strip reaches to the end of whichever file goes further, in the open file's addresses.
    // With 100 bytes here, 300 there, a span from 0 and otherFrom 50, the other file ends at 0 +
    // 300 - 50 = 250, so the strip ends at 250 and not at 100.
    strip_ = DifferenceStrip(span_, std::max(files_->mineSize(), span_.from + files_->theirSize() - otherFrom));
    model_->reset(files_->mineSize());
    shown_.forget();
    failure_.clear();
    changed_ = false;
    progressBar_->setValue(0);
    stripView_->update();
    // The task names the files and gives their identities; it does not carry files_ itself.
    job_->start(CompareTask{file_.name(), files_->mine().identity(), files_->theirs().name(),
                               files_->theirs().identity(), span_, strip_, model_->list().cap()});
    // Comes after the job's start, so that the progress first shown is asked of the new run.
    setState(State::Running);
}

void CompareWindow::stop()
{
    // Esc after the end must not turn Done or Failed into Stopped. A stopped comparison keeps its
    // files, span and list, so its differences can still be chosen and saved as a patch.
    if (state_ != State::Running) return;
    job_->stop();
    setState(State::Stopped);
}

// Gives up the comparison and its files and returns to the empty window. It serves the
// constructor, the closing of the open file and the closing of the window, so it must work with no
// comparison open as well.
void CompareWindow::end()
{
    job_->stop();
    ++run_;
    // Remembered before the files go, so that the signal is sent only when there was a comparison
    // to lose.
    const bool wasOpen = files_ != nullptr;
    files_.reset();
    span_ = {};
    strip_ = {};
    model_->reset(0);
    shown_.forget();
    changed_ = false;
    startField_->clear();
    startField_->setEnabled(false);
    progressBar_->setValue(0);
    stripView_->update();
    // Must follow the reset of files_, since a null files_ is what makes it show that there is no
    // other file.
    showFiles();
    setState(State::NoComparison);
    if (wasOpen) emit comparisonChanged();
}

void CompareWindow::closeFile()
{
    end();
}

void CompareWindow::written(std::int64_t address, std::int64_t count)
{
    if (!files_ || count <= 0) return;
    // Take theirs writes through the open file too, and madeEqual() accounts for those bytes. Only
    // a write wholly inside the range set by setTaking() is passed over; one that sticks out by a
    // single byte counts as a change.
    if (taking_ && address >= taking_->address && address + count <= taking_->end()) return;
    // Both ends are exclusive: with a strip from 0 to 100, a write at 100 is ignored and one of 4
    // bytes at 98 counts. The strip is used and not the span, so bytes past the compared part
    // count as well.
    if (address >= strip_.end() || address + count <= strip_.start()) return;
    // Stays set until start() or end(), even if a later write puts the old bytes back.
    changed_ = true;
    showState();
}

std::optional<OpenComparison> CompareWindow::comparison() const
{
    if (!files_) return std::nullopt;
    return OpenComparison{files_, span_};
}

// The current row as something Take theirs can work on, or nothing when there is no comparison, no
// current row, or a row already made equal. showButtons() asks it too, so the button is enabled by
// the same conditions.
std::optional<CompareWindow::TakeRequest> CompareWindow::takeRequest() const
{
    const QModelIndex current = listView_->currentIndex();
    if (!files_ || !current.isValid()) return std::nullopt;
    const auto index = std::size_t(current.row());
    const ListedDifference& entry = model_->list().at(index);
    if (entry.equalNow) return std::nullopt;
    // The run number and the index go along so that madeEqual() can find the row again once the
    // writing is over, or see that the list is no longer the same.
    return TakeRequest{run_, index, entry.range, OpenComparison{files_, span_}};
}

// Brings the picture, the list and the summary up to date after `written` bytes of the request
// were taken, counted from the start of its range.
void CompareWindow::madeEqual(const TakeRequest& request, std::int64_t written)
{
    // A comparison started or closed since then has its own list and counts, which the old index
    // and bytes must not touch.
    if (request.run != run_ || written <= 0) return;
    // Undoes what received() added: each part of the picture loses the bytes it shares with the
    // written piece. If 30 bytes fall 10 in one part and 20 in the next, those are the amounts
    // taken off.
    strip_.spread(request.range.address, written, [this](int part, std::int64_t n) { strip_.add(part, -n); });
    // Left as it is when the whole range was written, since nothing of the row still differs.
    ListedDifference rest;
    if (written < request.range.length) {
        // Cut short: the list shows the first bytes of what is left.
        rest.held = int(std::min<std::int64_t>(ListedBytes, request.range.length - written));
        // Where the remainder begins: 32 of 40 bytes written at 1000 leave 8, from 1032, so at
        // most 8 are held for the list.
        const std::int64_t at = request.range.address + written;
        files_->mine().readAt(at, rest.mine.data(), rest.held);
        // The same place in the other file has another address when its comparison did not start
        // at 0, so the span translates it.
        files_->theirs().readAt(span_.theirs(at), rest.theirs.data(), rest.held);
    }
    model_->madeEqual(request.index, written, rest);
    stripView_->update();
    showSummary();
    showButtons();
}

void CompareWindow::received(const CompareBatch& batch)
{
    model_->add(batch.listed);
    // These counts run from the start of the comparison and are set, while the bytes of each part
    // below are only this batch's and are added.
    model_->setCounted(batch.ranges, batch.bytes);
    for (const auto& [part, bytes] : batch.partBytes) strip_.add(part, bytes);
    // `compared` counts bytes from the start of the span; the strip wants the address they reach.
    strip_.setCompared(span_.from + batch.compared);
    stripView_->update();
    showSummary();
}

void CompareWindow::choose(int row)
{
    // Enter in a list with no current row arrives here as -1.
    if (row < 0 || std::size_t(row) >= model_->list().size()) return;
    const ListedDifference& entry = model_->list().at(std::size_t(row));
    // A row made equal has no difference left to select, so only its address is sent.
    if (entry.equalNow)
        emit addressChosen(entry.range.address);
    else
        emit rangeChosen(entry.range);
}

// The one place where state_ changes. The timer runs in Running alone, and the labels and buttons
// are refreshed after the change because their texts depend on it.
void CompareWindow::setState(State state)
{
    state_ = state;
    if (state == State::Running)
        progressTimer_.start();
    else
        progressTimer_.stop();
    // The last tick may have come before the last block, and showState() moves the bar only while
    // running, so a finished run fills it here.
    if (state == State::Done) progressBar_->setValue(ProgressSteps);
    showState();
    showSummary();
    showButtons();
}

void CompareWindow::showFiles()
{
    if (!files_) {
        fileLabel_->setText(file_.isOpen() ? fileText(QStringLiteral("This file"), file_.name(), file_.size())
                                           : QStringLiteral("No file is open."));
        otherLabel_->setText(QStringLiteral("Other file: none (Dump > Compare with...)"));
        sizesLabel_->clear();
        return;
    }
    // With a comparison open the sizes come from files_, the pair being compared, and not from the
    // open file as in the branch above.
    fileLabel_->setText(fileText(QStringLiteral("This file"), file_.name(), files_->mineSize()));
    otherLabel_->setText(fileText(QStringLiteral("Other file"), files_->theirs().name(), files_->theirSize()));
    sizesLabel_->setText(sizesText(files_->mineSize(), files_->theirSize()));
}

QString CompareWindow::stateText() const
{
    // Cut down and not rounded: 999 of 1000 bytes show as 99. An empty span counts as 100, which
    // also avoids dividing by zero.
    const auto percent = [this] {
        const std::int64_t done = job_->bytesDone();
        return QString::number(span_.count > 0 ? int(100.0 * double(done) / double(span_.count)) : 100);
    };
    QString text;
    switch (state_) {
    case State::NoComparison: return QStringLiteral("No comparison.");
    case State::Running: text = QStringLiteral("Comparing: %1% compared.").arg(percent()); break;
    case State::Done: text = QStringLiteral("Done: every byte compared."); break;
    case State::Stopped: text = QStringLiteral("Stopped: %1% compared.").arg(percent()); break;
    case State::Failed: text = QStringLiteral("Failed: %1").arg(failure_); break;
    }
    // Added to every state that has a comparison, since even a finished result may no longer match
    // the file; NoComparison has returned already.
    if (changed_) text += QStringLiteral(" The open file changed since: Enter in the start field compares again.");
    return text;
}

QString CompareWindow::summaryText() const
{
    if (!files_) return {};
    const DifferenceList& list = model_->list();
    SummaryFacts facts;
    facts.ranges = list.ranges();
    facts.bytes = list.bytes();
    facts.done = state_ == State::Done;
    // The open file's bytes after the compared span: 100 bytes with a span ending at 80 leave 20.
    facts.minePast = files_->mineSize() - span_.end();
    // The other file's bytes after its compared part: 300 bytes, a start of 50 and 100 compared
    // leave 150. Those skipped before the start are not counted.
    facts.theirsPast = std::max<std::int64_t>(0, files_->theirSize() - span_.otherFrom - span_.count);
    facts.listFull = list.cut();
    facts.cap = list.cap();
    return SummaryText(facts);
}

void CompareWindow::showState()
{
    // Any other state leaves the bar where it stands, so a stopped run keeps showing how far it
    // got. 500 of 2000 bytes put it at step 250.
    if (state_ == State::Running && span_.count > 0)
        progressBar_->setValue(int(double(ProgressSteps) * double(job_->bytesDone()) / double(span_.count)));
    stateLabel_->setText(stateText());
}

void CompareWindow::showSummary()
{
    summaryLabel_->setText(summaryText());
}

void CompareWindow::showButtons()
{
    takeTheirsButton_->setEnabled(takeRequest().has_value());
    savePatchButton_->setEnabled(files_ != nullptr);
}

void CompareWindow::closeEvent(QCloseEvent* event)
{
    // Closing the window stops the work and lets the files go, and does not leave them held by a
    // hidden window.
    end();
    QWidget::closeEvent(event);
}

void CompareWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Does nothing unless the comparison is running, but the signal below goes out in any
        // case, so that other work can be stopped by the same key.
        stop();
        emit stopRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool CompareWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == listView_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt has one code for the main Enter key and another for the keypad's, and both choose the
        // row as a click does.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose(listView_->currentIndex().row());
            // The key is used up here, so the list does not act on it a second time.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

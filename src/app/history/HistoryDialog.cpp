// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/history/HistoryDialog.h"

#include "core/file/OpenFile.h"
#include "core/history/HistoryFile.h"
#include "core/history/PutBack.h"
#include "rtl/Errors.h"
#include "app/ui/Alert.h"
#include "app/ui/WindowLook.h"
#include "core/Texts.h"
#include "app/work/LogAndStatus.h"
#include "platform/Platform.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

namespace {

// The first 16 bytes, in hexadecimal pairs; "..." when there are more.
QString shownBytes(const QByteArray& bytes)
{
    // 16 bytes are shown whole; of 20, the first 16 are shown, followed by the dots.
    QString text = BytesText(bytes.left(16));
    if (bytes.size() > 16) text += QStringLiteral(" ...");
    return text;
}

// Before writes the user may not expect: the newer ones that go with the
// chosen one, counted.
QString newerWritesQuestion(const QString& chosen, std::size_t newer, std::size_t all, bool chosenInIt)
{
    const QString newerText = CountText(qint64(newer), QStringLiteral("newer write"), QStringLiteral("newer writes"));
    const QString what = chosenInIt
                             ? QStringLiteral("Putting back the write of %1 puts back %2 with it, newest first.")
                             : QStringLiteral("Going back to before the write of %1 puts back %2, newest first.");
    // Both texts go in with one arg() call, so a percent sign inside the chosen entry's name is
    // not taken for a placeholder. With a plan of three writes that includes the chosen one, the
    // first sentence counts 2 newer writes and the last line asks about 3.
    return what.arg(chosen, newerText) + QStringLiteral("\nPut back %1?").arg(CountText(qint64(all), QStringLiteral("write"), QStringLiteral("writes")));
}

} // namespace

HistoryDialog::HistoryDialog(OpenFile& file, LogAndStatus& screen, QWidget* parent)
    : ModalDialog(parent), file_(file), screen_(screen)
{
    setWindowTitle(QStringLiteral("History"));
    resize(720, 360);
    SetWindowFont(this);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("list"));
    list_->setGeometry(8, 8, 704, 306);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Address"), QStringLiteral("Before"),
                            QStringLiteral("After"), QStringLiteral("Command"), QStringLiteral("State"),
                            QStringLiteral("Written as")});
    NameControl(list_, QStringLiteral("The writes to the open file, newest first"));

    putBackButton_ = new QPushButton(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Put back"), this);
    putBackButton_->setObjectName(QStringLiteral("putBackButton"));
    putBackButton_->setGeometry(544, 324, 81, 25);
    putBackButton_->setToolTip(QStringLiteral("Take the file back to how it was before the selected write"));
    // A plain click handler, not a modal button: the dialog stays open after a put-back and shows
    // the new states.
    connectClick(putBackButton_, [this] { putBackClicked(); });
    closeButton_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Close"), this);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    closeButton_->setGeometry(632, 324, 81, 25);
    connectModalButton(closeButton_, ModalResult::Cancel);
    // Enter closes: a put-back is a write, made only by choosing it.
    putBackButton_->setAutoDefault(false);
    closeButton_->setDefault(true);

    CentreOnScreen(this);
}

void HistoryDialog::onShow()
{
    load();
}

// Rebuilds entries_, states_ and the rows together, since a row refers to its entry by index and
// states_ is worked out from the same entries. Runs at each showing and after each put-back,
// failed ones included.
void HistoryDialog::load()
{
    list_->clear();
    // Emptied before reading, so when the history cannot be read the list stays empty instead of
    // keeping the entries of an earlier load.
    entries_.clear();
    try {
        if (file_.isOpen()) entries_ = HistoryFile::Of(file_.name(), file_.bytes()).entries();
    } catch (const rtl::IoError& error) {
        Alert(error.message(), AlertKind::Warning); // a store that cannot be trusted is never read
    }
    states_ = EntryStates(file_, entries_);
    // Counts down so that the last entry gets the top row. The test comes before the decrement
    // takes effect, so three entries give 2, 1, 0 and an empty history gives no pass, without the
    // unsigned index wrapping.
    for (std::size_t i = entries_.size(); i-- > 0;) {
        const HistoryEntry& entry = entries_[i];
        // Constructing the item with the list as parent appends it and hands it over;
        // list_->clear() deletes it at the next load.
        auto* row = new QTreeWidgetItem(list_);
        row->setText(TimeColumn, EntryTimeText(entry));
        row->setText(AddressColumn, file_.addressText(entry.address));
        row->setText(BeforeColumn, shownBytes(entry.before));
        row->setText(AfterColumn, shownBytes(entry.after));
        row->setText(CommandColumn, entry.command);
        row->setText(StateColumn, StateText(entries_, states_, i));
        // The name the file had, where it was written under another one.
        if (entry.fileName != file_.name()) row->setText(NameColumn, entry.fileName);
        // Row and entry numbers run in opposite directions: with three entries the top row holds
        // index 2. putBackClicked reads the index from here.
        row->setData(TimeColumn, Qt::UserRole, qulonglong(i));
    }
    for (int c = 0; c < ColumnCount; ++c) list_->resizeColumnToContents(c);
    // Selects the newest write, so the button enabled below has a row to act on.
    if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
    putBackButton_->setEnabled(list_->topLevelItemCount() > 0);
}

// Works out which writes have to be undone to get back to before the selected one, asks when that
// takes in others, then puts them back and reloads the list.
void HistoryDialog::putBackClicked()
{
    const QTreeWidgetItem* selected = list_->currentItem();
    if (!selected) return;
    // Checked before the question, so the user is not asked to confirm something the file would
    // refuse.
    if (const auto refused = file_.refusesWrites()) {
        Alert(*refused);
        return;
    }
    const auto from = std::size_t(selected->data(TimeColumn, Qt::UserRole).toULongLong());
    const std::vector<std::size_t> plan = BackToBeforePlan(entries_, states_, from);
    // The plan can leave the chosen write out and still hold newer ones; the question is then
    // worded differently.
    const bool chosenInIt = std::find(plan.begin(), plan.end(), from) != plan.end();
    // Counts the writes in the plan other than the chosen one: a plan of 3 with it gives 2,
    // without it 3. A plan of the chosen write alone gives 0 and goes ahead without a question.
    if (const std::size_t newer = plan.size() - (chosenInIt ? 1 : 0); newer > 0) {
        const QString question = newerWritesQuestion(EntryName(entries_[from], file_), newer, plan.size(), chosenInIt);
        if (!CurrentPlatform().question(question, Platform::DefaultAnswer::No)) return;
    }
    PutBackResult result;
    try {
        result = PutBack(file_, entries_, plan);
    } catch (...) {
        // Some writes may already have been put back when the error came, so the list is read
        // again before the error goes on to the caller.
        load();
        throw;
    }
    screen_.addLine(result.putBack == 1 ? QStringLiteral("** Put back 1 write")
                                        : QStringLiteral("** Put back %1 writes").arg(result.putBack));
    screen_.addLine(QString());
    // A put-back can stop partway without throwing; the log has then already told how many writes
    // were done, and this gives the reason.
    if (result.stop) Alert(*result.stop, AlertKind::Warning);
    // The file's bytes may have changed, so the states shown and the indexes held by the rows are
    // renewed before the next click.
    load();
}

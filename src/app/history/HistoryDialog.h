// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/history/EntryStates.h"
#include "core/history/HistoryEntry.h"
#include "platform/ModalDialog.h"

#include <vector>

class LogAndStatus;
class OpenFile;
class QPushButton;
class QTreeWidget;

// The "History" dialog: the open file's writes, newest first, with what
// became of each, and Put back, which takes the file back to how it was
// before the selected write.
class HistoryDialog : public ModalDialog {
    Q_OBJECT
public:
    HistoryDialog(OpenFile& file, LogAndStatus& screen, QWidget* parent = nullptr);

    // The columns of the list.
    enum Column { TimeColumn, AddressColumn, BeforeColumn, AfterColumn, CommandColumn, StateColumn, NameColumn, ColumnCount };

    void putBackClicked();

protected:
    void onShow() override;

private:
    void load();

    OpenFile& file_;
    LogAndStatus& screen_;
    std::vector<HistoryEntry> entries_; // oldest first; the list shows them newest first
    std::vector<EntryState> states_;    // one per entry
    QTreeWidget* list_ = nullptr;
    QPushButton* putBackButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

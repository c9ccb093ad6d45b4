// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/compare/DifferenceModel.h"

#include "core/file/Address.h"

#include <QColor>
#include <QFontDatabase>

// Puts a capped list of ranges behind Qt's table interface. reset empties the rows, add appends
// batches until the cap is reached, and madeEqual refreshes one row in place; each tells the views
// through the matching Qt notification. data builds its text from the list on each request and
// caches none, so a notification is enough for a view to show the new state.
DifferenceModel::DifferenceModel(std::size_t cap, QObject* parent)
    : QAbstractTableModel(parent), list_(cap), fixed_(QFontDatabase::systemFont(QFontDatabase::FixedFont))
{
}

void DifferenceModel::reset(std::int64_t mineSize)
{
    beginResetModel();
    list_.clear();
    // Set inside the reset because the text of the address column depends on it.
    mineSize_ = mineSize;
    endResetModel();
}

void DifferenceModel::add(const std::vector<ListedDifference>& found)
{
    // Rows must be announced before they exist, so their number is worked out first. With a cap of
    // 1000, 998 rows held and 5 found, room is 2 and rows 998 to 999 are announced.
    const std::size_t room = list_.cap() - std::min(list_.cap(), list_.size());
    const std::size_t n = std::min(room, found.size());
    if (n == 0) return;
    const int first = int(list_.size());
    beginInsertRows({}, first, first + int(n) - 1);
    // The whole batch is passed, so the list must itself stop at the cap and grow by exactly n
    // rows.
    list_.add(found);
    endInsertRows();
}

void DifferenceModel::madeEqual(std::size_t index, std::int64_t count, const ListedDifference& rest)
{
    list_.madeEqual(index, count, rest);
    // The parameter hides the index() method, hence this->. Only this row is announced, so the row
    // count must stay the same.
    emit dataChanged(this->index(int(index), 0), this->index(int(index), ColumnCount - 1));
}

int DifferenceModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children: a valid parent gets 0, as Qt expects of a table.
    return parent.isValid() ? 0 : int(list_.size());
}

int DifferenceModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DifferenceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || std::size_t(index.row()) >= list_.size()) return {};
    const ListedDifference& entry = list_.at(std::size_t(index.row()));
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case AddressColumn: return AddressText(entry.range.address, mineSize_);
        case LengthColumn:
            return entry.equalNow ? QStringLiteral("%1, equal now").arg(entry.range.length)
                                  : QString::number(entry.range.length);
        case MineColumn: return ListedBytesText(entry.mine, entry.held, entry.range.length);
        case TheirsColumn: return ListedBytesText(entry.theirs, entry.held, entry.range.length);
        }
        return {};
    case Qt::FontRole:
        if (index.column() == LengthColumn) return {};
        return fixed_;
    case Qt::ForegroundRole:
        if (entry.equalNow) return QColor(Qt::gray);
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == LengthColumn) return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default: return {};
    }
}

QVariant DifferenceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case AddressColumn: return QStringLiteral("Address");
    case LengthColumn: return QStringLiteral("Length");
    case MineColumn: return QStringLiteral("This file");
    case TheirsColumn: return QStringLiteral("Other file");
    }
    return {};
}

QString ListedBytesText(const std::array<std::uint8_t, ListedBytes>& bytes, int held, std::int64_t length)
{
    QString text;
    for (int i = 0; i < held; ++i) {
        if (i > 0) text += u' ';
        text += QStringLiteral("%1").arg(bytes[std::size_t(i)], 2, 16, QLatin1Char('0')).toUpper();
    }
    // Three bytes held of a range of 20 give "41 0A 42 ..."; with all bytes held nothing is
    // appended.
    if (length > held) text += QStringLiteral(" ...");
    return text;
}

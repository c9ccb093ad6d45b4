// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/compare/DifferenceList.h"

#include <QAbstractTableModel>
#include <QFont>

// The list of the ranges that differ, for its view: a row a range, its
// first address, its length and its first bytes on either side. It is the
// one that changes the list, so that the view always hears of it.
class DifferenceModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { AddressColumn, LengthColumn, MineColumn, TheirsColumn, ColumnCount };

    explicit DifferenceModel(std::size_t cap, QObject* parent = nullptr);

    // A new comparison of a file of `mineSize` bytes (its addresses' digits): the list empties.
    void reset(std::int64_t mineSize);
    void add(const std::vector<ListedDifference>& found);
    void setCounted(std::int64_t ranges, std::int64_t bytes) { list_.setCounted(ranges, bytes); }
    void madeEqual(std::size_t index, std::int64_t count, const ListedDifference& rest = {});
    const DifferenceList& list() const { return list_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    DifferenceList list_;
    std::int64_t mineSize_ = 0;
    QFont fixed_; // for the addresses and the bytes
};

// A range's first bytes as the list shows them: "41 42 43", then "..." when
// the range holds more.
QString ListedBytesText(const std::array<std::uint8_t, ListedBytes>& bytes, int held, std::int64_t length);

#pragma once

#include "features/core/ignorelist.h"

#include <QAbstractTableModel>
#include <QList>

namespace kivo {

// The "Ignored Users" table over the ignore rules: one row per rule in rule order, the
// columns "Nickname" and "Mask". Removing a row removes the rule, which writes ignores.dat.
//
// The table shows the rules as they were at construction or the last reload(); a rule removed
// through the table is found by its value, so a change made to the list past the model (a
// command while the window is open) never makes it remove another rule than the one shown.
//
// User-interface thread only. The list outlives the model.
class IgnoreListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { NickColumn, MaskColumn, ColumnCount };

    explicit IgnoreListModel(IgnoreList &list, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // "&Unignore": removes rule `row` and its row; false for a row outside the table.
    bool unignore(int row);
    void reload();

private:
    IgnoreList &m_list;
    QList<IgnoreRule> m_rows;
};

} // namespace kivo

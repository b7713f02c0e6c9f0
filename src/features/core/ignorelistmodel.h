#pragma once

#include <QAbstractTableModel>

namespace kivo {

class IgnoreList;

// The "Ignored Users" table over the ignore rules: one row per rule in rule order, the
// columns "Nickname" and "Mask". Removing a row removes the rule, which writes ignores.dat.
//
// User-interface thread only. The list outlives the model; changes made to the list past the
// model are shown after reload().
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
};

} // namespace kivo

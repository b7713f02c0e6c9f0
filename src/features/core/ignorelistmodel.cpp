/*
 * Presents a snapshot of the ignore rules as a two-column table. The views read m_rows, not the
 * list itself, so rows stay steady while the list changes elsewhere; reload() takes a new snapshot
 * inside a model reset. unignore() changes the list first and then reloads.
 */
#include "features/core/ignorelistmodel.h"

#include "features/core/ignorelist.h"

namespace kivo {

IgnoreListModel::IgnoreListModel(IgnoreList &list, QObject *parent)
    : QAbstractTableModel(parent), m_list(list), m_rows(list.rules())
{}

int IgnoreListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int IgnoreListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant IgnoreListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
        return {};
    const IgnoreRule &rule = m_rows[index.row()];
    return QString::fromUtf8(index.column() == NickColumn ? rule.nick : rule.mask);
}

QVariant IgnoreListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NickColumn:
        return QStringLiteral("Nickname");
    case MaskColumn:
        return QStringLiteral("Mask");
    default:
        return {};
    }
}

bool IgnoreListModel::unignore(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    // Of two equal rules the first is removed. If the rule has already gone from the list, nothing
    // is removed and the reload below just drops its row.
    if (const qsizetype index = m_list.rules().indexOf(m_rows[row]); index >= 0)
        m_list.remove(index);
    reload();
    return true;
}

void IgnoreListModel::reload()
{
    beginResetModel();
    m_rows = m_list.rules();
    endResetModel();
}

} // namespace kivo

#include "features/core/ignorelistmodel.h"

#include "features/core/ignorelist.h"

namespace kivo {

IgnoreListModel::IgnoreListModel(IgnoreList &list, QObject *parent)
    : QAbstractTableModel(parent), m_list(list)
{}

int IgnoreListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_list.rules().size());
}

int IgnoreListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant IgnoreListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
        return {};
    const IgnoreRule &rule = m_list.rules()[index.row()];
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
    beginRemoveRows({}, row, row);
    m_list.remove(row);
    endRemoveRows();
    return true;
}

void IgnoreListModel::reload()
{
    beginResetModel();
    endResetModel();
}

} // namespace kivo

/*
 * Shows a list of names copied from the store once, at construction, so that names added here can
 * stand in the list without an alias; changes made to the store elsewhere do not appear. Command
 * lines are not copied: they are read and written through the store by the row's name.
 */
#include "features/core/aliaslistmodel.h"

#include "features/core/aliasstore.h"

namespace kivo {

AliasListModel::AliasListModel(AliasStore &store, QObject *parent)
    : QAbstractListModel(parent), m_store(store), m_names(store.AliasNames())
{}

int AliasListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant AliasListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
        return {};
    return m_names[index.row()];
}

QString AliasListModel::name(int row) const
{
    return row >= 0 && row < m_names.size() ? m_names[row] : QString();
}

bool AliasListModel::isStored(int row) const
{
    // Only the return value matters; the call needs somewhere to put the lines.
    QStringList unused;
    return row >= 0 && row < m_names.size() && m_store.AliasLines(m_names[row], unused);
}

QStringList AliasListModel::lines(int row) const
{
    QStringList result;
    if (row >= 0 && row < m_names.size())
        m_store.AliasLines(m_names[row], result);
    return result;
}

bool AliasListModel::setLines(int row, const QStringList &lines)
{
    if (row < 0 || row >= m_names.size())
        return false;
    return m_store.setAlias(m_names[row], lines);
}

int AliasListModel::addName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return -1;
    if (const int existing = rowOf(trimmed); existing >= 0)
        return existing;
    const int row = int(m_names.size());
    beginInsertRows({}, row, row);
    m_names.append(trimmed);
    endInsertRows();
    return row;
}

int AliasListModel::removeName(int row)
{
    if (row < 0 || row >= m_names.size())
        return -1;
    // Kept because the store is told after the row is gone.
    const QString name = m_names[row];
    beginRemoveRows({}, row, row);
    m_names.removeAt(row);
    endRemoveRows();
    m_store.removeAlias(name);
    // With three rows, removing one leaves two and gives row 1; removing the last one left gives
    // -1.
    return int(m_names.size()) - 1;
}

int AliasListModel::rowOf(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace kivo

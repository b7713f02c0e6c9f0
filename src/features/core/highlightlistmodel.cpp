/*
 * Shows the stored highlight rules as a Qt list and edits them. The model works on its own copy of
 * the rule texts, taken from the store at construction and again by reload(). An edit changes that
 * copy, tells the views, then hands the whole list to the store through save(), whose result it
 * returns.
 */
#include "features/core/highlightlistmodel.h"

#include "app/settings/settingsstore.h"

namespace kivo {

HighlightListModel::HighlightListModel(SettingsStore &store, QObject *parent)
    : QAbstractListModel(parent), m_store(store), m_texts(store.kept().highlights)
{}

int HighlightListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_texts.size());
}

QVariant HighlightListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
        return {};
    return rule(index.row()).word;
}

HighlightRule HighlightListModel::rule(int row) const
{
    // The stored text is parsed on each call; a row outside the list gives a default rule with an
    // empty word.
    return row >= 0 && row < m_texts.size() ? HighlightRule::fromText(m_texts[row]) : HighlightRule{};
}

bool HighlightListModel::addRule(const HighlightRule &rule)
{
    const int row = int(m_texts.size());
    // The new rule goes last: with three rules in the list, first and last are both 3.
    beginInsertRows({}, row, row);
    m_texts.append(rule.toText());
    endInsertRows();
    return save();
}

bool HighlightListModel::modifyRule(int row, const HighlightRule &rule)
{
    if (row < 0 || row >= m_texts.size())
        return false;
    m_texts[row] = rule.toText();
    emit dataChanged(index(row), index(row));
    return save();
}

bool HighlightListModel::removeRule(int row)
{
    if (row < 0 || row >= m_texts.size())
        return false;
    beginRemoveRows({}, row, row);
    m_texts.removeAt(row);
    endRemoveRows();
    return save();
}

void HighlightListModel::reload()
{
    beginResetModel();
    m_texts = m_store.kept().highlights;
    endResetModel();
}

bool HighlightListModel::save()
{
    return m_store.saveHighlights(m_texts);
}

} // namespace kivo

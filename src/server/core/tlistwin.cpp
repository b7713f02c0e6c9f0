#include "server/core/tlistwin.h"

#include "base/codepage.h"
#include "conversation/core/serverlink.h"
#include "irc/tidirc.h"
#include "settings/settings.h"
#include "textview/core/textdecoding.h"

#include <QHash>

namespace kivo::server {

TListWin::TListWin(ServerLink &server, const QString &caption, QList<ChannelListRow> rows, QObject *parent)
    : QAbstractTableModel(parent), m_server(&server), m_caption(caption), m_rows(std::move(rows))
{}

ChildWindow *TListWin::OwnerWindow() const
{
    return &m_server->childWindow();
}

void TListWin::RequestClose()
{
    if (OnCloseRequested)
        OnCloseRequested(*this);
}

irc::TIdIRC &TListWin::IRC() const
{
    return m_server->engine();
}

void TListWin::JoinRow(int row)
{
    if (row < 0 || row >= m_rows.Count())
        return;
    IRC().SendJoin(m_rows.Shown(row).channel);
}

template<typename Change> void TListWin::relayout(Change change)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<int> stored;
    stored.reserve(before.size());
    for (const QModelIndex &index : before)
        stored.append(m_rows.StoredIndex(index.row()));
    change();
    if (!before.isEmpty()) {
        QHash<int, int> rowOf;
        for (int row = 0; row < m_rows.Count(); ++row)
            rowOf.insert(m_rows.StoredIndex(row), row);
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i) {
            const auto found = rowOf.constFind(stored.at(i));
            after.append(found == rowOf.cend() ? QModelIndex() : index(*found, before.at(i).column()));
        }
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TListWin::SetFilter(const QString &text, int minUsers)
{
    if (text == m_filterText && minUsers == m_filterMinUsers)
        return;
    m_filterText = text;
    m_filterMinUsers = minUsers;
    const QByteArray bytes = EncodeDisplayText(text, ParseUtf8());
    relayout([&] { m_rows.SetFilter(bytes, minUsers); });
}

void TListWin::sort(int column, Qt::SortOrder order)
{
    relayout([&] { m_rows.Sort(column, order == Qt::DescendingOrder); });
}

bool TListWin::ColoredTopics() const
{
    return m_server->Settings().colored_lists;
}

bool TListWin::ParseUtf8() const
{
    return m_server->Settings().parseutf8;
}

int TListWin::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.Count();
}

int TListWin::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TListWin::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.Count())
        return {};
    const ChannelListRow &row = m_rows.Shown(index.row());
    const QByteArray *cell = nullptr;
    switch (index.column()) {
    case ChannelColumn:
        cell = &row.channel;
        break;
    case UsersColumn:
        cell = &row.users;
        break;
    case TopicColumn:
        cell = &row.topic;
        break;
    default:
        return {};
    }
    if (role == BytesRole)
        return *cell;
    // Without colours the topic shows its code bytes as plain characters.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return DecodeDisplayText(*cell, ParseUtf8());
    return {};
}

QVariant TListWin::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ChannelColumn:
        return QStringLiteral("Channelname");
    case UsersColumn:
        return QStringLiteral("Users");
    case TopicColumn:
        return QStringLiteral("Topic");
    default:
        return {};
    }
}

} // namespace kivo::server

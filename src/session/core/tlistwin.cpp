#include "session/core/tlistwin.h"

#include "app/settings/settings.h"
#include "conversation/core/serverlink.h"
#include "irc/tidirc.h"
#include "textview/core/textdecoding.h"

namespace kivo::session {

TListWin::TListWin(ServerLink &server, const QString &caption, QList<ChannelListRow> rows, QObject *parent)
    : QAbstractTableModel(parent), m_server(&server), m_caption(caption), m_rows(std::move(rows))
{}

ChildWindow *TListWin::OwnerWindow() const
{
    return &m_server->ServerWindow();
}

void TListWin::RequestClose()
{
    if (OnCloseRequested)
        OnCloseRequested(*this);
}

irc::TIdIRC &TListWin::IRC() const
{
    return m_server->Engine();
}

void TListWin::JoinRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    IRC().SendJoin(m_rows.at(row).channel);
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
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TListWin::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TListWin::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ChannelListRow &row = m_rows.at(index.row());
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

} // namespace kivo::session

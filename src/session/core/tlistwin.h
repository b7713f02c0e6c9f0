#pragma once

#include "base/childwindow.h"
#include "session/core/sessionhost.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <functional>

namespace kivo {
class ServerLink;
namespace irc {
class TIdIRC;
}
} // namespace kivo

namespace kivo::session {

// The channel list window's behaviour: the rows of one finished channel listing (already
// sorted, "*" lines left out, split into name, users and topic by the server window) as a
// three-column table, and the join of a row. No widget: the view draws the table (the topic
// with its formatting codes when `colored_lists` is on) and forwards double-clicks and Enter.
//
// The server window must outlive the list: it closes its lists (through the application's
// CloseChannelLists) when it closes or gives up its connection. User-interface thread only.
class TListWin : public QAbstractTableModel, public ChildWindow
{
    Q_OBJECT
public:
    enum Column { ChannelColumn, UsersColumn, TopicColumn, ColumnCount };
    // The cell as received (bytes with formatting codes), for drawing the topic in colour.
    static constexpr int BytesRole = Qt::UserRole + 1;

    TListWin(ServerLink &server, const QString &caption, QList<ChannelListRow> rows,
             QObject *parent = nullptr);

    // ---- ChildWindow ----
    Kind WindowKind() const override { return Kind::Other; }
    QString Caption() const override { return m_caption; }
    // The list's node sits under its server window's node.
    ChildWindow *OwnerWindow() const override;
    void RequestClose() override;

    ServerLink &ServerWindow() const { return *m_server; }
    irc::TIdIRC &IRC() const;
    const QList<ChannelListRow> &Rows() const { return m_rows; }

    // Double-click or Enter on a row: "JOIN <channel>". A row outside the list (nothing
    // selected) does nothing.
    void JoinRow(int row);
    // The `colored_lists` setting: the view draws topics with their formatting.
    bool ColoredTopics() const;
    // The bytes of the rows are UTF-8 when `parseutf8` is on, else Windows-1252.
    bool ParseUtf8() const;

    // The user or the program closes the list; the owner destroys it later.
    std::function<void(TListWin &)> OnCloseRequested;

    // ---- QAbstractTableModel ----
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    ServerLink *m_server;
    QString m_caption;
    QList<ChannelListRow> m_rows;
};

} // namespace kivo::session

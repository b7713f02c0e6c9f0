#pragma once

#include "base/childwindow.h"
#include "server/core/channellistrows.h"
#include "server/core/serverprompts.h"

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

namespace kivo::server {

// The channel list window's behaviour: the rows of one finished channel listing (already
// sorted, "*" lines left out, split into name, users and topic by the server window) as a
// three-column table, and the join of a row. No widget: the view draws the table (the topic
// with its formatting codes when `colored_lists` is on) and forwards double-clicks and Enter.
//
// The rows are stored once (ChannelListRows); the filter and the sort the user picks show
// them through an index vector, so table rows are positions in that vector.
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
    void SetCaption(const QString &caption) override { m_caption = caption; }
    // The list's node sits under its server window's node.
    ChildWindow *OwnerWindow() const override;
    void RequestClose() override;

    ServerLink &ServerWindow() const { return *m_server; }
    irc::TIdIRC &IRC() const;
    const QList<ChannelListRow> &Rows() const { return m_rows.Stored(); }
    int TotalRows() const { return m_rows.Total(); }

    // Double-click or Enter on a row: "JOIN <channel>". A row outside the list (nothing
    // selected) does nothing.
    void JoinRow(int row);

    // Shows only the channels whose name or topic contains `text` (without case) and that
    // have at least `minUsers` users; an empty text and 0 show all.
    void SetFilter(const QString &text, int minUsers = 0);
    QString FilterText() const { return m_filterText; }
    int FilterMinUsers() const { return m_filterMinUsers; }
    // A column of the table, or -1 for the listing's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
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
    // Rearranges the shown rows, keeping the view's selection on the same channels.
    template<typename Change> void relayout(Change change);

    ChannelListRows m_rows;
    QString m_filterText;
    int m_filterMinUsers = 0;
};

} // namespace kivo::server

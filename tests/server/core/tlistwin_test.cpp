// The channel list window's table: what a finished listing turns into, and the join of a row.
#include "server/core/channellistrows.h"
#include "server/core/channellists.h"
#include "server/core/tlistwin.h"
#include "server/support/servertest.h"

namespace kivo::test {
namespace {

using kivo::server::ChannelListRow;
using kivo::server::TListWin;

class ChannelList : public ServerWindowTest
{
protected:
    // A listing of `entries` (each "channel users :topic" as a 322 carries it), ended by 323;
    // the list window made from what the server window handed over.
    std::unique_ptr<TListWin> listOf(const QByteArrayList &entries)
    {
        session.connect();
        RECV(":irc.example.net 321 me Channel :Users  Name");
        for (const QByteArray &e : entries)
            RECV(":irc.example.net 322 me " + e);
        RECV(":irc.example.net 323 me :End of /LIST");
        session.takeSent();
        return std::make_unique<TListWin>(session.win(), QStringLiteral("Channels @ irc.example.net"),
                                          session.host.lastChannelList);
    }

    static QStringList rowsOf(const TListWin &list)
    {
        QStringList rows;
        for (int r = 0; r < list.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < list.columnCount(); ++c)
                cells << list.index(r, c).data().toString();
            rows << cells.join(u'|');
        }
        return rows;
    }
};

TEST_F(ChannelList, RowsOfAListing)
{
    const struct
    {
        const char *name;
        QByteArrayList entries;
        QStringList rows;
    } cases[] = {
        {"star_line_gives_no_row", {"* 3 :", "#a 5 :hi"}, {"#a|5|hi"}},
        {"no_topic_is_empty", {"#a 5 :"}, {"#a|5|"}},
        {"sorted_without_case", {"#b 1 :x", "#A 2 :y", "#c 3 :z"}, {"#A|2|y", "#b|1|x", "#c|3|z"}},
        {"topic_keeps_its_blanks", {"#a 5 :[+nt]  two  blanks"}, {"#a|5|[+nt]  two  blanks"}},
        {"codes_stay_in_the_text",
         {"#a 5 :\x03"
          "4red\x0f"},
         {QStringLiteral("#a|5|\x03"
                         "4red\x0f")}},
        {"empty_listing", {}, {}},
    };
    for (const auto &c : cases) {
        const std::unique_ptr<TListWin> list = listOf(c.entries);
        EXPECT_EQ(rowsOf(*list), c.rows) << c.name;
    }
}

TEST_F(ChannelList, WindowAndColumns)
{
    const std::unique_ptr<TListWin> list = listOf({"#a 5 :hi"});
    EXPECT_EQ(list->WindowKind(), ChildWindow::Kind::Other);
    EXPECT_EQ(list->Caption(), "Channels @ irc.example.net");
    EXPECT_EQ(list->OwnerWindow(), &session.win());
    QStringList headers;
    for (int c = 0; c < list->columnCount(); ++c)
        headers << list->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"Channelname", "Users", "Topic"}));
    EXPECT_EQ(list->index(0, TListWin::TopicColumn).data(TListWin::BytesRole).toByteArray(), "hi");
}

TEST_F(ChannelList, JoinsTheRowsChannel)
{
    const std::unique_ptr<TListWin> list = listOf({"#b 1 :x", "#a 2 :y"});
    list->JoinRow(1);
    CHECK_SENT("JOIN #b");
    for (int outside : {-1, 2}) {
        list->JoinRow(outside);
        CHECK_NO_SENT();
    }
}

TEST_F(ChannelList, FilterAndSortShowTheStoredRowsThroughIndexes)
{
    const std::unique_ptr<TListWin> list =
        listOf({"#linux 120 :\x02Linux\x02 help", "#chat 8 :general CHAT", "#Kivo 42 :the client",
                "#quiet 0 :", "#help 120 :ask here", "#odd many :users not a number"});
    const ChannelListRow *stored = list->Rows().constData();
    const auto channels = [&] {
        QStringList out;
        for (int r = 0; r < list->rowCount(); ++r)
            out << list->index(r, TListWin::ChannelColumn).data().toString();
        return out;
    };
    const struct
    {
        const char *name;
        QString filter;
        int minUsers;
        int column;
        Qt::SortOrder order;
        QStringList shown;
    } cases[] = {
        {"listing_order",
         {},
         0,
         -1,
         Qt::AscendingOrder,
         {"#chat", "#help", "#Kivo", "#linux", "#odd", "#quiet"}},
        {"by_users_ties_keep_listing_order",
         {},
         0,
         TListWin::UsersColumn,
         Qt::AscendingOrder,
         {"#odd", "#quiet", "#chat", "#Kivo", "#help", "#linux"}},
        {"by_users_descending_ties_keep_listing_order",
         {},
         0,
         TListWin::UsersColumn,
         Qt::DescendingOrder,
         {"#help", "#linux", "#Kivo", "#chat", "#odd", "#quiet"}},
        {"by_name_without_case",
         {},
         0,
         TListWin::ChannelColumn,
         Qt::DescendingOrder,
         {"#quiet", "#odd", "#linux", "#Kivo", "#help", "#chat"}},
        {"by_topic_without_codes",
         {},
         0,
         TListWin::TopicColumn,
         Qt::AscendingOrder,
         {"#quiet", "#help", "#chat", "#linux", "#Kivo", "#odd"}},
        {"filter_matches_names_without_case", QStringLiteral("KIVO"), 0, -1, Qt::AscendingOrder, {"#Kivo"}},
        {"filter_matches_topics_without_codes",
         QStringLiteral("linux help"),
         0,
         -1,
         Qt::AscendingOrder,
         {"#linux"}},
        {"filter_keeps_the_sort",
         QStringLiteral("h"),
         0,
         TListWin::UsersColumn,
         Qt::DescendingOrder,
         {"#help", "#linux", "#Kivo", "#chat"}},
        {"least_users", {}, 100, -1, Qt::AscendingOrder, {"#help", "#linux"}},
        {"text_and_least_users", QStringLiteral("er"), 10, -1, Qt::AscendingOrder, {"#help"}},
        {"nothing_matches", QStringLiteral("zzz"), 0, -1, Qt::AscendingOrder, {}},
    };
    for (const auto &c : cases) {
        list->sort(c.column, c.order);
        list->SetFilter(c.filter, c.minUsers);
        EXPECT_EQ(channels(), c.shown) << c.name;
        EXPECT_EQ(list->Rows().constData(), stored) << "rows stay where they are: " << c.name;
        EXPECT_EQ(list->TotalRows(), 6) << c.name;
        list->SetFilter({}, 0);
    }
}

TEST_F(ChannelList, JoinAndSelectionFollowTheShownRows)
{
    const std::unique_ptr<TListWin> list = listOf({"#a 1 :x", "#b 3 :y", "#c 2 :z"});
    const QPersistentModelIndex selected = list->index(1, 0); // #b
    list->sort(TListWin::UsersColumn, Qt::DescendingOrder);
    EXPECT_EQ(selected.row(), 0);
    list->JoinRow(0);
    CHECK_SENT("JOIN #b");

    list->SetFilter(QStringLiteral("c"));
    EXPECT_FALSE(selected.isValid()) << "a filtered-out row leaves the selection";
    list->JoinRow(0);
    CHECK_SENT("JOIN #c");
    list->JoinRow(1);
    CHECK_NO_SENT();
}

TEST(ChannelListRows, FilterAndSortKeepTheStorage)
{
    QList<ChannelListRow> rows;
    for (int i = 0; i < 1000; ++i)
        rows.append(
            {"#c" + QByteArray::number(i), QByteArray::number(i % 97), "topic " + QByteArray::number(i)});
    kivo::server::ChannelListRows table(rows);
    table.Sort(kivo::server::ChannelListRows::UsersColumn, true);
    table.SetFilter("topic 99");
    ASSERT_EQ(table.Count(), 11);                     // 99 and 990..999
    EXPECT_EQ(table.Users(table.StoredIndex(0)), 29); // 999 % 97
    for (int r = 1; r < table.Count(); ++r)
        EXPECT_GE(table.Users(table.StoredIndex(r - 1)), table.Users(table.StoredIndex(r)));
    EXPECT_EQ(table.Stored().constData(), rows.constData()) << "shared, not copied";
}

TEST_F(ChannelList, ClosingAServersListsKeepsTheOthers)
{
    session.create();
    kivo::server::TservWin other(session.environment(), QStringLiteral("irc.other.net"));
    kivo::server::ChannelLists lists(&session.windows);
    TListWin &first = lists.Open(session.win(), QStringLiteral("Channels @ irc.example.net"), {});
    lists.Open(session.win(), QStringLiteral("Channels @ irc.example.net"), {});
    TListWin &kept = lists.Open(other, QStringLiteral("Channels @ irc.other.net"), {});
    EXPECT_TRUE(session.windows.contains(&first));

    lists.CloseFor(session.win());
    EXPECT_EQ(lists.Lists(), std::vector<TListWin *>{&kept});
    EXPECT_TRUE(session.windows.contains(&kept));
    EXPECT_EQ(session.windows.windows().size(), 3u) << "the two server windows and the kept list";

    kept.RequestClose();
    EXPECT_TRUE(lists.Lists().empty());
    EXPECT_FALSE(session.windows.contains(&kept));
}

} // namespace
} // namespace kivo::test

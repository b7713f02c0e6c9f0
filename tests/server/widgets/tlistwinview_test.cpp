// The channel list window's view: joining from the list, and topics drawn in colour only when
// colored_lists is on.
#include "server/core/tlistwin.h"
#include "server/support/servertest.h"
#include "server/widgets/channellistpane.h"
#include "server/widgets/shots.h"
#include "server/widgets/tlistwinview.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

namespace kivo::test {
namespace {

using kivo::server::ChannelListPane;
using kivo::server::TListWin;
using kivo::server::TListWinView;

class ListView : public ServerWindowTest
{
protected:
    void open(bool colored)
    {
        session.settings.colored_lists = colored;
        session.connect();
        RECV(":irc.example.net 321 me Channel :Users  Name");
        RECV(":irc.example.net 322 me #zeta 5 :\x03"
             "4red topic\x03 plain");
        RECV(":irc.example.net 322 me #alpha 12 :[+nt] first one");
        RECV(":irc.example.net 323 me :End of /LIST");
        session.takeSent();
        list = std::make_unique<TListWin>(session.win(), QStringLiteral("Channels @ irc.example.net"),
                                          session.host.lastChannelList);
        view = std::make_unique<TListWinView>(*list);
        view->resize(560, 200);
        view->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        view.reset();
        list.reset();
        ServerWindowTest::TearDown();
    }

    // Whether the topic cell of the row shows any strongly red pixel.
    bool topicHasRed(int row)
    {
        const QRect cell = view->visualRect(list->index(row, TListWin::TopicColumn));
        const QImage image = view->viewport()->grab().toImage();
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right() && x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 80 && c.blue() < 80)
                    return true;
            }
        }
        return false;
    }

    std::unique_ptr<TListWin> list;
    std::unique_ptr<TListWinView> view;
};

TEST_F(ListView, LayoutOfTheList)
{
    open(true);
    EXPECT_EQ(view->windowTitle(), "Channels @ irc.example.net");
    EXPECT_EQ(view->header()->sectionSize(TListWin::ChannelColumn), 160);
    EXPECT_EQ(view->header()->sectionSize(TListWin::UsersColumn), 60);
    EXPECT_EQ(view->font().family(), "Courier New");
    EXPECT_EQ(view->font().pixelSize(), 13);
    saveShot(*view, QStringLiteral("channel_list_colored"));
}

TEST_F(ListView, JoinsFromTheSelectedRowOnly)
{
    open(false);
    QTest::keyClick(view.get(), Qt::Key_Return);
    CHECK_NO_SENT();

    view->selectionModel()->select(list->index(1, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(view.get(), Qt::Key_Return);
    CHECK_SENT("JOIN #zeta");

    const QRect first = view->visualRect(list->index(0, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    CHECK_SENT("JOIN #alpha");
}

TEST_F(ListView, TopicColoursFollowTheSetting)
{
    open(true);
    EXPECT_TRUE(topicHasRed(1));
    EXPECT_FALSE(topicHasRed(0));

    view.reset();
    list.reset();
    session.settings.colored_lists = false;
    list = std::make_unique<TListWin>(session.win(), QStringLiteral("Channels @ irc.example.net"),
                                      session.host.lastChannelList);
    view = std::make_unique<TListWinView>(*list);
    view->resize(560, 200);
    view->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(topicHasRed(1));
    saveShot(*view, QStringLiteral("channel_list_plain"));
}

TEST_F(ListView, FilterRowSortByHeaderAndJoin)
{
    session.settings.colored_lists = true;
    session.connect();
    RECV(":irc.example.net 321 me Channel :Users  Name");
    RECV(":irc.example.net 322 me #zeta 5 :\x03"
         "4red topic\x03 plain");
    RECV(":irc.example.net 322 me #alpha 12 :[+nt] first one");
    RECV(":irc.example.net 322 me #mid 30 :the middle channel");
    RECV(":irc.example.net 323 me :End of /LIST");
    session.takeSent();
    list = std::make_unique<TListWin>(session.win(), QStringLiteral("Channels @ irc.example.net"),
                                      session.host.lastChannelList);
    ChannelListPane pane(*list);
    pane.resize(640, 220);
    pane.show();
    QCoreApplication::processEvents();
    TListWinView &listView = *pane.View();
    EXPECT_EQ(pane.windowTitle(), "Channels @ irc.example.net");
    EXPECT_EQ(pane.CountLabel()->text(), "3 of 3 channels");
    EXPECT_EQ(listView.header()->sortIndicatorSection(), -1) << "the listing's order first";

    QTest::keyClicks(pane.FilterEdit(), QStringLiteral("FIRST"));
    EXPECT_EQ(list->rowCount(), 1);
    EXPECT_EQ(pane.CountLabel()->text(), "1 of 3 channels");
    listView.selectionModel()->select(list->index(0, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(&listView, Qt::Key_Return);
    CHECK_SENT("JOIN #alpha");

    pane.FilterEdit()->clear();
    pane.MinUsers()->setValue(10);
    EXPECT_EQ(pane.CountLabel()->text(), "2 of 3 channels");
    pane.MinUsers()->setValue(0);

    // A click on the "Users" header sorts by users; a second click turns the order round.
    QHeaderView *head = listView.header();
    const QPoint usersHeader(head->sectionViewportPosition(TListWin::UsersColumn) + 20, head->height() / 2);
    QTest::mouseClick(head->viewport(), Qt::LeftButton, Qt::NoModifier, usersHeader);
    const auto channels = [&] {
        QStringList out;
        for (int r = 0; r < list->rowCount(); ++r)
            out << list->index(r, 0).data().toString();
        return out;
    };
    const QStringList ascending{"#zeta", "#alpha", "#mid"};
    const QStringList descending{"#mid", "#alpha", "#zeta"};
    EXPECT_EQ(channels(), head->sortIndicatorOrder() == Qt::AscendingOrder ? ascending : descending);
    QTest::mouseClick(head->viewport(), Qt::LeftButton, Qt::NoModifier, usersHeader);
    EXPECT_EQ(channels(), head->sortIndicatorOrder() == Qt::AscendingOrder ? ascending : descending);
    EXPECT_EQ(head->sortIndicatorSection(), TListWin::UsersColumn);

    listView.selectionModel()->select(list->index(0, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(&listView, Qt::Key_Return);
    CHECK_SENT("JOIN " + channels().first().toUtf8());
    QCoreApplication::processEvents();
    saveShot(pane, QStringLiteral("channel_list_pane"));
}

} // namespace
} // namespace kivo::test

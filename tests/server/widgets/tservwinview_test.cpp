// The server window's view: the toolbar follows the connection, the input line reaches the
// window's typed-command entry, and the text moves between the window and the view.
#include "server/support/servertest.h"
#include "server/widgets/serverinput.h"
#include "server/widgets/shots.h"
#include "server/widgets/tservwinview.h"
#include "textview/widgets/conversationframe.h"

#include <QAction>
#include <QTest>
#include <QToolBar>

namespace kivo::test {
namespace {

using kivo::server::TservWinView;

class ServerView : public ServerWindowTest
{
protected:
    void SetUp() override
    {
        session.create();
        view = std::make_unique<TservWinView>(session.win());
        view->resize(560, 320);
        view->show();
    }
    void TearDown() override
    {
        view.reset();
        ServerWindowTest::TearDown();
    }

    QAction *tool(TservWinView::Tool t) const { return view->ToolAction(t); }
    QList<QByteArray> shownLines() const { return view->Frame()->IRCTextBox1->Buffer().Lines(); }
    void type(const QString &text, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        view->Input()->setText(text);
        QTest::keyClick(view->Input(), key, modifiers);
    }

    std::unique_ptr<TservWinView> view;
};

TEST_F(ServerView, ToolbarFollowsTheConnection)
{
    QStringList texts;
    for (int t = 0; t < TservWinView::ToolCount; ++t)
        texts << tool(TservWinView::Tool(t))->text();
    EXPECT_EQ(texts,
              (QStringList{"&Connect", "&Disconnect", "Channel List", "SSL Certificate", "Server Params"}));
    EXPECT_TRUE(tool(TservWinView::ConnectTool)->isEnabled());
    EXPECT_FALSE(tool(TservWinView::DisconnectTool)->isEnabled());
    EXPECT_EQ(view->windowTitle(), "..");

    tool(TservWinView::ConnectTool)->trigger();
    RECV(":irc.example.net 001 me :Welcome to the Example IRC Network me");
    EXPECT_FALSE(tool(TservWinView::ConnectTool)->isEnabled());
    EXPECT_TRUE(tool(TservWinView::DisconnectTool)->isEnabled());
    EXPECT_EQ(view->windowTitle(), "me on irc.example.net:6667");
    session.win().rndroptiTimer(); // the burst of lines ends: paint
    saveShot(*view, QStringLiteral("servwinview_connected"));

    session.takeSent();
    tool(TservWinView::ChannelListTool)->trigger();
    CHECK_SENT("LIST");
    tool(TservWinView::DisconnectTool)->trigger();
    RECV(":me!user@host QUIT :bye");
    session.peerClose();
    EXPECT_TRUE(tool(TservWinView::ConnectTool)->isEnabled());
    EXPECT_FALSE(tool(TservWinView::DisconnectTool)->isEnabled());
}

TEST_F(ServerView, KeepsAHandlerSetBeforeIt)
{
    view.reset();
    int calls = 0;
    session.win().OnStateChanged = [&calls] { ++calls; };
    view = std::make_unique<TservWinView>(session.win());
    session.connect();
    EXPECT_GT(calls, 0);
    EXPECT_FALSE(tool(TservWinView::ConnectTool)->isEnabled());
    view.reset();
    const int before = calls;
    session.peerClose();
    EXPECT_GT(calls, before) << "the earlier handler is back after the view went";
}

TEST_F(ServerView, InputLineReachesTheWindow)
{
    session.connect();
    type(QStringLiteral("/raw PRIVMSG bob :hi there"), Qt::Key_Return);
    CHECK_SENT("PRIVMSG bob :hi there");
    EXPECT_EQ(view->Input()->text(), "");

    type(QStringLiteral("/join #x"), Qt::Key_Enter, Qt::KeypadModifier);
    CHECK_SENT("join #x"); // as typed: not a keyword, the console declined

    type(QStringLiteral("only history"), Qt::Key_Return);
    CHECK_NO_SENT();

    QTest::keyClick(view->Input(), Qt::Key_Up);
    EXPECT_EQ(view->Input()->text(), "only history");
    QTest::keyClick(view->Input(), Qt::Key_Up);
    EXPECT_EQ(view->Input()->text(), "/join #x");
    EXPECT_EQ(view->Input()->cursorPosition(), 8);
    QTest::keyClick(view->Input(), Qt::Key_Down);
    QTest::keyClick(view->Input(), Qt::Key_Down);
    EXPECT_EQ(view->Input()->text(), "");

    type(QStringLiteral("a"), Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(view->Input(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(view->Input()->text(), QStringLiteral("a\x02\x03"));
}

TEST_F(ServerView, TextMovesToTheViewAndBack)
{
    view.reset();
    session.win().AddLine("* before the view");
    view = std::make_unique<TservWinView>(session.win());
    session.win().AddLine("* while shown");
    EXPECT_THAT(shownLines(),
                ::testing::IsSupersetOf({QByteArray("* before the view"), QByteArray("* while shown")}));
    EXPECT_THAT(session.serverLines(), ::testing::Not(::testing::Contains(QByteArray("* while shown"))));

    view.reset();
    session.win().AddLine("* after the view");
    EXPECT_THAT(session.serverLines(),
                ::testing::IsSupersetOf({QByteArray("* before the view"), QByteArray("* while shown"),
                                         QByteArray("* after the view")}));
}

} // namespace
} // namespace kivo::test

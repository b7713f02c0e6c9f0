// DCC chats in the composed application, over loopback with the test as the peer: the window
// of an accepted offer and the window of a peer that connected through the DCC server, each
// registered with its window-list node, and what happens when they end.
#include "app/core/dccchats.h"
#include "app/core/dccsession.h"
#include "app/core/serverconnections.h"
#include "app/core/windowlistmodel.h"
#include "conversation/core/tchatwin.h"
#include "mainformfixture.h"
#include "support/ngircdserver.h"
#include "support/qtprinters.h"
#include "support/wait.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gmock/gmock.h>

namespace kivo {
namespace {

using ::testing::Contains;

class NoLink : public dcc::DccLink
{
public:
    QByteArrayList sent;
    void SendPrivmsg(const QByteArray &nick, const QByteArray &text) override { sent << nick + " :" + text; }
    void AddViewLine(const QByteArray &) override {}
    QByteArray CurrentNick() override { return "me"; }
};

class DccChatsTest : public test::MainFormFixture
{
protected:
    void SetUp() override
    {
        form = makeForm();
        form->Settings().dcc_remoteip = QStringLiteral("127.0.0.1");
        sessions = std::make_unique<ServerConnections>(*form);
        sessions->Dcc().CurrentNick = [] { return QByteArray("me"); };
    }
    void TearDown() override
    {
        if (HasFailure())
            std::cout << form->Console().Text().toStdString() << '\n';
        sessions.reset();
        form.reset();
    }

    // The texts of the nodes under "Miscellaneous windows".
    QStringList miscNodes() const
    {
        WindowListModel &list = form->WindowList();
        const QModelIndex root = list.RootIndex(WindowListModel::MiscRoot);
        QStringList texts;
        for (int row = 0; row < list.rowCount(root); ++row)
            texts << list.NodeText(list.index(row, 0, root));
        return texts;
    }
    bool consoleHas(const QString &line) const { return form->Console().Lines().contains(line); }

    std::unique_ptr<TMainForm> form;
    std::unique_ptr<ServerConnections> sessions;
};

TEST_F(DccChatsTest, AcceptedOfferGetsAWindowWithItsNodeThatGoesWhenClosed)
{
    QTcpServer peerServer;
    ASSERT_TRUE(peerServer.listen(QHostAddress::LocalHost));
    QPointer<dcc::TDCCChatWin> window =
        sessions->Dcc().Chats().Open("me", "bob", QStringLiteral("127.0.0.1"), peerServer.serverPort());
    ASSERT_TRUE(window);
    EXPECT_TRUE(form->Windows().contains(window));
    EXPECT_EQ(miscNodes(), (QStringList{QStringLiteral("DCC Server"), QStringLiteral("DCC Chat: bob")}));
    KIVO_TRY_VERIFY(peerServer.hasPendingConnections());
    std::unique_ptr<QTcpSocket> peer(peerServer.nextPendingConnection());
    KIVO_TRY_VERIFY(window->Connected());
    form->WindowList().Refresh();
    EXPECT_EQ(miscNodes(), (QStringList{QStringLiteral("DCC Server"), QStringLiteral("DCC Chat: bob")}));

    window->RequestClose();
    EXPECT_FALSE(form->Windows().contains(window));
    KIVO_TRY_VERIFY(window.isNull());
    KIVO_TRY_VERIFY(peer->state() == QAbstractSocket::UnconnectedState);
    form->WindowList().Refresh();
    EXPECT_EQ(miscNodes(), QStringList{QStringLiteral("DCC Server")});
}

TEST_F(DccChatsTest, FailedConnectClosesTheWindow)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    QPointer<dcc::TDCCChatWin> window =
        sessions->Dcc().Chats().Open("me", "bob", QStringLiteral("127.0.0.1"), port);
    KIVO_TRY_VERIFY(window.isNull());
    EXPECT_TRUE(consoleHas(QStringLiteral("[DCC Chat]: cannot initiate DCC chat session")));
    EXPECT_TRUE(sessions->Dcc().Chats().Windows().empty());
}

TEST_F(DccChatsTest, PeerOfTheDccServerGetsAnAttachedChatAndItsRowGoesWithIt)
{
    dcc::DccSystem &dcc = sessions->Dcc().System();
    dcc.ListenAddress = QHostAddress(QHostAddress::LocalHost);
    form->Settings().dcc_port = test::NgircdServer::freePort();
    ASSERT_TRUE(dcc.StartServer(form->Settings().dcc_port));
    NoLink link;
    ASSERT_EQ(dcc.OfferChat(link, "bob"), dcc::DccSystem::OfferResult::Sent);
    ASSERT_EQ(link.sent.size(), 1);
    EXPECT_EQ(link.sent.at(0),
              "bob :\001DCC CHAT chat 2130706433 " + QByteArray::number(form->Settings().dcc_port) + "\001");

    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, dcc.ServerPort());
    KIVO_TRY_VERIFY(!sessions->Dcc().Chats().Windows().empty());
    dcc::TDCCChatWin *window = sessions->Dcc().Chats().Windows().front();
    EXPECT_EQ(window->Caption(), u"DCC Chat with bob");
    EXPECT_EQ(window->OwnNick, "me");
    EXPECT_TRUE(form->Windows().contains(window));
    EXPECT_THAT(miscNodes(), Contains(QStringLiteral("DCC Chat: bob")));
    EXPECT_TRUE(consoleHas(QStringLiteral("[DCC Chat]: Session started..")));
    EXPECT_EQ(dcc.GetNrOfDCCs(), 1);

    peer.write("hello from bob\r\n");
    KIVO_TRY_VERIFY(window->Lines().Lines().constLast().endsWith(" hello from bob"));
    EXPECT_TRUE(window->Lines().Lines().constLast().contains("<bob>"));
    window->CMDInp = QStringLiteral("hi");
    window->enterPressed();
    QByteArray got;
    KIVO_TRY_VERIFY((got += peer.readAll()) == "hi\r\n");

    peer.disconnectFromHost();
    KIVO_TRY_VERIFY(consoleHas(QStringLiteral("[DCC Chat]: Session ended..")));
    EXPECT_EQ(dcc.GetNrOfDCCs(), 0);
    // The window stays with the conversation.
    EXPECT_TRUE(form->Windows().contains(window));
    EXPECT_EQ(window->Lines().Lines().constLast(), "DCC Chat session ended.. remote side disconnected.");
}

} // namespace
} // namespace kivo

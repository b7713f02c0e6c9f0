// The DCC chat window's view over a loopback chat with the test as the peer: the text box
// shows the window's lines, Enter sends what was typed, the caption follows the window.
#include "conversation/widgets/tdccchatwinview.h"
#include "settings/settings.h"
#include "textview/core/formatcodes.h"
#include "textview/widgets/conversationframe.h"

#include "support/grab.h"
#include "support/qtprinters.h"
#include "support/text.h"
#include "support/wait.h"

#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kivo::test {
namespace {

class DccChatView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        record.parseutf8 = true;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        dcc::TDCCChatWin::Environment env;
        env.Settings = &record;
        env.Display = [this] {
            DisplaySettings d;
            d.parseutf8 = record.parseutf8;
            d.font = QStringLiteral("DejaVu Sans Mono");
            return d;
        };
        // A scheme whose own and other nicks differ from the text.
        env.Colors = [] {
            ColorRoles roles = defaultColorRoles();
            roles[cOwnNick] = 12;
            roles[cOthNick] = 4;
            return roles;
        };
        window = std::make_unique<dcc::TDCCChatWin>(env);
        window->OwnNick = "me";
        view = std::make_unique<TDCCChatWinView>(*window);
        view->resize(520, 260);
        view->show();
        window->ConnectTo("bob", QStringLiteral("127.0.0.1"), server.serverPort());
        KIVO_TRY_VERIFY(server.hasPendingConnections());
        peer.reset(server.nextPendingConnection());
        KIVO_TRY_VERIFY(window->Connected());
    }
    void TearDown() override
    {
        view.reset();
        window.reset();
    }

    QByteArray newestShown() const
    {
        return StripCodes(view->Frame()->IRCTextBox1->Buffer().Lines().constLast());
    }

    settings record;
    QTcpServer server;
    std::unique_ptr<QTcpSocket> peer;
    std::unique_ptr<dcc::TDCCChatWin> window;
    std::unique_ptr<TDCCChatWinView> view;
};

TEST_F(DccChatView, ShowsTheChatAndSendsWhatIsTyped)
{
    EXPECT_EQ(view->windowTitle(), u"DCC Chat with bob");
    // UTF-8 and Windows-1252 lines, CR LF and LF alone.
    peer->write("gr\xc3\xbc\xc3\x9f dich\r\n");
    peer->write("caf\xe9 au lait\n");
    KIVO_TRY_COMPARE(newestShown(), QByteArray("<bob> caf\xe9 au lait"));

    view->Input()->setText(s("sch\u00f6n, danke"));
    QTest::keyClick(view->Input(), Qt::Key_Return);
    EXPECT_TRUE(view->Input()->text().isEmpty());
    EXPECT_EQ(newestShown(), QByteArray("<me> sch\xc3\xb6n, danke"));
    QByteArray got;
    KIVO_TRY_VERIFY((got += peer->readAll()).endsWith('\n'));
    EXPECT_EQ(got, QByteArray("sch\xc3\xb6n, danke\r\n"));

    // The text box holds the window's lines: the view only draws them.
    EXPECT_EQ(view->Frame()->IRCTextBox1->Buffer().Lines(), window->Lines().Lines());
    const QStringList shown = [this] {
        QStringList texts;
        for (const QByteArray &line : window->Lines().Lines())
            texts << window->decodeText(StripCodes(line));
        return texts;
    }();
    EXPECT_EQ(shown,
              (QStringList{QString(), s("Chatting with bob"), s("-"), s("Connecting to 127.0.0.1"),
                           s("Connected.. DCC chat session started."), s("-"), s("<bob> gr\u00fc\u00df dich"),
                           s("<bob> caf\u00e9 au lait"), s("<me> sch\u00f6n, danke")}));

    peer->write("half a line");
    peer->flush();
    peer->disconnectFromHost();
    KIVO_TRY_COMPARE(newestShown(), QByteArray("DCC Chat session ended.. remote side disconnected."));
    if (const QString folder = grabFolder(); !folder.isEmpty()) {
        window->rndroptiTimer();
        view->Input()->setText(QStringLiteral("typed after the end"));
        saveGrab(*view, folder, QStringLiteral("dcc-chat-window"));
    }
}

TEST_F(DccChatView, ViewGoesTheWindowKeepsItsLines)
{
    peer->write("kept\r\n");
    KIVO_TRY_COMPARE(newestShown(), QByteArray("<bob> kept"));
    const QByteArrayList lines = window->Lines().Lines();
    view.reset();
    EXPECT_EQ(window->Lines().Lines(), lines);
}

} // namespace
} // namespace kivo::test

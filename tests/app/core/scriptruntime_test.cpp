// The script host in the composed application against a real ngircd: the boot script runs at
// the first showing, a channel message reaches its onMessage, and its SendMsg answer reaches
// the channel; a handler that fails leaves the connection going.
#include "app/core/scriptruntime.h"

#include "app/core/serverconnections.h"
#include "conversation/core/tchatwin.h"
#include "mainformfixture.h"
#include "support/loopbackwebserver.h"
#include "support/ngircdserver.h"
#include "support/rawircclient.h"
#include "support/wait.h"

#include <QFile>

namespace kivo {
namespace {

using ScriptRuntimeTest = test::MainFormWithNgircd;

TEST_F(ScriptRuntimeTest, TheBootScriptAnswersAChannelMessage)
{
    auto form = makeForm();
    ASSERT_TRUE(form->Create());
    form->Settings().nick = QStringLiteral("kivotest");
    form->Settings().silentupdate = true;
    QFile boot(form->Folders().scripts + QStringLiteral("/boot.ps"));
    ASSERT_TRUE(boot.open(QIODevice::WriteOnly));
    boot.write("procedure onMessage(ServWin: LongInt; Channel, User, Msg: string);\n"
               "var zero: Integer;\n"
               "begin\n"
               "  zero := 0;\n"
               "  if Msg = '!fail' then zero := 1 div zero;\n"
               "  if Msg = '!ping' then SendMsg(ServWin, Channel, 'pong ' + User);\n"
               "end;\n"
               "begin\n  writecon('boot script ran');\nend.\n");
    boot.close();

    ServerConnections sessions(*form);
    form->FirstShown();
    EXPECT_TRUE(form->Console().Lines().contains(QStringLiteral("boot script ran")))
        << form->Console().Text().toStdString();

    test::RawIrcClient peer(server.port());
    ASSERT_TRUE(peer.registerAs("peer", "#test"));
    form->ExecuteConsoleCommand(QStringLiteral("/URLCONNECT irc://127.0.0.1:") +
                                QString::number(server.port()) + QStringLiteral("/test"));
    ASSERT_TRUE(peer.waitFor(":kivotest!"));

    peer.send("PRIVMSG #test :!fail");
    KIVO_TRY_VERIFY(
        form->Console().Text().contains(QStringLiteral("[Execute Error]: KSI: onMessage failed: ")));
    peer.send("PRIVMSG #test :!ping");
    EXPECT_TRUE(peer.waitFor("PRIVMSG #test :pong peer")) << peer.lines.join('\n').toStdString();
    form->Shutdown();
}

// A remote include is fetched over HTTP only after the user said yes; GetHTTP fetches text.
class ScriptRuntimeWebTest : public test::MainFormFixture
{
};

TEST_F(ScriptRuntimeWebTest, RemoteIncludeAfterConsentAndGetHttp)
{
    test::LoopbackWebServer web(
        test::LoopbackWebServer::okResponse("procedure remote; begin writecon('remote code ran'); end;"));
    auto form = makeForm();
    ASSERT_TRUE(form->Create());
    QStringList asked;
    bool answer = false;
    form->Prompts.AskYesNo = [&](const QString &, const QString &text) {
        asked << text;
        return answer;
    };
    QFile boot(form->Folders().scripts + QStringLiteral("/boot.ps"));
    ASSERT_TRUE(boot.open(QIODevice::WriteOnly));
    boot.write("{$I " + web.url("/lib.inc").toUtf8() + "}\nbegin remote; writecon(GetHTTP('" +
               web.url("/data").toUtf8() + "')); end.\n");
    boot.close();
    ServerConnections sessions(*form);

    form->FirstShown();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.front().contains(web.url("/lib.inc")));
    EXPECT_TRUE(web.requests().isEmpty());
    EXPECT_FALSE(form->Console().Lines().contains(QStringLiteral("remote code ran")));

    answer = true;
    form->ExecuteConsoleCommand(QStringLiteral("/RUNSCRIPT"));
    // The include is fetched without waiting; the script compiles and runs once it has arrived.
    EXPECT_TRUE(form->Console().Lines().contains(
        QStringLiteral("waiting for 1 remote include(s): the script is compiled when they have arrived")));
    KIVO_TRY_VERIFY(form->Console().Lines().contains(QStringLiteral("remote code ran")));
    EXPECT_EQ(web.requests().size(), 2) << form->Console().Text().toStdString();
    EXPECT_TRUE(form->Console().Lines().contains(QStringLiteral("remote code ran")));
    EXPECT_TRUE(form->Console().Lines().contains(
        QStringLiteral("procedure remote; begin writecon('remote code ran'); end;")));
    form->Shutdown();
}

// A remote include larger than the cap is not compiled in; the lines keep flowing meanwhile.
TEST_F(ScriptRuntimeWebTest, ARemoteIncludeOverTheCapFails)
{
    test::LoopbackWebServer web(test::LoopbackWebServer::okResponse(
        QByteArray(script::ScriptClient::RemoteIncludeMaxBytes + 1, ' ')));
    auto form = makeForm();
    ASSERT_TRUE(form->Create());
    form->Prompts.AskYesNo = [](const QString &, const QString &) { return true; };
    QFile boot(form->Folders().scripts + QStringLiteral("/boot.ps"));
    ASSERT_TRUE(boot.open(QIODevice::WriteOnly));
    boot.write("{$I " + web.url("/big.inc").toUtf8() + "}\nbegin writecon('main block ran'); end.\n");
    boot.close();
    ServerConnections sessions(*form);
    form->FirstShown();
    KIVO_TRY_VERIFY(form->Console().Lines().contains(QStringLiteral("main block ran")));
    EXPECT_TRUE(
        form->Console().Lines().contains(QStringLiteral("remote include failed: ") + web.url("/big.inc") +
                                         QStringLiteral(": The response is larger than 1048576 bytes")))
        << form->Console().Text().toStdString();
    EXPECT_TRUE(form->Console().Lines().contains(QStringLiteral("remote script for inclusion not found: ") +
                                                 web.url("/big.inc")));
    form->Shutdown();
}

} // namespace
} // namespace kivo

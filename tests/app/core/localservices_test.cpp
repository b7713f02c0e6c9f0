// The local services in the composed application: "/RCON ENABLE" through the console
// interpreter and a telnet-style session running the console's own commands, the ident server
// switched by the start-up and ApplySettings, and a server window whose connection goes
// through a real SOCKS 5 proxy to ngircd.
#include "app/core/localserviceslink.h"
#include "app/core/serverconnections.h"

#include "mainformfixture.h"
#include "support/ngircdserver.h"
#include "support/proxyserver.h"
#include "support/rawircclient.h"
#include "support/wait.h"

#include "conversation/core/tchatwin.h"
#include "server/core/tservwin.h"

#include <QTcpSocket>

#include <gmock/gmock.h>

namespace kivo {
namespace {

using ::testing::HasSubstr;

class LocalServicesTest : public test::MainFormFixture
{
protected:
    std::unique_ptr<TMainForm> startForm()
    {
        auto form = makeForm();
        // Ports the system chooses, also after Create reads the file again.
        form->Settings().IDENTD_port = 0;
        form->Settings().RCON_port = 0;
        QDir().mkpath(form->Folders().data);
        EXPECT_TRUE(form->Store().SaveSettings());
        return form;
    }
    bool consoleHas(TMainForm &form, const QString &part) const
    {
        const QStringList &lines = form.Console().Lines();
        return std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.contains(part); });
    }
};

TEST_F(LocalServicesTest, RconEnableServesTheConsoleToATelnetSession)
{
    auto form = startForm();
    ServerConnections sessions(*form);
    LocalServicesLink link(*form, sessions, {QHostAddress::LocalHost, 0});
    form->Settings().RCON_port = 0;
    form->ExecuteConsoleCommand(QStringLiteral("/RCON ENABLE alice \"pass word\""));
    ASSERT_TRUE(consoleHas(*form, QStringLiteral("RCON: enabled and credentials set.")));
    ASSERT_TRUE(link.Services().Rcon().IsActive());

    QTcpSocket telnet;
    QByteArray received;
    QObject::connect(&telnet, &QTcpSocket::readyRead, [&] { received += telnet.readAll(); });
    telnet.connectToHost(QHostAddress::LocalHost, link.Services().Rcon().Port());
    KIVO_TRY_VERIFY(received.contains("RCON LOGIN: "));
    telnet.write("alice\r\npass word\r\n");
    KIVO_TRY_VERIFY(received.contains("<console>: "));
    received.clear();
    telnet.write("/PROCDEBUG on\r\n");
    KIVO_TRY_VERIFY(received.contains("<console>: "));
    EXPECT_EQ(received, QByteArray("Script Process Debugger: ON\r\n\r\n<console>: "));
    EXPECT_TRUE(form->Interpreter().ProcDebug());

    // Disabled from the session itself: it ends, and so does the service.
    telnet.write("/RCON DISABLE\r\n");
    KIVO_TRY_VERIFY(telnet.state() == QAbstractSocket::UnconnectedState);
    EXPECT_FALSE(link.Services().Rcon().IsActive());
    EXPECT_TRUE(consoleHas(*form, QStringLiteral("RCON: disabled.")));
    EXPECT_FALSE(consoleHas(*form, QStringLiteral("pass word")));
}

TEST_F(LocalServicesTest, StartUpAndApplySettingsSwitchTheIdentServer)
{
    auto form = startForm();
    ServerConnections sessions(*form);
    LocalServicesLink link(*form, sessions, {QHostAddress::LocalHost, 0});
    ASSERT_TRUE(form->Create());
    services::IdentServer &ident = link.Services().Ident();
    EXPECT_TRUE(ident.IsActive()) << form->Console().Text().toStdString();

    form->Settings().IDENTD_enable = false;
    form->Store().ApplySettings();
    EXPECT_FALSE(ident.IsActive());
    form->Settings().IDENTD_enable = true;
    form->Settings().IDENTD_port = 0;
    form->Store().ApplySettings();
    EXPECT_TRUE(ident.IsActive()) << form->Console().Text().toStdString();
}

TEST_F(LocalServicesTest, AServerWindowConnectsThroughTheProxy)
{
    if (!test::NgircdServer::isAvailable() || !test::ProxyServer::isAvailable(test::ProxyServer::Microsocks))
        GTEST_SKIP() << "ngircd or microsocks is not installed";
    test::NgircdServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    test::ProxyServer proxy;
    ASSERT_TRUE(proxy.start({test::ProxyServer::Microsocks, "alice", "pw", {}}))
        << proxy.errorString().toStdString();
    test::RawIrcClient watcher(server.port());
    ASSERT_TRUE(watcher.registerAs("watcher", "#test"));

    auto form = startForm();
    ServerConnections sessions(*form);
    LocalServicesLink link(*form, sessions, {QHostAddress::LocalHost, 0});
    settings &s = form->Settings();
    s.nick = QStringLiteral("viaproxy");
    s.silentupdate = true;
    s.proxy_irc = true;
    s.proxy_type = 1;
    s.proxy_host = QStringLiteral("127.0.0.1");
    s.proxy_port = proxy.port();
    s.proxy_user = QStringLiteral("alice");
    s.proxy_password = QStringLiteral("pw");

    form->ExecuteConsoleCommand(QStringLiteral("/URLCONNECT irc://127.0.0.1:") +
                                QString::number(server.port()) + QStringLiteral("/test"));
    ASSERT_TRUE(watcher.waitFor(":viaproxy!")) << form->Console().Text().toStdString();
    watcher.send("PRIVMSG #test :hello proxied");
    ASSERT_EQ(sessions.servers().windows().size(), 1u);
    server::TservWin &window = *sessions.servers().windows().front();
    KIVO_TRY_VERIFY(window.ChannelWindows().size() == 1u);
    // DCC still goes straight: the console says so once.
    EXPECT_TRUE(
        consoleHas(*form, QStringLiteral("[firewall]: IRC connections go through the proxy, DCC does not")));
    // A proxied connection is not one the ident server answers for.
    EXPECT_FALSE(link.Services().OwnsConnection(QHostAddress::LocalHost, server.port(), 0));
}

} // namespace
} // namespace kivo

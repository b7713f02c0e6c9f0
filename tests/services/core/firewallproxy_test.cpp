// The firewall proxy's line protocol against a telnet-style client, with a fake firewall that
// shows the bytes it gets and with the real proxies of Debian in front of ngircd.
#include "services/core/firewallproxy.h"

#include "settings/settings.h"
#include "support/ngircdserver.h"
#include "support/proxyserver.h"
#include "support/wait.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using kivo::services::FirewallProxy;
using kivo::test::NgircdServer;
using kivo::test::ProxyServer;

struct Client
{
    QTcpSocket socket;
    QByteArray received;
    explicit Client(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    void send(const QByteArray &bytes) { socket.write(bytes); }
    bool waitFor(const QByteArray &part, int timeoutMs = 10000)
    {
        return kivo::test::waitUntil([&] { return received.contains(part); }, timeoutMs);
    }
    bool waitClosed()
    {
        return kivo::test::waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
    }
};

// A firewall that keeps what it is sent and answers with `answer` once `expect` bytes came.
struct FakeFirewall
{
    QTcpServer server;
    std::unique_ptr<QTcpSocket> peer;
    QByteArray received;
    QByteArray answer;
    qsizetype expect = 9;
    bool answered = false;
    FakeFirewall()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            peer.reset(server.nextPendingConnection());
            QObject::connect(peer.get(), &QTcpSocket::readyRead, [this] {
                received += peer->readAll();
                if (!answered && received.size() >= expect) {
                    answered = true;
                    peer->write(answer);
                }
            });
        });
    }
};

class FirewallProxyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        record.proxy_enabled = true;
        record.proxy_host = QStringLiteral("127.0.0.1");
        proxy = std::make_unique<FirewallProxy>(record, [this](const QString &line) { console << line; });
        proxy->LineTimeoutMs = 2000;
        ASSERT_TRUE(proxy->Start(0));
    }
    bool consoleHas(const QString &line) const { return console.contains(line); }

    kivo::settings record;
    QStringList console;
    std::unique_ptr<FirewallProxy> proxy;
};

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

TEST_F(FirewallProxyTest, Socks4GetsTheNineBytesAndTheTunnelRelaysBothWays)
{
    FakeFirewall firewall;
    firewall.answer = bytes({0, 90, 0, 0, 0, 0, 0, 0});
    record.proxy_type = 0;
    record.proxy_port = firewall.server.serverPort();
    Client c(proxy->Port());
    ASSERT_TRUE(c.waitFor("PROXY_ENG: READY..\r\n"));
    c.send("HOST 10.0.0.1\nPORT 6667\nCONNECT\n");
    ASSERT_TRUE(c.waitFor("PROXY_ENG: CONNECT: 10.0.0.1:6667\r\n"));
    KIVO_TRY_VERIFY(firewall.answered);
    EXPECT_EQ(firewall.received.toHex(' '), bytes({4, 1, 26, 11, 10, 0, 0, 1, 0}).toHex(' '));
    EXPECT_TRUE(consoleHas(QStringLiteral("[firewall]: incoming request.")));
    EXPECT_TRUE(consoleHas(QStringLiteral("[firewall]: host 10.0.0.1 -> IP(10.0.0.1)")));

    c.send("from the client\n");
    KIVO_TRY_VERIFY(firewall.received.endsWith("from the client\n"));
    firewall.peer->write("from the destination\n");
    ASSERT_TRUE(c.waitFor("from the destination\n"));
    c.socket.disconnectFromHost();
    KIVO_TRY_VERIFY(consoleHas(QStringLiteral("[firewall]: done")));
}

TEST_F(FirewallProxyTest, QuitEndsTheRequest)
{
    Client c(proxy->Port());
    ASSERT_TRUE(c.waitFor("PROXY_ENG: READY.."));
    c.send("QUIT\r\n");
    ASSERT_TRUE(c.waitClosed());
    KIVO_TRY_VERIFY(consoleHas(QStringLiteral("[firewall]: done")));
}

TEST_F(FirewallProxyTest, ARefusalOrAnUnreachableFirewallFails)
{
    FakeFirewall firewall;
    firewall.answer = bytes({0, 91, 0, 0, 0, 0, 0, 0});
    record.proxy_port = firewall.server.serverPort();
    {
        Client c(proxy->Port());
        c.send("HOST 10.0.0.1\nPORT 6667\nCONNECT\nnever relayed\n");
        ASSERT_TRUE(c.waitFor("PROXY_ENG: CONNECT FAIL:\r\n"));
        ASSERT_TRUE(c.waitClosed());
        EXPECT_FALSE(firewall.received.contains("never relayed"));
    }
    EXPECT_TRUE(consoleHas(QStringLiteral("[firewall]: failed to connect")));
    EXPECT_TRUE(consoleHas(QStringLiteral(
        "[firewall exception]: The proxy refused the connection (SOCKS 4 request rejected or failed)")));

    record.proxy_port = NgircdServer::freePort(); // nobody listens there
    Client c(proxy->Port());
    c.send("HOST 10.0.0.1\nPORT 6667\nCONNECT\n");
    ASSERT_TRUE(c.waitFor("PROXY_ENG: CONNECT FAIL:\r\n"));
}

TEST_F(FirewallProxyTest, ASilentClientTimesOut)
{
    proxy->LineTimeoutMs = 100;
    Client c(proxy->Port());
    ASSERT_TRUE(c.waitClosed());
    EXPECT_TRUE(consoleHas(QStringLiteral("[firewall exception]: no request in time")));
}

TEST_F(FirewallProxyTest, OnlyLoopbackIsListenedOn)
{
    FirewallProxy other(record, [](const QString &) {});
    EXPECT_FALSE(other.Start(0, QHostAddress::Any));
    EXPECT_FALSE(other.IsActive());
}

struct RealProxyCase
{
    const char *name;
    ProxyServer::Kind kind;
    int type; // proxy_type
    const char *user;
    const char *password;
};

class ThroughRealProxies : public ::testing::TestWithParam<RealProxyCase>
{
};

// A client asks for ngircd through the service, then registers through the tunnel.
TEST_P(ThroughRealProxies, ReachIrc)
{
    const RealProxyCase &c = GetParam();
    if (!NgircdServer::isAvailable() || !ProxyServer::isAvailable(c.kind))
        GTEST_SKIP() << "ngircd or " << ProxyServer::programName(c.kind).toStdString() << " is not installed";
    NgircdServer irc;
    ASSERT_TRUE(irc.start()) << irc.errorString().toStdString();
    ProxyServer server;
    ASSERT_TRUE(server.start({c.kind, c.user, c.password, {irc.port()}}))
        << server.errorString().toStdString();

    kivo::settings record;
    record.proxy_type = c.type;
    record.proxy_host = QStringLiteral("127.0.0.1");
    record.proxy_port = server.port();
    record.proxy_user = QString::fromUtf8(c.user);
    record.proxy_password = QString::fromUtf8(c.password);
    QStringList console;
    FirewallProxy proxy(record, [&](const QString &line) { console << line; });
    ASSERT_TRUE(proxy.Start(0));

    Client client(proxy.Port());
    client.send("HOST 127.0.0.1\nPORT " + QByteArray::number(irc.port()) + "\nCONNECT\n");
    ASSERT_TRUE(client.waitFor("PROXY_ENG: CONNECT: 127.0.0.1:")) << console.join(u'\n').toStdString();
    client.send("NICK tunnel\r\nUSER tunnel 0 * :Tunnel\r\n");
    ASSERT_TRUE(client.waitFor(" 001 tunnel "))
        << client.received.toStdString() << console.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ThroughRealProxies,
    ::testing::Values(RealProxyCase{"MicrosocksSocks5", ProxyServer::Microsocks, 1, "", ""},
                      RealProxyCase{"MicrosocksSocks5WithUser", ProxyServer::Microsocks, 1, "alice", "pw"},
                      RealProxyCase{"DanteSocks4", ProxyServer::Dante, 0, "", ""},
                      RealProxyCase{"DanteSocks5", ProxyServer::Dante, 1, "", ""},
                      RealProxyCase{"TinyproxyHttp", ProxyServer::Tinyproxy, 2, "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ThroughRealProxiesRefused, AWrongPasswordFails)
{
    if (!ProxyServer::isAvailable(ProxyServer::Microsocks))
        GTEST_SKIP() << "microsocks is not installed";
    ProxyServer server;
    ASSERT_TRUE(server.start({ProxyServer::Microsocks, "alice", "pw", {}}))
        << server.errorString().toStdString();
    kivo::settings record;
    record.proxy_type = 1;
    record.proxy_host = QStringLiteral("127.0.0.1");
    record.proxy_port = server.port();
    record.proxy_user = QStringLiteral("alice");
    record.proxy_password = QStringLiteral("wrong");
    QStringList console;
    FirewallProxy proxy(record, [&](const QString &line) { console << line; });
    ASSERT_TRUE(proxy.Start(0));
    Client client(proxy.Port());
    client.send("HOST 127.0.0.1\nPORT 1\nCONNECT\n");
    ASSERT_TRUE(client.waitFor("PROXY_ENG: CONNECT FAIL:\r\n"));
    EXPECT_TRUE(
        console.contains(QStringLiteral("[firewall exception]: The proxy refused the user name or password")))
        << console.join(u'\n').toStdString();
}

} // namespace

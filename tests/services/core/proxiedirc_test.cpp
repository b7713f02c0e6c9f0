// IRC connections of the engine through the proxies of Debian (microsocks, dante, tinyproxy)
// to a real ngircd, plain and TLS, and the ident server answering for a live direct one.
#include "services/core/localservices.h"

#include "irc/ircsockettransport.h"
#include "irc/support/irceventrecorder.h"
#include "irc/tidirc.h"
#include "settings/settings.h"
#include "support/ngircdserver.h"
#include "support/proxyserver.h"
#include "support/rawircclient.h"
#include "support/wait.h"

#include <QSslConfiguration>
#include <QTcpSocket>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using kivo::irc::ProxyEndpoint;
using kivo::test::NgircdServer;
using kivo::test::ProxyServer;

#define WAIT_FOR(recorder, cond)                                                                             \
    ASSERT_TRUE(kivo::test::waitUntil([&] { return bool(cond); })) << #cond << "\n"                          \
                                                                   << (recorder).dump().toStdString()

struct ProxiedCase
{
    const char *name;
    ProxyServer::Kind kind;
    ProxyEndpoint::Type type;
    const char *user;
    const char *password;
    bool tls;
};

class ProxiedIrc : public ::testing::TestWithParam<ProxiedCase>
{
};

TEST_P(ProxiedIrc, JoinsAndTalks)
{
    const ProxiedCase &c = GetParam();
    if (!NgircdServer::isAvailable() || !ProxyServer::isAvailable(c.kind))
        GTEST_SKIP() << "ngircd or " << ProxyServer::programName(c.kind).toStdString() << " is not installed";
    NgircdServer irc;
    ASSERT_TRUE(irc.start({.tls = c.tls})) << irc.errorString().toStdString();
    const quint16 ircPort = c.tls ? irc.tlsPort() : irc.port();
    ProxyServer proxy;
    ASSERT_TRUE(proxy.start({c.kind, c.user, c.password, {ircPort}})) << proxy.errorString().toStdString();
    kivo::test::RawIrcClient watcher(irc.port());
    ASSERT_TRUE(watcher.registerAs("watcher", "#proxied"));

    kivo::irc::TIdIRC engine;
    kivo::test::IrcEventRecorder events(engine, {"OnReceive", "OnRaw"});
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificate(irc.certificate());
    auto transport = std::make_unique<kivo::irc::IrcSocketTransport>(c.tls, tls);
    ProxyEndpoint endpoint;
    endpoint.type = c.type;
    endpoint.host = QStringLiteral("127.0.0.1");
    endpoint.port = proxy.port();
    endpoint.user = QString::fromUtf8(c.user);
    endpoint.password = QString::fromUtf8(c.password);
    transport->setProxy(endpoint);
    kivo::irc::IrcSocketTransport *raw = transport.get();
    engine.SetTransport(std::move(transport));
    engine.Host = QStringLiteral("127.0.0.1");
    engine.Port = ircPort;
    engine.SetNick("proxied");
    engine.Username = "kivo";
    engine.RealName = "Kivo";
    engine.ConnectTimeout = 10000;
    engine.Connect();
    WAIT_FOR(events, engine.State() == kivo::irc::irsOnline);
    EXPECT_TRUE(raw->isProxied());
    EXPECT_EQ(raw->peerPort(), proxy.port());
    if (c.tls) {
        EXPECT_EQ(engine.PeerCertificate(), irc.certificate());
    }
    engine.SendJoin("#proxied");
    ASSERT_TRUE(watcher.waitFor(":proxied!"));
    engine.SendPrivmsg("#proxied", "hello through the proxy");
    ASSERT_TRUE(watcher.waitFor("PRIVMSG #proxied :hello through the proxy"));
    watcher.send("PRIVMSG #proxied :hello back");
    WAIT_FOR(events, events.has("OnMessage watcher #proxied hello back"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProxiedIrc,
    ::testing::Values(
        ProxiedCase{"MicrosocksSocks5", ProxyServer::Microsocks, ProxyEndpoint::Socks5, "", "", false},
        ProxiedCase{"MicrosocksSocks5WithUserTls", ProxyServer::Microsocks, ProxyEndpoint::Socks5, "alice",
                    "pw", true},
        ProxiedCase{"DanteSocks4", ProxyServer::Dante, ProxyEndpoint::Socks4, "", "", false},
        ProxiedCase{"DanteSocks4Tls", ProxyServer::Dante, ProxyEndpoint::Socks4, "", "", true},
        ProxiedCase{"DanteSocks5Tls", ProxyServer::Dante, ProxyEndpoint::Socks5, "", "", true},
        ProxiedCase{"TinyproxyHttp", ProxyServer::Tinyproxy, ProxyEndpoint::Http, "", "", false},
        ProxiedCase{"TinyproxyHttpTls", ProxyServer::Tinyproxy, ProxyEndpoint::Http, "", "", true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ProxiedIrcRefused, AProxyThatRefusesFailsTheConnectWithItsReason)
{
    if (!ProxyServer::isAvailable(ProxyServer::Microsocks))
        GTEST_SKIP() << "microsocks is not installed";
    ProxyServer proxy;
    ASSERT_TRUE(proxy.start({ProxyServer::Microsocks, "", "", {}})) << proxy.errorString().toStdString();
    kivo::irc::TIdIRC engine;
    kivo::test::IrcEventRecorder events(engine);
    auto transport = std::make_unique<kivo::irc::IrcSocketTransport>(false);
    transport->setProxy(
        ProxyEndpoint{ProxyEndpoint::Socks5, QStringLiteral("127.0.0.1"), proxy.port(), {}, {}});
    engine.SetTransport(std::move(transport));
    engine.Host = QStringLiteral("127.0.0.1");
    engine.Port = NgircdServer::freePort(); // nobody listens there
    engine.SetNick("refused");
    engine.ConnectTimeout = 10000;
    engine.Connect();
    WAIT_FOR(events, events.dump().contains("OnSocketError"));
    EXPECT_THAT(events.dump().toStdString(), ::testing::HasSubstr("(reported by the proxy)"));
}

// The ident server answers for a live direct connection with its pair of ports and to its
// server's address only.
TEST(IdentForALiveConnection, AnswersTheOwnPairOnly)
{
    if (!NgircdServer::isAvailable())
        GTEST_SKIP() << "ngircd is not installed";
    NgircdServer irc;
    ASSERT_TRUE(irc.start()) << irc.errorString().toStdString();
    kivo::settings record;
    record.IDENTD_port = 0;
    QStringList console;
    kivo::services::RemoteConsole::Console access;
    access.WriteLine = [&](const QString &line) { console << line; };
    kivo::services::LocalServices services(record, access, {QHostAddress::LocalHost, 0});
    ASSERT_TRUE(services.SetIdentServer(true)) << console.join(u'\n').toStdString();

    kivo::irc::TIdIRC engine;
    kivo::test::IrcEventRecorder events(engine);
    std::unique_ptr<kivo::irc::IrcTransport> transport = services.MakeIrcTransport(false);
    auto *socket = dynamic_cast<kivo::irc::IrcSocketTransport *>(transport.get());
    ASSERT_NE(socket, nullptr);
    engine.SetTransport(std::move(transport));
    engine.Host = QStringLiteral("127.0.0.1");
    engine.Port = irc.port();
    engine.SetNick("identme");
    engine.Connect();
    WAIT_FOR(events, engine.State() == kivo::irc::irsOnline);

    const auto ask = [&](const QByteArray &query) {
        QTcpSocket s;
        QByteArray answer;
        QObject::connect(&s, &QTcpSocket::readyRead, [&] { answer += s.readAll(); });
        s.connectToHost(QHostAddress::LocalHost, services.Ident().Port());
        s.write(query);
        kivo::test::waitUntil([&] { return answer.endsWith("\r\n"); });
        kivo::test::waitUntil([&] { return s.state() == QAbstractSocket::UnconnectedState; });
        return answer;
    };
    const QByteArray pair = QByteArray::number(irc.port()) + ", " + QByteArray::number(socket->localPort());
    EXPECT_EQ(ask(pair + "\r\n"), pair + " : USERID : UNIX : default\r\n");
    const QByteArray other =
        QByteArray::number(irc.port() + 1) + ", " + QByteArray::number(socket->localPort());
    EXPECT_EQ(ask(other + "\r\n"), other + " : ERROR : NO-USER\r\n");
    EXPECT_EQ(ask("6667, 99999\r\n"), QByteArray("6667, 99999 : ERROR : INVALID-PORT\r\n"));
    // A line longer than a query may be is answered once and the connection ends.
    EXPECT_EQ(ask(QByteArray(2000, '1')), QByteArray("0, 0 : ERROR : UNKNOWN-ERROR\r\n"));
    // Disconnected: no longer its connection.
    engine.Disconnect(true);
    EXPECT_EQ(ask(pair + "\r\n"), pair + " : ERROR : NO-USER\r\n");
}

} // namespace

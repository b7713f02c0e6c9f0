// The engine against a real ngircd on 127.0.0.1: registration (with a server password),
// the nick fallback, channel traffic between two engines, CTCP, and TLS.
#include "irc/support/irceventrecorder.h"
#include "irc/tidirc.h"
#include "support/ngircdserver.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <memory>

using namespace kivo::irc;
using kivo::test::IrcEventRecorder;
using kivo::test::NgircdServer;

namespace {

// One engine with its events recorded as printable lines.
struct Client
{
    std::unique_ptr<TIdIRC> irc = std::make_unique<TIdIRC>();
    IrcEventRecorder events{*irc, {"OnReceive", "OnRaw"}};

    explicit Client(const QByteArray &nick, const QByteArray &alt = "alt")
    {
        irc->Host = QStringLiteral("127.0.0.1");
        irc->SetNick(nick);
        irc->AltNick = alt;
        irc->Username = "kivo";
        irc->RealName = "Kivo test";
    }

    void connect(quint16 port, const QByteArray &password = {})
    {
        irc->Port = port;
        irc->Password = password;
        irc->Connect();
    }
    bool has(const QByteArray &event) const { return events.has(event); }
    QByteArrayList sent() const { return events.of("OnSend"); }
    TIdIRCChannel *channel(const QByteArray &name) { return irc->Channels().Find(name); }
    // The member's operator (1) and voice (2) flags, whatever ranks the server's PREFIX gives
    // them; -1 when not listed, -2 without the channel.
    int flags(const QByteArray &chan, const QByteArray &nick)
    {
        TIdIRCChannel *c = channel(chan);
        if (!c)
            return -2;
        const int flags = c->Names.FlagsOf(nick);
        if (flags < 0)
            return flags;
        const MemberPrefixes &table = c->Prefixes();
        return (flags & table.FlagOfMode('o') ? 1 : 0) | (flags & table.FlagOfMode('v') ? 2 : 0);
    }
    std::string dump() const { return events.dump().toStdString(); }
};

// A bare client on a plain socket that watches a channel: it registers, joins, answers PING
// and keeps every line it reads.
struct Watcher
{
    QTcpSocket socket;
    QByteArrayList lines;
    QByteArray partial;

    Watcher(quint16 port, const QByteArray &nick, const QByteArray &channel)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            partial += socket.readAll();
            qsizetype end;
            while ((end = partial.indexOf("\r\n")) >= 0) {
                const QByteArray line = partial.left(end);
                partial.remove(0, end + 2);
                if (line.startsWith("PING "))
                    send("PONG " + line.mid(5));
                lines << line;
            }
        });
        socket.connectToHost(QHostAddress::LocalHost, port);
        send("NICK " + nick);
        send("USER watcher 0 * :Watcher");
        send("JOIN " + channel);
    }
    void send(const QByteArray &line) { socket.write(line + "\r\n"); }
    bool saw(const QByteArray &part) const
    {
        return std::any_of(lines.begin(), lines.end(), [&](const QByteArray &l) { return l.contains(part); });
    }
    std::string dump() const { return lines.join('\n').toStdString(); }
};

class Integration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!NgircdServer::isAvailable())
            GTEST_SKIP() << "ngircd is not installed";
    }
    NgircdServer server;
};

#define WAIT_FOR(client, cond)                                                                               \
    ASSERT_TRUE(kivo::test::waitUntil([&] { return bool(cond); })) << #cond << "\n" << (client).dump()

TEST_F(Integration, TwoEnginesTalkThroughARealServer)
{
    ASSERT_TRUE(server.start({.password = "sekrit"})) << server.errorString().toStdString();

    Client a("alice");
    a.connect(server.port(), "sekrit");
    WAIT_FOR(a, a.irc->State() == irsOnline);
    EXPECT_EQ(a.sent().value(0), "PASS sekrit");
    EXPECT_EQ(a.irc->ServerName(), "irc.kivo.test");

    // The second engine wants the first one's nick: 433 moves it to its AltNick.
    Client b("alice", "bob");
    b.connect(server.port(), "sekrit");
    WAIT_FOR(b, b.irc->State() == irsOnline);
    EXPECT_EQ(b.irc->GetNick(), "bob");
    EXPECT_TRUE(b.has("OnError srv:irc.kivo.test 433 [* alice :Nickname already in use]")) << b.dump();
    EXPECT_TRUE(b.sent().contains("NICK bob")) << b.dump();

    a.irc->SendJoin("#kivo");
    WAIT_FOR(a, a.has("OnJoined #kivo") && a.channel("#kivo") && a.flags("#kivo", "alice") == 1);
    b.irc->SendJoin("#KIVO");
    WAIT_FOR(b, b.channel("#kivo") && b.channel("#kivo")->Names.Count() == 2);
    EXPECT_EQ(b.flags("#kivo", "alice"), 1);
    EXPECT_EQ(b.flags("#kivo", "bob"), 0);
    WAIT_FOR(a, a.has("OnJoin bob #kivo") && a.flags("#kivo", "bob") == 0);

    a.irc->SendPrivmsg("#kivo", "hello :)");
    a.irc->SendNotice("bob", "psst");
    a.irc->SendAction("#kivo", "waves");
    a.irc->SendCtcpQuery("bob", "VERSION", "");
    // B's record keeps the name as its own JOIN carried it.
    WAIT_FOR(b, b.has("OnMessage alice #KIVO hello :)") && b.has("OnNotice alice nil psst") &&
                    b.has("OnAction alice #KIVO waves") && b.has("OnCTCPQuery alice nil VERSION []"));
    WAIT_FOR(a, a.has("OnCTCPReply bob nil VERSION [Kivo version 1.8.0]"));

    a.irc->SendMode("#kivo", "+o", "bob");
    WAIT_FOR(a, a.flags("#kivo", "bob") == 1);
    WAIT_FOR(b, b.flags("#kivo", "bob") == 1);
    a.irc->SendMode("#kivo", "+v", "bob");
    WAIT_FOR(a, a.flags("#kivo", "bob") == 3);
    WAIT_FOR(b, b.flags("#kivo", "bob") == 3);

    a.irc->SendKick("#kivo", "bob", "out");
    WAIT_FOR(b, b.has("OnKicked alice #KIVO 2") && !b.channel("#kivo"));
    WAIT_FOR(a, a.flags("#kivo", "bob") == -1);

    b.irc->SendJoin("#kivo");
    WAIT_FOR(a, a.flags("#kivo", "bob") == 0);
    b.irc->SendPart("#kivo", "bye");
    WAIT_FOR(a, a.flags("#kivo", "bob") == -1);
    WAIT_FOR(b, !b.channel("#kivo"));

    b.irc->SendJoin("#kivo");
    WAIT_FOR(b, b.channel("#kivo") && b.channel("#kivo")->Names.Count() == 2);
    b.irc->SetNick("bobby");
    WAIT_FOR(b, b.irc->GetNick() == "bobby" && b.flags("#kivo", "bobby") == 0);
    WAIT_FOR(a, a.flags("#kivo", "bobby") == 0 && a.flags("#kivo", "bob") == -1);

    a.irc->SetNick("alicia");
    WAIT_FOR(b, b.flags("#kivo", "alicia") == 1 && b.flags("#kivo", "alice") == -1);
    WAIT_FOR(a, a.irc->GetNick() == "alicia" && a.flags("#kivo", "alicia") == 1);

    b.irc->SendQuit("done");
    WAIT_FOR(a, a.flags("#kivo", "bobby") == -1 && a.channel("#kivo")->Names.Count() == 1);
    WAIT_FOR(b, b.has("OnDisconnected") && b.irc->State() == irsDisconnected);
}

TEST_F(Integration, RegistersOverTls)
{
    ASSERT_TRUE(server.start({.password = "sekrit", .tls = true})) << server.errorString().toStdString();

    // The caller trusts the test server's certificate.
    Client trusted("tlsuser");
    trusted.irc->UseSSL = true;
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificate(server.certificate());
    trusted.irc->SslConfiguration = conf;
    trusted.connect(server.tlsPort(), "sekrit");
    WAIT_FOR(trusted, trusted.irc->State() == irsOnline);
    EXPECT_EQ(trusted.irc->PeerCertificate(), server.certificate());
    trusted.irc->SendJoin("#tls");
    WAIT_FOR(trusted, trusted.has("OnJoined #tls") && trusted.flags("#tls", "tlsuser") == 1);

    // Without trust the caller is asked; refusing ends the attempt, accepting goes on.
    Client asked("askme");
    asked.irc->UseSSL = true;
    QSslCertificate seen;
    bool accept = false;
    int asks = 0;
    asked.irc->OnSslErrors = [&](TIdIRC *, const QSslCertificate &peer, const QList<QSslError> &errors,
                                 const kivo::irc::IrcTransport::SslAnswer &answer) {
        ++asks;
        seen = peer;
        EXPECT_FALSE(errors.isEmpty());
        answer(accept);
    };
    QString socketError;
    asked.irc->OnSocketError = [&](TIdIRC *, const QString &e) { socketError = e; };
    asked.connect(server.tlsPort(), "sekrit");
    WAIT_FOR(asked, asks == 1 && !socketError.isEmpty());
    EXPECT_EQ(seen, server.certificate());
    EXPECT_NE(asked.irc->State(), irsOnline);

    accept = true;
    asked.irc->Connect();
    WAIT_FOR(asked, asked.irc->State() == irsOnline);
    EXPECT_EQ(asks, 2);
}

// Over IPv6 the local address is text such as "::1": registration still completes.
TEST_F(Integration, RegistersOverIpv6Loopback)
{
    ASSERT_TRUE(server.start({.ipv6 = true})) << server.errorString().toStdString();
    Client client("six");
    client.irc->Host = QStringLiteral("::1");
    client.connect(server.port());
    WAIT_FOR(client, client.irc->State() == irsOnline);
    EXPECT_EQ(client.sent().value(1), "USER kivo 0::1 0::1 :Kivo test");
    EXPECT_TRUE(client.events.linesStartingWith("OnError").isEmpty()) << client.dump();
}

// A QUIT written just before the connection is closed reaches the server: the other members
// of the channel see it with its reason, however the engine closes.
TEST_F(Integration, AQuitJustBeforeTheCloseIsDelivered)
{
    ASSERT_TRUE(server.start({.tls = true})) << server.errorString().toStdString();
    Watcher watcher(server.port(), "watcher", "#quit");
    ASSERT_TRUE(kivo::test::waitUntil([&] { return watcher.saw(" 366 "); })) << watcher.dump();

    struct Case
    {
        const char *nick;
        bool tls;
        bool destroy; // destroy the engine instead of calling Disconnect
    };
    for (const Case &c :
         {Case{"plain", false, false}, Case{"gone", false, true}, Case{"secure", true, false}}) {
        SCOPED_TRACE(c.nick);
        Client client(c.nick);
        if (c.tls) {
            client.irc->UseSSL = true;
            QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
            conf.addCaCertificate(server.certificate());
            client.irc->SslConfiguration = conf;
        }
        client.connect(c.tls ? server.tlsPort() : server.port());
        WAIT_FOR(client, client.irc->State() == irsOnline);
        client.irc->SendJoin("#quit");
        ASSERT_TRUE(kivo::test::waitUntil([&] { return watcher.saw(":" + QByteArray(c.nick) + "!"); }))
            << watcher.dump();

        // No return to the event loop between the QUIT and the close.
        client.irc->SendQuit("bye from " + QByteArray(c.nick));
        if (c.destroy)
            client.irc.reset();
        else
            client.irc->Disconnect(true);
        // Whatever the server reports for the quit, then the reason it carries.
        const QByteArray prefix = ":" + QByteArray(c.nick) + "!";
        ASSERT_TRUE(kivo::test::waitUntil([&] {
            return std::any_of(watcher.lines.begin(), watcher.lines.end(), [&](const QByteArray &l) {
                return l.startsWith(prefix) && l.contains(" QUIT ");
            });
        })) << watcher.dump();
        // ngircd passes a client's own quit reason on in double quotes.
        EXPECT_TRUE(watcher.saw(" QUIT :\"bye from " + QByteArray(c.nick) + '"')) << watcher.dump();
    }
}

// A host that drops packets never answers a connection attempt. A listening socket whose
// backlog is full does the same on loopback: the attempt gets no answer until the system
// gives up after minutes, unless the engine's ConnectTimeout ends it first.
TEST_F(Integration, ConnectTimeoutEndsAnAttemptThatGetsNoAnswer)
{
    QTcpServer silent;
    silent.setListenBacklogSize(0);
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    silent.pauseAccepting();
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    for (int i = 0; i < 3; ++i) {
        fillers.push_back(std::make_unique<QTcpSocket>());
        fillers.back()->connectToHost(QHostAddress::LocalHost, silent.serverPort());
        if (i == 0) {
            ASSERT_TRUE(kivo::test::waitUntil(
                [&] { return fillers.back()->state() == QAbstractSocket::ConnectedState; }));
        }
    }

    Client client("late");
    client.irc->ConnectTimeout = 300;
    client.connect(silent.serverPort());
    WAIT_FOR(client, client.has("OnSocketError Connection timed out.") || client.has("OnConnect"));
    if (client.has("OnConnect"))
        GTEST_SKIP() << "this system completes connections beyond a full backlog";
    EXPECT_EQ(client.irc->State(), irsConnecting);
    EXPECT_FALSE(client.irc->Connected());
}

// The ping check takes a dead line down without a disconnect event and connects again.
TEST_F(Integration, CloseSocketThenConnectAgain)
{
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    Client client("pinger");
    client.connect(server.port());
    WAIT_FOR(client, client.irc->State() == irsOnline);
    client.irc->CloseSocket();
    EXPECT_FALSE(client.irc->Connected());
    client.irc->Connect();
    WAIT_FOR(client, client.irc->State() == irsOnline);
    client.irc->SendJoin("#back");
    WAIT_FOR(client, client.has("OnJoined #back"));
    EXPECT_TRUE(client.events.linesStartingWith("OnDisconnect").isEmpty()) << client.dump();
}

} // namespace

// The engine against a real ngircd on 127.0.0.1: registration (with a server password),
// the nick fallback, channel traffic between two engines, CTCP, and TLS.
#include "irc/support/irceventrecorder.h"
#include "irc/tidirc.h"
#include "support/ngircdserver.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QSslConfiguration>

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
    int flags(const QByteArray &chan, const QByteArray &nick)
    {
        TIdIRCChannel *c = channel(chan);
        return c ? c->Names.FlagsOf(nick) : -2;
    }
    std::string dump() const { return events.dump().toStdString(); }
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
                                 bool &go) {
        ++asks;
        seen = peer;
        EXPECT_FALSE(errors.isEmpty());
        go = accept;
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

} // namespace

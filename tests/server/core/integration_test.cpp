// A server window against a real ngircd on 127.0.0.1: connect, join, and a second raw
// client's messages and actions in the channel and query windows with their templates; the
// certificate question of a TLS server (refused: the client never writes a byte; accepted: it
// registers); a line lost while the server stays up (cut, or killed by an operator) is
// restored and the channels rejoined; a server gone for good ends in five failed attempts and
// the give-up line; the ping check against the server's real PONG and over a dead link;
// closing a window on a live connection. Without ngircd: a listener that drops every
// connection it takes gets five attempts with growing gaps, and no more.
#include "server/support/servertest.h"

#include "conversation/core/chanmodesmodel.h"
#include "conversation/core/tchatwin.h"
#include "conversation/core/tquerywin.h"
#include "support/inspircdserver.h"
#include "support/ngircdserver.h"
#include "support/rawircclient.h"
#include "support/tempdatadir.h"
#include "support/wait.h"
#include "textview/core/formatcodes.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace kivo;
using namespace kivo::test;
using kivo::server::ConnectionManager;
using kivo::server::TservWin;
using ::testing::Contains;
using ::testing::IsEmpty;

namespace {

// A relay on a free loopback port in front of the server. cut() drops every connection relayed
// so far, as a broken line would (each end sees its peer go); freeze() keeps them open but lets
// nothing through any more, not even the end of a connection, as a dead link does. Later
// connections are relayed as before.
class LineRelay
{
public:
    explicit LineRelay(quint16 target) : m_target(target)
    {
        m_listener.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_listener, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *client = m_listener.nextPendingConnection())
                relay(client);
        });
    }
    quint16 port() const { return m_listener.serverPort(); }
    void cut()
    {
        for (QTcpSocket *s : std::exchange(m_sockets, {})) {
            s->abort();
            s->deleteLater();
        }
    }
    void freeze() { m_frozen = m_sockets; }
    // Connections from now on go to `target`.
    void retarget(quint16 target) { m_target = target; }

private:
    void pump(QTcpSocket *from, QTcpSocket *to)
    {
        if (m_frozen.contains(from))
            from->readAll(); // lost on the way
        else if (to->state() == QAbstractSocket::ConnectedState)
            to->write(from->readAll());
    }
    void relay(QTcpSocket *client)
    {
        auto *server = new QTcpSocket(&m_listener);
        m_sockets << client << server;
        QObject::connect(server, &QTcpSocket::connected, [=, this] { pump(client, server); });
        QObject::connect(client, &QTcpSocket::readyRead, [=, this] { pump(client, server); });
        QObject::connect(server, &QTcpSocket::readyRead, [=, this] { pump(server, client); });
        // One end going takes the other with it, unless the link is dead.
        QObject::connect(client, &QTcpSocket::disconnected, [=, this] {
            if (!m_frozen.contains(client))
                server->disconnectFromHost();
        });
        QObject::connect(server, &QTcpSocket::disconnected, [=, this] {
            if (!m_frozen.contains(server))
                client->disconnectFromHost();
        });
        server->connectToHost(QHostAddress::LocalHost, m_target);
    }

    QList<QTcpSocket *> m_sockets;
    QList<QTcpSocket *> m_frozen;
    quint16 m_target;
    QTcpServer m_listener; // last: the sockets it owns go before the lists they are in
};

// A listener on a free loopback port that closes every connection as soon as it has accepted
// it, as a throttling or banning server does.
class ClosingListener
{
public:
    ClosingListener()
    {
        m_listener.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_listener, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *client = m_listener.nextPendingConnection()) {
                ++accepted;
                client->close();
                client->deleteLater();
            }
        });
    }
    quint16 port() const { return m_listener.serverPort(); }
    int accepted = 0;

private:
    QTcpServer m_listener;
};

class SessionIntegration : public ServerWindowTest
{
protected:
    void SetUp() override
    {
        if (!NgircdServer::isAvailable())
            GTEST_SKIP() << "ngircd is not installed";
        session.settings.dcc_autodetectip = false;
    }
    // A window on real sockets, and on the event loop's timers unless `manualClock`: then the
    // window's timers move only with session.clock (TRY runs what is due at once, such as
    // the next restore attempt), so no ping check or network detection comes in between.
    TservWin &realWindow(bool manualClock = false)
    {
        TservWin::Environment env = session.environment();
        env.Transports = nullptr;
        if (!manualClock)
            env.Clock = nullptr;
        session.server = std::make_unique<TservWin>(env, QStringLiteral("127.0.0.1"));
        // Everything the engine writes, beside the window's own use of it.
        auto previous = session.server->IRC.OnSend;
        session.server->IRC.OnSend = [this, previous](kivo::irc::TIdIRC *irc, const QByteArray &line) {
            written << line;
            previous(irc, line);
        };
        return *session.server;
    }
    bool serverShows(const QByteArray &part) const
    {
        const QByteArrayList lines = session.serverLines();
        return std::any_of(lines.begin(), lines.end(), [&](const QByteArray &l) { return l.contains(part); });
    }
    // Polls with the window's manual clock running what falls due.
    bool until(const std::function<bool()> &done)
    {
        return waitUntil([&] {
            session.clock->runDue();
            return done();
        });
    }
    // The same, and whenever a restore attempt waits, the clock moves on by its gap (noted in
    // `gaps`).
    bool untilRetrying(QList<int> &gaps, const std::function<bool()> &done)
    {
        return waitUntil([&] {
            const int gap = session.win().Connection().PendingRetryGapMs();
            if (gap > 0) {
                gaps << gap;
                session.clock->advance(gap);
            } else {
                session.clock->runDue();
            }
            return done();
        });
    }
    QByteArrayList restoreLines() const
    {
        QByteArrayList lines;
        for (const QByteArray &line : session.serverLines()) {
            if (line.startsWith("[CONNECTION]"))
                lines << line;
        }
        return lines;
    }
    // A window on the manual clock as "me" on the server (through `port` when given), in
    // #kivo with bob; null when that fails.
    TservWin *inChannelWithBob(RawIrcClient &bob, quint16 port = 0)
    {
        TservWin &w = realWindow(true);
        w.IRC.Port = port ? port : server.port();
        w.Connection().ConnectClick();
        if (!until([&] { return w.IRC.State() == kivo::irc::irsOnline; }))
            return nullptr;
        w.InputEnter(QStringLiteral("/join #kivo"));
        const auto members = [&] {
            return w.FindChannelWindow("#kivo") ? w.FindChannelWindow("#kivo")->UserCount : 0;
        };
        if (!until([&] { return members() == 1; }) || !bob.registerAs("bob", "#kivo") ||
            !until([&] { return members() == 2; }))
            return nullptr;
        return &w;
    }
    QByteArray action(const char *text) const { return session.c(cAction) + "> bob " + text; }

    NgircdServer server;
    QByteArrayList written;
};

#define TRY(cond) ASSERT_TRUE(until([&] { return bool(cond); })) << #cond

TEST_F(SessionIntegration, ARawClientsMessageReachesTheChannelWindow)
{
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    TservWin &w = realWindow();
    w.IRC.Port = server.port();
    w.Connection().ConnectClick();
    KIVO_TRY_VERIFY(w.IRC.State() == kivo::irc::irsOnline);
    EXPECT_TRUE(w.Connection().DisconnectEnabled());

    w.InputEnter(QStringLiteral("/join #kivo"));
    KIVO_TRY_VERIFY(w.FindChannelWindow("#kivo") && w.FindChannelWindow("#kivo")->UserCount == 1);
    Tchatwin *channel = w.FindChannelWindow("#kivo");
    EXPECT_TRUE(serverShows("Joining of channel #kivo succesfully completed."));
    EXPECT_EQ(channel->GetNickPrefix("me"), "@");

    RawIrcClient bob(server.port());
    ASSERT_TRUE(bob.registerAs("bob", "#kivo"));
    bob.send("PRIVMSG #kivo :hello from a raw client");
    const QByteArray expected =
        MessageLine(session.roles[cOthNick], "<bob>", session.roles[cMsg], "hello from a raw client");
    KIVO_TRY_VERIFY(channel->Lines().Lines().contains(expected));
    EXPECT_TRUE(channel->Lines().Lines().contains(session.c(cJoin) + "* bob has joined #kivo"));
    EXPECT_EQ(channel->UserCount, 2);
    EXPECT_TRUE(session.scripts.has(QStringLiteral("onMessage #kivo|bob|hello from a raw client")));

    // Disconnect: the QUIT reaches the server, and no restore follows.
    w.Connection().DisconnectClick();
    KIVO_TRY_VERIFY(bob.saw(":me!") && bob.saw(" QUIT :") &&
                    bob.saw(ConnectionManager::DefaultQuitMessage()));
    KIVO_TRY_VERIFY(w.Connection().ConnectEnabled() && !w.IRC.Connected());
    EXPECT_FALSE(serverShows("[CONNECTION]: Attempting to restore"));
}

// The mode editor's lines as a real server takes them: its list requests are answered, one
// MODE line sets modes with their key and limit, and the "-k+ key" form removes the key again.
TEST_F(SessionIntegration, TheModeEditorsLinesAreTakenByTheServer)
{
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    RawIrcClient bob(server.port());
    ASSERT_TRUE(inChannelWithBob(bob));
    TservWin &w = session.win();
    Tchatwin *channel = w.FindChannelWindow("#kivo");
    w.IRC.SendLine("MODE #kivo +b *!*@banned.example");
    TRY(bob.saw("MODE #kivo +b *!*@banned.example"));

    auto editor = std::make_unique<ChanModesModel>(*channel);
    ASSERT_TRUE(editor->Open());
    TRY(session.host.has("mode-list-end #kivo b") && session.host.has("mode-list-end #kivo I"));
    EXPECT_TRUE(session.host.has("mode-list #kivo b *!*@banned.example"));
    editor->SetChecked('m', true);
    editor->SetChecked('k', true);
    editor->KeyStr = QStringLiteral("sesame");
    editor->SetChecked('l', true);
    editor->Limit = QStringLiteral("5");
    editor->TopicText = QStringLiteral("Set by the editor");
    ASSERT_TRUE(editor->Apply());
    TRY(channel->ModeFlag('m') && channel->ModeFlag('k') && channel->UserLimit == 5);
    EXPECT_EQ(channel->ChannelKey, "sesame");
    TRY(bob.saw("TOPIC #kivo :Set by the editor"));
    EXPECT_EQ(bob.count(" MODE #kivo "), 2) << "the ban and the editor's one line";

    editor = std::make_unique<ChanModesModel>(*channel);
    ASSERT_TRUE(editor->Open());
    editor->SetChecked('k', false);
    editor->SetChecked('m', false);
    ASSERT_TRUE(editor->Apply());
    TRY(!channel->ModeFlag('k') && !channel->ModeFlag('m'));
    EXPECT_TRUE(channel->ModeFlag('l'));
}

TEST_F(SessionIntegration, ARefusedCertificateNeverSendsAByte)
{
    NgircdServer::Options options;
    options.tls = true;
    ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
    TservWin &w = realWindow();
    w.IRC.Port = server.tlsPort();
    w.UseSsl = true;
    session.host.certificateAnswer = false;
    w.Connection().ConnectClick();
    KIVO_TRY_VERIFY(serverShows("Socket Reason: "));
    EXPECT_TRUE(serverShows("Server is not responding?? hostname correct?"));
    EXPECT_TRUE(written.isEmpty()) << written.join('\n').toStdString();
    EXPECT_FALSE(w.IRC.Connected());
    // The question had the server's certificate.
    const QSslCertificate cert = server.certificate();
    EXPECT_TRUE(session.host.lastCertificate.subject.contains(QStringLiteral("CN=127.0.0.1")));
    EXPECT_TRUE(session.host.lastCertificate.issuer.contains(QStringLiteral("CN=127.0.0.1")));
    EXPECT_EQ(session.host.lastCertificate.validUntil, cert.expiryDate());
    const QByteArray hex = cert.digest(QCryptographicHash::Sha256).toHex().toUpper();
    EXPECT_EQ(session.host.lastCertificate.sha256Fingerprint.remove(u':'), QString::fromLatin1(hex));
    EXPECT_TRUE(session.host.lastCertificate.PromptText().startsWith(
        QStringLiteral("You received a certificate!\r\n\r\nFrom: ")));
}

TEST_F(SessionIntegration, AnAcceptedCertificateRegisters)
{
    NgircdServer::Options options;
    options.tls = true;
    ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
    TservWin &w = realWindow();
    w.IRC.Port = server.tlsPort();
    w.UseSsl = true;
    session.host.certificateAnswer = true;
    w.Connection().ConnectClick();
    KIVO_TRY_VERIFY(w.IRC.State() == kivo::irc::irsOnline);
    EXPECT_TRUE(serverShows("Using SSL"));
    EXPECT_FALSE(w.IRC.PeerCertificate().isNull());
}

// The certificate decision with a real TLS server and its self-signed certificate, through a
// relay that can drop the line and lead to another server: the question lists the reasons and
// waits; Yes once, then a restore and a new start connect without a question; a server with
// another certificate at the same address is asked about as changed, and a restore that meets
// it refuses without a question.
TEST_F(SessionIntegration, ACertificateAcceptedOnceIsRememberedAndAChangeIsCaught)
{
    NgircdServer::Options options;
    options.tls = true;
    ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
    NgircdServer other; // the same address, another certificate
    ASSERT_TRUE(other.start(options)) << other.errorString().toStdString();
    ASSERT_NE(other.certificate(), server.certificate());
    QTemporaryDir data;
    session.dataFolder = data.path();
    session.host.deferAnswers = true;
    LineRelay relay(server.tlsPort());
    const auto window = [&]() -> TservWin & {
        TservWin &w = realWindow(true);
        w.IRC.Port = relay.port();
        w.UseSsl = true;
        w.Connection().ConnectClick();
        return w;
    };
    const auto answerNext = [&](bool yes) {
        TRY(!session.host.openCertificateQuestions.isEmpty());
        session.host.openCertificateQuestions.takeFirst()(yes);
    };
    const auto online = [&] { return session.win().IRC.State() == kivo::irc::irsOnline; };

    TservWin *w = &window();
    answerNext(true);
    TRY(online());
    const kivo::server::CertificateQuestion asked = session.host.lastCertificateQuestion;
    EXPECT_THAT(asked.problems, Contains(QSslError(QSslError::SelfSignedCertificate).errorString()));
    EXPECT_THAT(asked.PromptText().toStdString(),
                ::testing::HasSubstr("The certificate is not trusted:\r\n- The certificate is self-signed"));
    EXPECT_FALSE(asked.changed());
    EXPECT_EQ(session.host.countStarting("certificate "), 1);

    // The line drops: the restore connects without a question.
    relay.cut();
    TRY(serverShows("[CONNECTION]: Upping line with 127.0.0.1.. attempt 1 of 5") && online());
    // A new start (a new window, the same data folder): no question either.
    w = &window();
    TRY(online());
    EXPECT_EQ(session.host.countStarting("certificate "), 1);

    // Another certificate at that address: asked about, as changed; No refuses it.
    relay.retarget(other.tlsPort());
    w = &window();
    answerNext(false);
    TRY(serverShows("Socket Reason: "));
    EXPECT_TRUE(session.host.lastCertificateQuestion.changed());
    EXPECT_THAT(session.host.lastCertificateQuestion.PromptText().toStdString(),
                ::testing::HasSubstr("certificate CHANGED"));
    EXPECT_FALSE(w->IRC.Connected());

    // A restore attempt that meets it refuses, with the line, and asks nothing.
    relay.retarget(server.tlsPort());
    w = &window();
    TRY(online());
    relay.retarget(other.tlsPort());
    const int questions = session.host.countStarting("certificate ");
    relay.cut();
    const QByteArray refused =
        "[CONNECTION]: The certificate of 127.0.0.1:" + QByteArray::number(relay.port()) +
        " is not the one accepted before: the connection is not restored. Connect again "
        "to look at it.";
    TRY(serverShows(refused) && w->Connection().ConnectEnabled());
    EXPECT_THAT(session.console.lines, Contains(refused));
    EXPECT_EQ(session.host.countStarting("certificate "), questions);
    EXPECT_TRUE(session.host.openCertificateQuestions.isEmpty());
    session.clock->advance(ConnectionManager::kMaxRetryGapMs);
    EXPECT_FALSE(serverShows("attempt 2 of 5"));
    EXPECT_FALSE(w->IRC.Connected());
}

// STS against a real InspIRCd: a plain connection is offered the TLS port and goes there,
// and the policy given over TLS is remembered in the data folder.
TEST_F(SessionIntegration, ARealServersStsPolicyUpgradesToTlsAndIsRemembered)
{
    if (!InspircdServer::isAvailable())
        GTEST_SKIP() << "inspircd is not installed";
    InspircdServer ircd;
    InspircdServer::Options options;
    options.tls = true;
    options.stsDuration = "300";
    ASSERT_TRUE(ircd.start(options)) << ircd.errorString().toStdString();
    TempDataDir data;
    session.dataFolder = data.dataFolder();
    session.host.certificateAnswer = true; // the self-signed certificate
    TservWin::Environment env = session.environment();
    env.Transports = nullptr;
    session.server = std::make_unique<TservWin>(env, QStringLiteral("localhost")); // a name, for SNI
    TservWin &w = *session.server;
    w.IRC.Port = ircd.port();
    w.Connection().ConnectClick();
    ASSERT_TRUE(until([&] { return w.IRC.State() == kivo::irc::irsOnline && w.UseSsl; }))
        << session.dump().toStdString() << ircd.output().toStdString();
    EXPECT_EQ(w.IRC.Port, ircd.tlsPort());
    EXPECT_TRUE(serverShows("reconnecting with TLS to port " + QByteArray::number(ircd.tlsPort())));
    EXPECT_TRUE(until([&] { return !data.readFile(QStringLiteral("sts.txt")).isEmpty(); }));
    EXPECT_TRUE(data.readFile(QStringLiteral("sts.txt"))
                    .startsWith("localhost " + QByteArray::number(ircd.tlsPort()) + ' '));
}

TEST_F(SessionIntegration, ARawClientsQueryAndActionsShowWithTheirTemplates)
{
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    RawIrcClient bob(server.port());
    ASSERT_TRUE(inChannelWithBob(bob));
    TservWin &w = session.win();

    bob.send("PRIVMSG me :psst");
    TRY(session.query("bob") && !session.queryLines("bob").isEmpty());
    EXPECT_THAT(session.queryLines("bob"),
                Contains(MessageLine(session.roles[cOthNick], "<bob>", session.roles[cMsg], "psst")));
    EXPECT_TRUE(session.query("bob")->Caption().startsWith(QStringLiteral("Query from bob (")));
    EXPECT_TRUE(session.scripts.has(QStringLiteral("onQuery bob|psst")));

    bob.send("PRIVMSG #kivo :\001ACTION waves\001");
    TRY(session.channelLines("#kivo").contains(action("waves")));
    bob.send("PRIVMSG me :\001ACTION nods\001");
    TRY(session.queryLines("bob").contains(action("nods")));
    EXPECT_EQ(w.queryWindows().size(), 1u);
    EXPECT_TRUE(session.scripts.has(QStringLiteral("onAction #kivo|bob|waves")));
    EXPECT_TRUE(session.scripts.has(QStringLiteral("onAction |bob|nods")));

    // Closing the window: the QUIT reaches the server, which ends the connection; the
    // conversation windows go with it and nothing is restored.
    bool closed = false;
    w.OnClosed = [&](TservWin &) { closed = true; };
    w.Close();
    TRY(closed && bob.saw(":me!~user@127.0.0.1 QUIT :"));
    EXPECT_TRUE(w.queryWindows().empty());
    EXPECT_TRUE(w.ChannelWindows().empty());
    EXPECT_FALSE(serverShows("[CONNECTION]"));
}

// Ways to lose the line while the server stays up.
enum class Loss { CutLine, KilledByOperator };

class LostLine : public SessionIntegration, public ::testing::WithParamInterface<Loss>
{
};

TEST_P(LostLine, IsRestoredAndTheChannelsRejoined)
{
    NgircdServer::Options options;
    options.operName = "boss";
    options.operPassword = "secret";
    ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
    LineRelay relay(server.port());
    RawIrcClient bob(server.port());
    ASSERT_TRUE(inChannelWithBob(bob, relay.port()));
    TservWin &w = session.win();
    session.newServerLines();

    if (GetParam() == Loss::CutLine) {
        relay.cut();
    } else {
        bob.send("OPER boss secret");
        bob.send("KILL me :enough");
    }
    TRY(serverShows("* Rejoining #kivo"));
    // The server may not have let go of the old "me" yet: the alternative nick is fine too.
    const auto rejoined = [&] { return bob.saw(":" + w.IRC.GetNick() + "!~user@127.0.0.1 JOIN :#kivo"); };
    TRY(rejoined() && w.FindChannelWindow("#kivo")->UserCount == 2);
    const QByteArrayList shown = session.newServerLines();
    EXPECT_THAT(shown, Contains("Disconnected from server."));
    EXPECT_THAT(shown, Contains("[CONNECTION]: Attempting to restore connection with host 127.0.0.1"));
    EXPECT_THAT(shown, Contains("[CONNECTION]: Upping line with 127.0.0.1.. attempt 1 of 5"));
    EXPECT_THAT(shown, Contains("Connected to server 127.0.0.1"));
    EXPECT_TRUE(w.Connection().DisconnectEnabled());
}

INSTANTIATE_TEST_SUITE_P(Ways, LostLine, ::testing::Values(Loss::CutLine, Loss::KilledByOperator),
                         [](const auto &info) {
                             return info.param == Loss::CutLine ? "CutLine" : "KilledByOperator";
                         });

TEST_F(SessionIntegration, TheServerbookPasswordReachesAProtectedServer)
{
    NgircdServer::Options options;
    options.password = "sesame";
    ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
    const quint16 port = server.port();
    session.serverEntryFor = [port](const QString &host, quint16 asked) -> std::optional<kivo::ServerEntry> {
        if (host != QStringLiteral("127.0.0.1") || asked != port)
            return std::nullopt;
        kivo::ServerEntry entry;
        entry.host = host;
        entry.port = QString::number(port);
        entry.password = QStringLiteral("sesame");
        return entry;
    };
    TservWin &w = realWindow(true);
    w.IRC.Port = port;
    w.Connection().ConnectClick();
    TRY(w.IRC.State() == kivo::irc::irsOnline);
    EXPECT_THAT(written, Contains(QByteArray("PASS sesame")));
}

TEST_F(SessionIntegration, AKeyedChannelIsRejoinedWithItsKeyAfterAKill)
{
    NgircdServer::Options options;
    options.operName = "boss";
    options.operPassword = "secret";
    ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
    RawIrcClient bob(server.port());
    ASSERT_TRUE(inChannelWithBob(bob));
    TservWin &w = session.win();
    w.InputEnter(QStringLiteral("/mode #kivo +k s3cret"));
    TRY(w.FindChannelWindow("#kivo")->ChannelKey == "s3cret");
    bob.send("OPER boss secret");
    bob.send("KILL me :enough");
    TRY(serverShows("* Rejoining #kivo"));
    const auto rejoined = [&] { return bob.saw(":" + w.IRC.GetNick() + "!~user@127.0.0.1 JOIN :#kivo"); };
    TRY(rejoined() && w.FindChannelWindow("#kivo")->UserCount == 2);
    EXPECT_THAT(written, Contains(QByteArray("JOIN #kivo s3cret")));
}

// A message longer than a line reaches the other client whole, in several lines, none of
// them cut inside a character or a colour code.
TEST_F(SessionIntegration, ALongUtf8MessageWithColoursArrivesWholeInSeveralLines)
{
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    session.settings.parseutf8 = true;
    RawIrcClient bob(server.port());
    ASSERT_TRUE(inChannelWithBob(bob));
    Tchatwin *channel = session.win().FindChannelWindow("#kivo");
    QString text;
    for (int n = 0; text.toUtf8().size() < 1200; ++n)
        text += QStringLiteral("\x03") + QString::number(n % 16) + QStringLiteral("caf\u00e9 \u00fcber ") +
                QString::number(n) + QStringLiteral(" \U0001F600 ");
    text = text.trimmed();
    const QByteArray bytes = text.toUtf8();
    ASSERT_GE(bytes.size(), 1200);
    channel->CMDInp.Text = text;
    channel->enterPressed();
    const QByteArray prefix = ":me!~user@127.0.0.1 PRIVMSG #kivo :";
    const auto received = [&] {
        QByteArrayList parts;
        for (const QByteArray &line : bob.lines) {
            if (line.startsWith(prefix))
                parts << line.mid(prefix.size());
        }
        return parts;
    };
    TRY(received().join(' ') == bytes);
    const QByteArrayList parts = received();
    EXPECT_GE(parts.size(), 3);
    for (const QByteArray &part : parts) {
        EXPECT_LE(prefix.size() + part.size() + 2, 512);
        EXPECT_EQ(QString::fromUtf8(part).toUtf8(), part) << part.toStdString();
        EXPECT_FALSE(part.endsWith('\x03')) << part.toStdString();
    }
    // What was sent is what the window shows: one line per part.
    const QByteArrayList shown = channel->Lines().Lines();
    for (const QByteArray &part : parts) {
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const QByteArray &l) {
            return l.endsWith(part);
        })) << part.toStdString();
    }
}

// A channel-wide CTCP flood: 1,000 VERSION queries from 50 senders, all sent at once and
// passed on by the server within about a second. The client answers at most the limit (the
// engine's clock stands still, so every reply falls into one window: 8 in all, 4 to one
// sender), says so once on the console, and stays on the server.
TEST_F(SessionIntegration, AChannelCtcpFloodGetsAtMostTheLimitOfRepliesAndTheClientStays)
{
    NgircdServer::Options options;
    options.penalties = false;
    ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
    RawIrcClient bob(server.port());
    TservWin *w = inChannelWithBob(bob);
    ASSERT_NE(w, nullptr);
    const QDateTime frozen = QDateTime::currentDateTime();
    w->IRC.Now = [frozen] { return frozen; };
    int queries = 0;
    auto previous = w->IRC.OnReceive;
    w->IRC.OnReceive = [&queries, previous](kivo::irc::TIdIRC *irc, const QByteArray &line) {
        if (line.contains("\x01VERSION\x01"))
            ++queries;
        if (previous)
            previous(irc, line);
    };
    constexpr int kSenders = 50;
    constexpr int kQueriesEach = 20;
    std::vector<std::unique_ptr<RawIrcClient>> senders;
    for (int i = 0; i < kSenders; ++i) {
        senders.push_back(std::make_unique<RawIrcClient>(server.port()));
        ASSERT_TRUE(senders.back()->registerAs("flood" + QByteArray::number(i), "#kivo"));
    }
    TRY(w->FindChannelWindow("#kivo")->UserCount == 2 + kSenders);
    for (auto &sender : senders) {
        for (int k = 0; k < kQueriesEach; ++k)
            sender->send("PRIVMSG #kivo :\x01VERSION\x01");
    }
    TRY(queries == kSenders * kQueriesEach);

    QHash<QByteArray, int> repliesTo;
    int replies = 0;
    for (const QByteArray &line : written) {
        if (line.startsWith("NOTICE ") && line.contains("\x01VERSION ")) {
            ++replies;
            ++repliesTo[line.split(' ').value(1)];
        }
    }
    EXPECT_GE(replies, 1);
    EXPECT_LE(replies, 8);
    for (auto it = repliesTo.cbegin(); it != repliesTo.cend(); ++it)
        EXPECT_LE(it.value(), 4) << it.key().toStdString();
    const auto floodLines = std::count_if(session.console.lines.begin(), session.console.lines.end(),
                                          [](const QByteArray &l) { return l.contains("CTCP flood"); });
    EXPECT_EQ(floodLines, 1) << session.console.lines.join('\n').toStdString();

    // Still on the server: a member's line after the flood arrives, and so do the replies.
    bob.send("PRIVMSG #kivo :after the flood");
    TRY(w->FindChannelWindow("#kivo")->Lines().Lines().join('\n').contains("after the flood"));
    EXPECT_EQ(w->IRC.State(), kivo::irc::irsOnline);
    int answered = 0;
    for (const auto &sender : senders)
        answered += int(sender->count("\x01VERSION "));
    EXPECT_EQ(answered, replies);
}

TEST_F(SessionIntegration, AServerGoneForGoodGetsFiveAttemptsAndTheGiveUpLine)
{
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    TservWin &w = realWindow(true);
    w.IRC.Port = server.port();
    w.Connection().ConnectClick();
    TRY(w.IRC.State() == kivo::irc::irsOnline);
    w.InputEnter(QStringLiteral("/join #kivo"));
    TRY(w.FindChannelWindow("#kivo"));
    session.newServerLines();

    server.kill();
    const QByteArray giveUp =
        "[CONNECTION]: Line failure.. no response from server. server is probably down or "
        "internet connection has failed.";
    QList<int> gaps;
    ASSERT_TRUE(untilRetrying(gaps, [&] { return serverShows(giveUp); }));
    EXPECT_EQ(gaps, (QList<int>{2000, 4000, 8000, 16000}));
    QByteArrayList expected{"Disconnected from server.",
                            "[CONNECTION]: Attempting to restore connection with host 127.0.0.1"};
    for (int n = 1; n <= 5; ++n)
        expected << "[CONNECTION]: Upping line with 127.0.0.1.. attempt " + QByteArray::number(n) + " of 5";
    expected << giveUp;
    // (Late replies to the join may come before the loss.)
    const QByteArrayList shown = session.newServerLines();
    EXPECT_EQ(shown.mid(shown.indexOf("Disconnected from server.")), expected);
    EXPECT_TRUE(w.Connection().ConnectEnabled());
    EXPECT_FALSE(w.Connection().DisconnectEnabled());
    EXPECT_FALSE(w.IRC.Connected());
    // The channel window stays for a later connect; nothing tries again by itself.
    EXPECT_TRUE(w.FindChannelWindow("#kivo"));
    session.clock->advance(300000);
    EXPECT_FALSE(serverShows("attempt 6"));
    EXPECT_THAT(session.newServerLines(), IsEmpty());
}

TEST_F(SessionIntegration, ThePingCheckKeepsAnAnsweringLineAndRestoresADeadOne)
{
    // The server's own name (irc.kivo.test) does not resolve: network detection makes it the
    // window's host, and the restore still goes to the host given.
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    LineRelay relay(server.port());
    TservWin &w = realWindow(true);
    w.IRC.Port = relay.port();
    w.Connection().ConnectClick();
    TRY(w.IRC.State() == kivo::irc::irsOnline);
    w.InputEnter(QStringLiteral("/join #kivo"));
    TRY(w.FindChannelWindow("#kivo"));

    // Answered checks: the server's PONG clears each one.
    for (int tick = 1; tick <= 2; ++tick) {
        session.clock->advance(120000);
        EXPECT_TRUE(w.Connection().PingPending()) << tick;
        TRY(!w.Connection().PingPending());
    }
    EXPECT_EQ(written.count("PING PINGOUTCHECK"), 2);
    EXPECT_EQ(w.IRC.Host, QStringLiteral("irc.kivo.test"));

    relay.freeze();
    session.clock->advance(120000); // this check goes unanswered
    EXPECT_TRUE(w.Connection().PingPending());
    session.newServerLines();
    session.clock->advance(120000);
    EXPECT_THAT(session.newServerLines(),
                ::testing::ElementsAre(
                    "[CONNECTION]: Ping timeout detected. Connection flag still raised. forcing reconnect.",
                    "[CONNECTION]: Downing line.. attempt 1 of 5", "[CONNECTION]: Line is down..",
                    "[CONNECTION]: Attempting to restore connection with host 127.0.0.1",
                    "[CONNECTION]: Upping line with 127.0.0.1.. attempt 1 of 5"));
    TRY(serverShows("* Rejoining #kivo"));
    TRY(session.serverLines().count("Joining of channel #kivo succesfully completed.") == 2);
    EXPECT_FALSE(w.Connection().PingPending());
    // The dead connection still holds the nick: the new one registered with the other one.
    EXPECT_EQ(w.IRC.GetNick(), "me_");
}

// A server that takes every connection and drops it at once is not hammered: the line never
// counts as restored without the welcome, so the attempts keep their numbers, the gaps grow,
// and after the fifth the window gives up and connects no more.
TEST_F(SessionIntegration, AServerThatDropsEveryConnectionGetsFiveAttemptsWithGrowingGaps)
{
    ClosingListener listener;
    TservWin &w = realWindow(true);
    w.IRC.Port = listener.port();
    w.Connection().ConnectClick();
    const QByteArray giveUp =
        "[CONNECTION]: Line failure.. no response from server. server is probably down or "
        "internet connection has failed.";
    QList<int> gaps;
    ASSERT_TRUE(untilRetrying(gaps, [&] { return serverShows(giveUp); }));
    EXPECT_EQ(gaps, (QList<int>{2000, 4000, 8000, 16000}));
    QByteArrayList expected{"[CONNECTION]: Attempting to restore connection with host 127.0.0.1"};
    for (int n = 1; n <= 5; ++n)
        expected << "[CONNECTION]: Upping line with 127.0.0.1.. attempt " + QByteArray::number(n) + " of 5";
    expected << giveUp;
    EXPECT_EQ(restoreLines(), expected);
    EXPECT_EQ(listener.accepted, 6);
    EXPECT_TRUE(w.Connection().ConnectEnabled());

    session.clock->advance(600000);
    EXPECT_EQ(w.Connection().PendingRetryGapMs(), -1);
    EXPECT_FALSE(w.IRC.Connected());
    EXPECT_EQ(restoreLines(), expected);
    EXPECT_EQ(listener.accepted, 6);
}

} // namespace

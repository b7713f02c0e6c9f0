// A server window against a real ngircd on 127.0.0.1: connect, join, and a second raw
// client's message in the channel window with its template; the certificate question of a
// TLS server (refused: the client never writes a byte; accepted: it registers).
#include "session/support/servertest.h"

#include "conversation/core/tchatwin.h"
#include "support/ngircdserver.h"
#include "support/wait.h"
#include "textview/core/formatcodes.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QTcpSocket>

using namespace kivo;
using namespace kivo::test;
using kivo::session::TservWin;

namespace {

// A plain IRC client on a socket: what it reads, line by line.
struct RawClient
{
    QTcpSocket socket;
    QByteArray buffer;
    QByteArrayList lines;

    explicit RawClient(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            buffer += socket.readAll();
            qsizetype end;
            while ((end = buffer.indexOf('\n')) >= 0) {
                const QByteArray line = buffer.left(end).trimmed();
                buffer.remove(0, end + 1);
                lines << line;
                if (line.startsWith("PING "))
                    send("PONG " + line.mid(5));
            }
        });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    void send(const QByteArray &line) { socket.write(line + "\r\n"); }
    bool saw(const QByteArray &part) const
    {
        return std::any_of(lines.begin(), lines.end(), [&](const QByteArray &l) { return l.contains(part); });
    }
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
    // A window on the event loop's timers and real sockets.
    TservWin &realWindow()
    {
        TservWin::Environment env = session.environment();
        env.Transports = nullptr;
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
    NgircdServer server;
    QByteArrayList written;
};

TEST_F(SessionIntegration, ARawClientsMessageReachesTheChannelWindow)
{
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    TservWin &w = realWindow();
    w.IRC.Port = server.port();
    w.ConnectClick();
    KIVO_TRY_VERIFY(w.IRC.State() == kivo::irc::irsOnline);
    EXPECT_TRUE(w.DisconnectEnabled);

    w.InputEnter(QStringLiteral("/join #kivo"));
    KIVO_TRY_VERIFY(w.FindChannelWindow("#kivo") && w.FindChannelWindow("#kivo")->UserCount == 1);
    Tchatwin *channel = w.FindChannelWindow("#kivo");
    EXPECT_TRUE(serverShows("Joining of channel #kivo succesfully completed."));
    EXPECT_EQ(channel->GetNickPrefix("me"), "@");

    RawClient bob(server.port());
    bob.send("NICK bob");
    bob.send("USER bob 0 * :Bob");
    KIVO_TRY_VERIFY(bob.saw(" 001 bob "));
    bob.send("JOIN #kivo");
    bob.send("PRIVMSG #kivo :hello from a raw client");
    const QByteArray expected =
        MessageLine(session.roles[cOthNick], "<bob>", session.roles[cMsg], "hello from a raw client");
    KIVO_TRY_VERIFY(channel->Lines().Lines().contains(expected));
    EXPECT_TRUE(channel->Lines().Lines().contains(session.c(cJoin) + "* bob has joined #kivo"));
    EXPECT_EQ(channel->UserCount, 2);
    EXPECT_TRUE(session.scripts.has(QStringLiteral("onMessage #kivo|bob|hello from a raw client")));

    // Disconnect: the QUIT reaches the server, and no restore follows.
    w.DisconnectClick();
    KIVO_TRY_VERIFY(bob.saw(":me!") && bob.saw(" QUIT :") && bob.saw(TservWin::DefaultQuitMessage()));
    KIVO_TRY_VERIFY(w.ConnectEnabled && !w.IRC.Connected());
    EXPECT_FALSE(serverShows("[CONNECTION]: Attempting to restore"));
}

TEST_F(SessionIntegration, ARefusedCertificateNeverSendsAByte)
{
    NgircdServer::Options options;
    options.tls = true;
    ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
    TservWin &w = realWindow();
    w.IRC.Port = server.tlsPort();
    w.UseSsl = true;
    session.host.acceptCertificate = false;
    w.ConnectClick();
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
    session.host.acceptCertificate = true;
    w.ConnectClick();
    KIVO_TRY_VERIFY(w.IRC.State() == kivo::irc::irsOnline);
    EXPECT_TRUE(serverShows("Using SSL"));
    EXPECT_FALSE(w.IRC.PeerCertificate().isNull());
}

} // namespace

// The connection manager in its server window: connecting, restoring a lost line one attempt
// after the other with growing gaps (to the host given, counted until the welcome, not at all
// when no nick is left), the ping check and the liveness poll on a clock moved by hand, pacing
// of queued lines, what follows the welcome, network detection with servers.ini, closing.
#include "server/support/servertest.h"
#include "support/selfsigned.h"

#include "conversation/core/tchatwin.h"
#include "textview/core/timeformat.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace kivo;
using namespace kivo::test;
using kivo::server::ConnectionManager;
using kivo::server::TservWin;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

const QByteArray kRestoring = "[CONNECTION]: Attempting to restore connection with host irc.example.net";
QByteArray upping(int n)
{
    return "[CONNECTION]: Upping line with irc.example.net.. attempt " + QByteArray::number(n) + " of 5";
}
const QByteArray kLineFailure =
    "[CONNECTION]: Line failure.. no response from server. server is probably down or "
    "internet connection has failed.";

using Connection = ServerWindowTest;

TEST_F(Connection, ConnectShowsItsStepsAndRegisters)
{
    session.settings.on_connect = QStringLiteral("connect.wav");
    session.create();
    EXPECT_TRUE(session.win().Connection().ConnectEnabled());
    EXPECT_FALSE(session.win().Connection().DisconnectEnabled());
    session.win().Connection().ConnectClick();
    EXPECT_THAT(session.newServerLines(),
                ElementsAre("", "Initializing IRC protocol engine..", "Version: " + QByteArray(qVersion()),
                            "Connected to server irc.example.net"));
    EXPECT_THAT(session.takeSent(),
                ElementsAre("CAP LS 302", "NICK me", "USER user 192.0.2.10 192.0.2.10 :Kivo tester"));
    EXPECT_FALSE(session.win().Connection().ConnectEnabled());
    EXPECT_TRUE(session.win().Connection().DisconnectEnabled());
    EXPECT_TRUE(session.scripts.has(QStringLiteral("onConnect ")));
    EXPECT_TRUE(session.host.has("sound connect.wav"));
    EXPECT_EQ(session.transport()->openedPort, 6667);
}

// A connection to a host and port of the serverbook logs in with that entry's SASL login, and
// with its client certificate; a certificate file that cannot be read is said once.
TEST_F(Connection, TheServerbookEntryOfTheHostAndPortGivesTheLogin)
{
    QTemporaryDir dir;
    const QString pem = kivo::test::MakeClientPem(dir.path(), QStringLiteral("kivo"));
    ASSERT_FALSE(pem.isEmpty());

    kivo::ServerEntry entry;
    entry.host = QStringLiteral("irc.example.net");
    entry.port = QStringLiteral("6667");
    entry.saslMechanism = QStringLiteral("EXTERNAL");
    entry.clientCertificate = pem;
    QList<std::pair<QString, quint16>> asked;
    session.serverEntryFor = [&](const QString &host, quint16 port) -> std::optional<kivo::ServerEntry> {
        asked.append({host, port});
        if (host == entry.host && QString::number(port) == entry.port)
            return entry;
        return std::nullopt;
    };
    session.create();
    session.win().Connection().ConnectClick();
    EXPECT_EQ(asked.value(0), (std::pair<QString, quint16>{QStringLiteral("irc.example.net"), 6667}));
    EXPECT_FALSE(session.transport()->clientCertificate.isNull())
        << session.serverLines().join('\n').toStdString();
    session.takeSent();
    session.recv(":irc.example.net CAP * LS :sasl=EXTERNAL");
    session.recv(":irc.example.net CAP me ACK :sasl");
    session.recv("AUTHENTICATE +");
    EXPECT_THAT(session.takeSent(), ElementsAre("CAP REQ :sasl", "AUTHENTICATE EXTERNAL", "AUTHENTICATE +"));
    session.recv(":irc.example.net 904 me :SASL authentication failed");
    EXPECT_THAT(session.takeSent(), ElementsAre("CAP END"));
    EXPECT_THAT(session.serverLines(),
                Contains(QByteArray("[CONNECTION]: SASL authentication failed: SASL authentication failed")));

    // Another port: no login; a certificate file that is gone: said, and no certificate.
    session.win().IRC.Port = 7000;
    session.win().Connection().ConnectClick();
    EXPECT_TRUE(session.transport()->clientCertificate.isNull());
    EXPECT_TRUE(session.win().IRC.SaslMechanism.isEmpty());
    entry.port = QStringLiteral("7000");
    entry.clientCertificate = dir.filePath(QStringLiteral("missing.pem"));
    session.newServerLines();
    session.win().Connection().ConnectClick();
    EXPECT_TRUE(session.transport()->clientCertificate.isNull());
    EXPECT_EQ(session.win().IRC.SaslMechanism, "EXTERNAL");
    EXPECT_THAT(session.newServerLines(), Contains("[CONNECTION]: the client certificate file " +
                                                   entry.clientCertificate.toUtf8() + " cannot be read"));
}

// server-time: a channel line is stamped with the time the server says it was said.
TEST_F(Connection, LinesAreStampedWithTheServersTime)
{
    session.display.conversation.add_time_before_messages = true;
    session.display.conversation._timeform = "[hh:nn:ss]";
    session.create();
    session.win().Connection().ConnectClick();
    session.recv(":irc.example.net CAP * LS :server-time");
    session.recv(":irc.example.net CAP me ACK :server-time");
    session.recv(":irc.example.net 001 me :Welcome");
    session.recv(":me!u@h JOIN #c");
    ASSERT_EQ(session.win().ChannelWindows().size(), 1u);
    Tchatwin *channel = session.win().ChannelWindows().front();
    const QDateTime said(QDate(2027, 1, 4), QTime(10, 11, 12), Qt::UTC);
    session.recv("@time=2027-01-04T10:11:12.000Z :bob!b@h PRIVMSG #c :said a while ago");
    const QByteArray stamp = FormatDateTime("[hh:nn:ss]", said.toLocalTime());
    EXPECT_THAT(channel->Lines().Lines(), Contains(::testing::Truly([&](const QByteArray &line) {
                    return line.contains(stamp) && line.contains("said a while ago");
                })))
        << stamp.toStdString();
}

// What a connection sends for the user's password, key and invisible mode.
struct LoginRow
{
    const char *name;
    const char *entryPassword; // the serverbook entry's for irc.example.net:6667 (nullptr: none)
    quint16 port;              // the window's port
    const char *ownPassword;   // the window's own (empty: none)
    QByteArrayList want;       // the lines sent up to the welcome, in order
};

class LoginTest : public ServerWindowTest, public ::testing::WithParamInterface<LoginRow>
{
};

TEST_P(LoginTest, RegistrationLines)
{
    const LoginRow &row = GetParam();
    session.serverEntryFor = [&row](const QString &host, quint16 port) -> std::optional<kivo::ServerEntry> {
        if (!row.entryPassword || host != QStringLiteral("irc.example.net") || port != 6667)
            return std::nullopt;
        kivo::ServerEntry entry;
        entry.host = host;
        entry.port = QStringLiteral("6667");
        entry.password = QString::fromUtf8(row.entryPassword);
        return entry;
    };
    session.create();
    session.win().IRC.Port = row.port;
    session.win().IRC.Password = row.ownPassword;
    session.win().Connection().ConnectClick();
    QByteArrayList sent;
    for (const QByteArray &line : session.takeSent()) {
        if (!line.startsWith("CAP "))
            sent << line;
    }
    EXPECT_EQ(sent, row.want);
}

const LoginRow kLogins[] = {
    {"TheEntrysPasswordIsSentAsPass",
     "sesame",
     6667,
     "",
     {"PASS sesame", "NICK me", "USER user 192.0.2.10 192.0.2.10 :Kivo tester"}},
    {"AnotherPortGetsNoPassword",
     "sesame",
     7000,
     "",
     {"NICK me", "USER user 192.0.2.10 192.0.2.10 :Kivo tester"}},
    {"WithoutAnEntryNoPassword",
     nullptr,
     6667,
     "",
     {"NICK me", "USER user 192.0.2.10 192.0.2.10 :Kivo tester"}},
    {"TheWindowsOwnPasswordComesFirst",
     "sesame",
     6667,
     "mine",
     {"PASS mine", "NICK me", "USER user 192.0.2.10 192.0.2.10 :Kivo tester"}},
    {"AUtf8PasswordGoesAsUtf8",
     "s\xC3\xA9same",
     6667,
     "",
     {"PASS s\xC3\xA9same", "NICK me", "USER user 192.0.2.10 192.0.2.10 :Kivo tester"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, LoginTest, ::testing::ValuesIn(kLogins),
                         [](const ::testing::TestParamInfo<LoginRow> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(Connection, TheEntrysPasswordStaysWithItsHostAndPort)
{
    session.serverEntryFor = [](const QString &host, quint16 port) -> std::optional<kivo::ServerEntry> {
        if (host != QStringLiteral("irc.example.net") || port != 6667)
            return std::nullopt;
        kivo::ServerEntry entry;
        entry.password = QStringLiteral("sesame");
        return entry;
    };
    session.create();
    session.win().Connection().ConnectClick();
    EXPECT_THAT(session.takeSent(), Contains(QByteArray("PASS sesame")));
    session.win().IRC.Port = 7000;
    session.win().Connection().ConnectClick();
    EXPECT_THAT(session.takeSent(), Not(Contains(QByteArray("PASS sesame"))));
}

TEST_F(Connection, InvisibleModeIsAskedForAfterTheWelcome)
{
    session.settings.invisible = true;
    session.create();
    session.win().Connection().ConnectClick();
    EXPECT_THAT(session.sent(), Not(Contains(QByteArray("MODE me +i"))));
    RECV(":irc.example.net 001 me :Welcome");
    EXPECT_THAT(session.takeSent(), Contains(QByteArray("MODE me +i")));
}

TEST_F(Connection, InvisibleModeOffSendsNoMode)
{
    session.connect();
    RECV(":irc.example.net 001 me :Welcome");
    EXPECT_THAT(session.takeSent(), Not(Contains(QByteArray("MODE me +i"))));
}

TEST_F(Connection, AKeyedChannelIsRejoinedWithItsKey)
{
    session.join("#open");
    session.join("#keyed");
    RECV(":irc.example.net 324 me #keyed +kn s3cret");
    session.join("#changed");
    RECV(":op!o@h MODE #changed +k old");
    RECV(":op!o@h MODE #changed -k old");
    session.peerClose();
    session.takeSent();
    RECV(":irc.example.net 001 me :Welcome");
    EXPECT_THAT(session.takeSent(), ElementsAre("JOIN #open", "JOIN #keyed s3cret", "JOIN #changed"));
    EXPECT_THAT(session.serverLines(), Contains(QByteArray("* Rejoining #keyed")));
}

// Scripts read the enabled capabilities and, while a line is handled, its tags.
TEST_F(Connection, ScriptsReadTheCapabilitiesAndTheLinesTags)
{
    session.create();
    session.win().Connection().ConnectClick();
    session.recv(":irc.example.net CAP * LS :server-time message-tags");
    session.recv(":irc.example.net CAP me ACK :server-time message-tags");
    session.recv(":irc.example.net 001 me :Welcome");
    EXPECT_EQ(session.win().ScriptServerParam("*CAPS"), "server-time message-tags");
    QByteArray during;
    session.win().IRC.OnPingPong = [&](irc::TIdIRC *) {
        during = session.win().ScriptServerParam("*tag:msgid");
    };
    session.recv("@msgid=abc\\:1 PING :x");
    EXPECT_EQ(during, "abc;1");
    EXPECT_EQ(session.win().ScriptServerParam("*TAG:msgid"), "") << "after the line";
    EXPECT_EQ(session.win().ScriptServerParam("*TAG:"), "");
}

TEST_F(Connection, SslConnectSaysSoAndUsesATlsTransport)
{
    session.create();
    session.win().UseSsl = true;
    session.win().Connection().ConnectClick();
    EXPECT_THAT(session.serverLines(), Contains(QByteArray("Using SSL")));
    EXPECT_EQ(session.transports.size(), 1u);
}

TEST_F(Connection, RefusedConnectIsReportedAndNotRetried)
{
    session.manualAccept = true;
    session.create();
    session.win().Connection().ConnectClick();
    session.transport()->refuse(QStringLiteral("Connection refused"));
    session.clock->advance(60000);
    EXPECT_THAT(session.newServerLines(),
                Contains(QByteArray("Server is not responding?? hostname correct?")));
    EXPECT_THAT(session.serverLines(), Contains(QByteArray("Socket Reason: Connection refused")));
    EXPECT_EQ(session.transport()->openCount, 1);
}

TEST_F(Connection, ALostLineIsRestoredOneAttemptAfterTheOtherWithGrowingGaps)
{
    session.settings.on_disconnect = QStringLiteral("down.wav");
    session.connect();
    session.manualAccept = true;
    session.transport()->manualAccept = true;
    session.peerClose();
    EXPECT_THAT(session.newServerLines(), ElementsAre("Disconnected from server.", kRestoring, upping(1)));
    EXPECT_TRUE(session.scripts.has(QStringLiteral("onDisconnect ")));
    EXPECT_TRUE(session.host.has("sound down.wav"));
    FakeIrcTransport *t = session.transport();
    EXPECT_EQ(t->openCount, 2);
    // Nothing more until this attempt has failed.
    session.clock->advance(10000);
    EXPECT_EQ(t->openCount, 2);
    for (int n = 2; n <= 5; ++n) {
        t->refuse(QStringLiteral("refused"));
        session.clock->advance(ConnectionManager::RetryGapMs(n) - 1);
        EXPECT_THAT(session.newServerLines(), IsEmpty()) << n;
        session.clock->advance(1);
        EXPECT_THAT(session.newServerLines(), ElementsAre(upping(n))) << n;
        EXPECT_EQ(t->openCount, n + 1);
    }
    t->refuse(QStringLiteral("refused"));
    session.clock->runDue();
    EXPECT_THAT(session.newServerLines(), ElementsAre(kLineFailure));
    EXPECT_TRUE(session.win().Connection().ConnectEnabled());
    EXPECT_FALSE(session.win().Connection().DisconnectEnabled());
    // Given up: neither the poll nor the ping check start again.
    session.clock->advance(300000);
    EXPECT_EQ(t->openCount, 6);
}

TEST_F(Connection, ARestoredLineRejoinsTheOpenChannels)
{
    session.join("#a");
    session.join("#b");
    // A ping check that is not answered before the line goes.
    session.clock->advance(120000);
    ASSERT_TRUE(session.win().Connection().PingPending());
    session.manualAccept = true;
    session.transport()->manualAccept = true;
    session.peerClose();
    session.transport()->refuse(QStringLiteral("refused"));
    session.clock->advance(ConnectionManager::RetryGapMs(2));
    session.transport()->accept();
    EXPECT_FALSE(session.win().Connection().PingPending());
    EXPECT_THAT(session.newServerLines(), ElementsAre("Disconnected from server.", kRestoring, upping(1),
                                                      upping(2), "Connected to server irc.example.net"));
    session.takeSent();
    RECV(":irc.example.net 001 me :Welcome");
    EXPECT_THAT(session.takeSent(), ElementsAre("JOIN #a", "JOIN #b"));
    EXPECT_THAT(session.newServerLines(), ElementsAre("me :Welcome", "* Rejoining #a", "* Rejoining #b"));
}

TEST_F(Connection, DisconnectPressedIsNoLostLine)
{
    session.join("#c");
    session.win().Connection().DisconnectClick();
    CHECK_SENT("QUIT :" + ConnectionManager::DefaultQuitMessage());
    session.peerClose();
    EXPECT_THAT(session.newServerLines(), ElementsAre("Disconnected from server."));
    EXPECT_TRUE(session.win().Connection().ConnectEnabled());
    EXPECT_EQ(session.channel("#c"), nullptr);
    EXPECT_TRUE(session.host.has("close-lists"));
    session.clock->advance(300000);
    EXPECT_EQ(session.transport()->openCount, 1);
}

TEST_F(Connection, DisconnectPressedKeepsChannelWindowsWhenAsked)
{
    session.settings.leave_cw_open = true;
    session.join("#c");
    session.win().Connection().DisconnectClick();
    session.peerClose();
    EXPECT_NE(session.channel("#c"), nullptr);
    // A later connect rejoins it.
    session.win().Connection().ConnectClick();
    session.takeSent();
    RECV(":irc.example.net 001 me :Welcome");
    CHECK_SENT("JOIN #c");
}

TEST_F(Connection, DisconnectPressedAndTheServerNeverClosesIt)
{
    session.connect();
    session.win().Connection().DisconnectClick();
    session.clock->advance(ConnectionManager::kCloseWaitMs - 1);
    EXPECT_TRUE(session.win().IRC.Connected());
    session.clock->advance(1);
    EXPECT_FALSE(session.win().IRC.Connected());
    EXPECT_TRUE(session.win().Connection().ConnectEnabled());
    EXPECT_THAT(session.serverLines(), Not(Contains(kRestoring)));
}

TEST_F(Connection, DisconnectPressedDuringARestoreStopsIt)
{
    session.connect();
    session.manualAccept = true;
    session.transport()->manualAccept = true;
    session.peerClose();
    session.win().Connection().DisconnectClick();
    session.transport()->refuse(QStringLiteral("refused"));
    session.clock->advance(60000);
    EXPECT_EQ(session.transport()->openCount, 2);
    EXPECT_TRUE(session.win().Connection().ConnectEnabled());
    EXPECT_THAT(session.serverLines(), Contains(QByteArray("[ERROR]: Not connected to server.")));
}

TEST_F(Connection, OwnQuitSeenEndsTheConnection)
{
    session.join("#c");
    RECV(":me!user@host.example QUIT :Client exited");
    session.peerClose();
    EXPECT_THAT(session.serverLines(), Not(Contains(kRestoring)));
    EXPECT_EQ(session.channel("#c"), nullptr);
}

TEST_F(Connection, ConnectClickClearsQuitSeen)
{
    session.connect();
    RECV(":me!user@host.example QUIT :bye");
    session.peerClose();
    session.connect();
    EXPECT_FALSE(session.win().Connection().QuitSeen());
    session.peerClose();
    EXPECT_THAT(session.serverLines(), Contains(kRestoring));
}

TEST_F(Connection, PingCheckDownsADeadLineOnTheSecondUnansweredTick)
{
    session.connect();
    session.clock->advance(120000);
    CHECK_SENT("PING PINGOUTCHECK");
    EXPECT_TRUE(session.win().Connection().PingPending());
    RECV(":irc.example.net PONG irc.example.net :PINGOUTCHECK");
    EXPECT_FALSE(session.win().Connection().PingPending());
    session.clock->advance(120000);
    CHECK_SENT("PING PINGOUTCHECK");
    session.newServerLines();
    session.manualAccept = true;
    session.transport()->manualAccept = true;
    session.clock->advance(120000);
    EXPECT_THAT(
        session.newServerLines(),
        ElementsAre("[CONNECTION]: Ping timeout detected. Connection flag still raised. forcing reconnect.",
                    "[CONNECTION]: Downing line.. attempt 1 of 5", "[CONNECTION]: Line is down..", kRestoring,
                    upping(1)));
    EXPECT_EQ(session.transport()->openCount, 2);
    // No disconnect event for the line taken down.
    EXPECT_FALSE(session.scripts.has(QStringLiteral("onDisconnect ")));
    session.transport()->accept();
    EXPECT_FALSE(session.win().Connection().PingPending());
}

TEST_F(Connection, PingCheckWaitsWhileDisconnected)
{
    session.create();
    session.clock->advance(240000);
    EXPECT_THAT(session.sent(), IsEmpty());
}

TEST_F(Connection, LivenessPollNoticesALineLostWithoutAnEvent)
{
    session.connect();
    session.manualAccept = true;
    session.transport()->manualAccept = true;
    session.transport()->close(); // gone, and nobody said so
    session.clock->advance(7999);
    EXPECT_THAT(session.newServerLines(), IsEmpty());
    session.clock->advance(1);
    EXPECT_THAT(session.newServerLines(), ElementsAre("Disconnected from server.", kRestoring, upping(1)));
}

TEST_F(Connection, QueuedLinesLeaveEveryHalfSecond)
{
    session.settings.dcc_autodetectip = false;
    session.connect();
    TservWin &w = session.win();
    w.QueueSend(kivo::SendKind::Action, "#c", "one");
    w.QueueSend(kivo::SendKind::Message, "bob", "two");
    w.QueueSend(kivo::SendKind::Raw, {}, "MODE #c +m");
    const qint64 start = session.clock->now();
    QList<qint64> times;
    QByteArrayList lines;
    while (lines.size() < 3 && session.clock->now() < start + 5000) {
        session.clock->advance(50);
        for (const QByteArray &l : session.takeSent()) {
            lines << l;
            times << session.clock->now();
        }
    }
    EXPECT_THAT(lines, ElementsAre("PRIVMSG #c :\001ACTION one\001", "PRIVMSG bob :two", "MODE #c +m"));
    ASSERT_EQ(times.size(), 3);
    EXPECT_EQ(times[1] - times[0], 500);
    EXPECT_EQ(times[2] - times[1], 500);
}

TEST_F(Connection, QueuedLinesAreFlushedOnceWhenTheLineIsDown)
{
    session.connect();
    session.manualAccept = true;
    session.transport()->manualAccept = true;
    for (int i = 0; i < 3; ++i)
        session.win().QueueSend(kivo::SendKind::Action, "#c", "x");
    session.clock->advance(500);
    EXPECT_EQ(session.win().Connection().OutputQueue().size(), 2);
    session.peerClose();
    session.clock->advance(2000);
    EXPECT_EQ(session.win().Connection().OutputQueue().size(), 0);
    EXPECT_EQ(session.serverLines().count("** outputbuffer full, link disconnected. flushed outputbuffer"),
              1);
}

TEST_F(Connection, ConnectCommandAndUserhostASecondAfterTheWelcome)
{
    session.create();
    session.win().Connection().setConnectCommand("JOIN #chat,#dev");
    session.connect();
    session.clock->advance(999);
    CHECK_NO_SENT();
    session.clock->advance(1);
    EXPECT_THAT(session.takeSent(), ElementsAre("JOIN #chat,#dev", "USERHOST me"));
    EXPECT_TRUE(session.win().Connection().ConnectCommand().isEmpty());
    session.settings.dcc_autodetectip = false;
    RECV(":irc.example.net 001 me :Welcome");
    session.clock->advance(1000);
    CHECK_NO_SENT();
}

TEST_F(Connection, CloseSendsQuitWaitsForTheServerAndRestoresNothing)
{
    session.join("#c");
    bool closed = false;
    session.win().OnClosed = [&closed](TservWin &) { closed = true; };
    session.win().Close();
    CHECK_SENT("QUIT :" + ConnectionManager::DefaultQuitMessage());
    EXPECT_FALSE(closed);
    EXPECT_NE(session.channel("#c"), nullptr);
    session.peerClose();
    EXPECT_TRUE(closed);
    EXPECT_EQ(session.channel("#c"), nullptr);
    EXPECT_THAT(session.serverLines(), Not(Contains(kRestoring)));
    session.clock->advance(300000);
    EXPECT_EQ(session.transport()->openCount, 1);
}

TEST_F(Connection, CloseStopsWaitingForAServerThatKeepsTheLineOpen)
{
    session.connect();
    bool closed = false;
    session.win().OnClosed = [&closed](TservWin &) { closed = true; };
    session.win().Close();
    session.clock->advance(ConnectionManager::kCloseWaitMs);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(session.win().IRC.Connected());
}

TEST_F(Connection, CloseWhileDisconnectedIsImmediate)
{
    session.create();
    bool closed = false;
    session.win().OnClosed = [&closed](TservWin &) { closed = true; };
    session.win().Close();
    EXPECT_TRUE(closed);
}

TEST_F(Connection, TheCertificateQuestionDecides)
{
    session.manualAccept = true;
    session.create();
    session.win().UseSsl = true;
    session.win().Connection().ConnectClick();
    // The details themselves are checked against a real server's certificate (integration).
    const QSslCertificate cert;
    ASSERT_TRUE(session.transport()->onSslErrors);
    std::optional<bool> answer;
    session.transport()->onSslErrors(cert, {}, [&answer](bool go) { answer = go; });
    EXPECT_EQ(answer, false);
    EXPECT_TRUE(session.host.has("certificate "));
    session.host.certificateAnswer = true;
    session.transport()->onSslErrors(cert, {}, [&answer](bool go) { answer = go; });
    EXPECT_EQ(answer, true);
}

// ---- restoring without hammering ----

// The restore lines of the server view, in order.
QByteArrayList restoreLines(const FakeSession &session)
{
    QByteArrayList lines;
    for (const QByteArray &line : session.serverLines()) {
        if (line.startsWith("[CONNECTION]"))
            lines << line;
    }
    return lines;
}

// How a server ends an attempt to restore the line.
struct AttemptEnd
{
    const char *name;
    void (*end)(FakeIrcTransport &);
};

class EveryAttemptFails : public ServerWindowTest, public ::testing::WithParamInterface<AttemptEnd>
{
};

// A connection that the server takes and drops again is no restored line: only the welcome
// is. So a throttling or banning server costs the same five attempts as a refusing one, each
// numbered as it is, with growing gaps, and then the window gives up.
TEST_P(EveryAttemptFails, CostsOneOfFiveAttemptsWithGrowingGaps)
{
    session.connect();
    session.manualAccept = true;
    session.transport()->manualAccept = true;
    session.peerClose();
    FakeIrcTransport *t = session.transport();
    for (int n = 1; n <= ConnectionManager::kRestoreAttempts; ++n) {
        const int gap = ConnectionManager::RetryGapMs(n);
        if (gap > 0) {
            EXPECT_EQ(session.win().Connection().PendingRetryGapMs(), gap) << n;
            session.clock->advance(gap - 1);
            EXPECT_EQ(t->openCount, n) << n;
            session.clock->advance(1);
        }
        EXPECT_EQ(t->openCount, n + 1) << n;
        GetParam().end(*t);
        session.clock->runDue();
    }
    const QByteArrayList expected{kRestoring,
                                  "[CONNECTION]: Upping line with irc.example.net.. attempt 1 of 5",
                                  "[CONNECTION]: Upping line with irc.example.net.. attempt 2 of 5",
                                  "[CONNECTION]: Upping line with irc.example.net.. attempt 3 of 5",
                                  "[CONNECTION]: Upping line with irc.example.net.. attempt 4 of 5",
                                  "[CONNECTION]: Upping line with irc.example.net.. attempt 5 of 5",
                                  kLineFailure};
    EXPECT_EQ(restoreLines(session), expected);
    EXPECT_TRUE(session.win().Connection().ConnectEnabled());
    EXPECT_FALSE(session.win().Connection().DisconnectEnabled());
    session.clock->advance(600000);
    EXPECT_EQ(t->openCount, 1 + ConnectionManager::kRestoreAttempts);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EveryAttemptFails,
    ::testing::Values(AttemptEnd{"Refused", [](FakeIrcTransport &t) { t.refuse(QStringLiteral("refused")); }},
                      AttemptEnd{"AcceptedThenDropped",
                                 [](FakeIrcTransport &t) {
                                     t.accept();
                                     t.peerClose();
                                 }},
                      AttemptEnd{
                          "ClosingLinkBeforeTheWelcome",
                          [](FakeIrcTransport &t) {
                              t.accept();
                              t.feed(":irc.example.net NOTICE * :*** Looking up your hostname...");
                              t.feed("ERROR :Closing Link: 192.0.2.10 (Throttled: Reconnecting too fast)");
                              t.peerClose();
                          }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RetryGaps, DoubleFromTwoSecondsUpToFiveMinutes)
{
    const QList<int> gaps{ConnectionManager::RetryGapMs(1),  ConnectionManager::RetryGapMs(2),
                          ConnectionManager::RetryGapMs(3),  ConnectionManager::RetryGapMs(4),
                          ConnectionManager::RetryGapMs(5),  ConnectionManager::RetryGapMs(9),
                          ConnectionManager::RetryGapMs(10), ConnectionManager::RetryGapMs(100)};
    EXPECT_EQ(gaps, (QList<int>{0, 2000, 4000, 8000, 16000, 256000, 300000, 300000}));
}

TEST_F(Connection, TheGapsHaveJitterOfUpToAQuarter)
{
    QList<int> bounds;
    session.random = [&bounds](int bound) {
        bounds << bound;
        return bound;
    };
    session.connect();
    session.manualAccept = true;
    session.transport()->manualAccept = true;
    session.peerClose();
    session.transport()->refuse(QStringLiteral("refused"));
    EXPECT_EQ(session.win().Connection().PendingRetryGapMs(), 2500);
    session.clock->advance(2499);
    EXPECT_EQ(session.transport()->openCount, 2);
    session.clock->advance(1);
    EXPECT_EQ(session.transport()->openCount, 3);
    EXPECT_EQ(bounds, (QList<int>{0, 500}));
}

TEST_F(Connection, OnlyTheWelcomeRestoresTheLineAndStartsTheCountAgain)
{
    session.connect();
    session.manualAccept = true;
    session.transport()->manualAccept = true;
    session.peerClose();
    session.transport()->accept();
    session.transport()->peerClose(); // taken and dropped: attempt 2 follows
    session.clock->advance(ConnectionManager::RetryGapMs(2));
    session.transport()->accept();
    RECV(":irc.example.net 001 me :Welcome");
    session.newServerLines();
    session.peerClose(); // a new loss: a new restore, from attempt 1 and at once
    EXPECT_THAT(session.newServerLines(), ElementsAre("Disconnected from server.", kRestoring, upping(1)));
    EXPECT_EQ(session.transport()->openCount, 4);
}

// Both nicks refused, and the question for another one not answered with a usable nick: the
// engine gives the registration up, and a new connection would end the same way.
struct NickEnd
{
    const char *name;
    std::optional<QByteArray> answer; // of the nick question
    bool duringRestore;
};

class NoNickLeft : public ServerWindowTest, public ::testing::WithParamInterface<NickEnd>
{
};

TEST_P(NoNickLeft, StaysDisconnectedWithAConsoleLine)
{
    session.host.newNick = GetParam().answer;
    if (GetParam().duringRestore) {
        session.connect();
        session.peerClose(); // attempt 1 comes up at once
    } else {
        session.create();
        session.win().Connection().ConnectClick();
    }
    const int opened = session.transport()->openCount;
    session.newServerLines();
    RECV(":irc.example.net 433 * me :Nickname is already in use");
    RECV(":irc.example.net 433 * me_ :Nickname is already in use");
    EXPECT_TRUE(session.host.has("ask-nick me_"));
    const QByteArray text = "[CONNECTION]: Every nick was refused by irc.example.net.. not reconnecting. "
                            "Choose another nick and connect again.";
    EXPECT_THAT(session.console.lines, ElementsAre(text));
    EXPECT_THAT(session.newServerLines(), Contains(text));
    EXPECT_FALSE(session.win().IRC.Connected());
    EXPECT_TRUE(session.win().Connection().ConnectEnabled());
    EXPECT_FALSE(session.win().Connection().DisconnectEnabled());
    session.clock->advance(600000);
    EXPECT_EQ(session.transport()->openCount, opened);
    EXPECT_THAT(session.newServerLines(), Not(Contains(kRestoring)));
}

INSTANTIATE_TEST_SUITE_P(Ways, NoNickLeft,
                         ::testing::Values(NickEnd{"QuestionCancelled", std::nullopt, false},
                                           NickEnd{"AnsweredWithARefusedNick", QByteArray("me"), false},
                                           NickEnd{"QuestionCancelledDuringARestore", std::nullopt, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- network detection ----

class NetworkDetection : public ServerWindowTest
{
protected:
    void SetUp() override
    {
        session.serversIni = dir.filePath(QStringLiteral("servers.ini"));
        QFile f(session.serversIni);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SERVERS]\r\n"
                "0=|Example: Random| irc.example.net 6667 Example\r\n"
                "1=|Example: Two| two.example.net 6667 Example\r\n"
                "2=|Other| irc.other.example 6667 Other\r\n");
    }
    void welcome005(const QByteArray &server, const QByteArray &network)
    {
        RECV(":" + server + " 005 me CHANTYPES=# NETWORK=" + network + " :are supported by this server");
    }
    kivo::ServerList list() const { return kivo::ServerList(session.serversIni); }
    QTemporaryDir dir;
};

TEST_F(NetworkDetection, StartsTwoAndAHalfSecondsAfterTheLast005)
{
    session.connect();
    welcome005("irc.example.net", "Example");
    session.clock->advance(1000);
    welcome005("irc.example.net", "Example");
    session.clock->advance(2499);
    EXPECT_THAT(session.serverLines(), Not(Contains(QByteArray("* Serverlist load"))));
    session.clock->advance(1);
    EXPECT_THAT(
        session.newServerLines(),
        ::testing::IsSupersetOf({QByteArray("* Serverlist load"),
                                 QByteArray("* This server also belongs to this network: irc.example.net"),
                                 QByteArray("* This server also belongs to this network: two.example.net")}));
    EXPECT_TRUE(session.win().Connection().KnowsHost(QStringLiteral("TWO.example.net")));
    EXPECT_FALSE(session.win().Connection().KnowsHost(QStringLiteral("irc.other.example")));
    EXPECT_EQ(session.host.countStarting("ask-network"), 0); // known host, same network
}

TEST_F(NetworkDetection, HostTakesTheServersOwnName)
{
    session.connect();
    welcome005("hub.example.net", "Example");
    session.clock->advance(2500);
    EXPECT_EQ(session.win().IRC.Host, QStringLiteral("hub.example.net"));
    EXPECT_EQ(session.win().Caption(), QStringLiteral("me on hub.example.net:6667"));
    EXPECT_TRUE(session.win().Connection().KnowsHost(QStringLiteral("irc.example.net")));
}

// The server's own name need not resolve from here, and the server chose it: every attempt,
// the first too, goes to the host the user gave, and so does the Connect button.
TEST_F(NetworkDetection, ARestoreGoesToTheHostGivenNotTheServersOwnName)
{
    session.connect();
    welcome005("hub.example.net", "Example");
    session.clock->advance(2500);
    ASSERT_EQ(session.win().IRC.Host, QStringLiteral("hub.example.net"));
    session.manualAccept = true;
    session.transport()->manualAccept = true;
    session.newServerLines();
    session.peerClose();
    EXPECT_THAT(session.newServerLines(), ElementsAre("Disconnected from server.", kRestoring, upping(1)));
    EXPECT_EQ(session.transport()->openedHost, QStringLiteral("irc.example.net"));
    EXPECT_EQ(session.win().IRC.Host, QStringLiteral("irc.example.net"));
    session.transport()->refuse(QStringLiteral("refused"));
    session.clock->advance(ConnectionManager::RetryGapMs(2));
    EXPECT_THAT(session.newServerLines(), ElementsAre(upping(2)));
    EXPECT_EQ(session.transport()->openedHost, QStringLiteral("irc.example.net"));
}

// A password meant for the user's server goes nowhere else.
TEST_F(NetworkDetection, ThePasswordGoesOnlyToTheHostGiven)
{
    session.create();
    session.win().IRC.Password = "sesame";
    session.connect();
    welcome005("hub.example.net", "Example");
    session.clock->advance(2500);
    ASSERT_EQ(session.win().IRC.Host, QStringLiteral("hub.example.net"));
    session.takeSent();
    session.peerClose();
    ASSERT_EQ(session.transport()->openCount, 2);
    EXPECT_EQ(session.transport()->openedHost, QStringLiteral("irc.example.net"));
    EXPECT_THAT(session.takeSent(), Contains(QByteArray("PASS sesame")));
}

TEST_F(NetworkDetection, ConnectAfterADisconnectGoesToTheHostGiven)
{
    session.connect();
    welcome005("hub.example.net", "Example");
    session.clock->advance(2500);
    session.win().Connection().DisconnectClick();
    session.peerClose();
    ASSERT_EQ(session.win().IRC.Host, QStringLiteral("hub.example.net"));
    session.win().Connection().ConnectClick();
    EXPECT_EQ(session.transport()->openedHost, QStringLiteral("irc.example.net"));
    EXPECT_THAT(session.serverLines(), Contains(QByteArray("Connected to server irc.example.net")));
}

TEST_F(NetworkDetection, AnotherNetworkNameAsksForAnUpdate)
{
    session.connect();
    welcome005("irc.example.net", "Renamed");
    session.clock->advance(2500);
    EXPECT_TRUE(session.host.has("ask-network update Renamed irc.example.net"));
    EXPECT_EQ(list().entry(0)->group, QStringLiteral("Example")); // answered no
}

// The question waits without holding anything up: the connection's lines are handled while
// it is open, and the answer writes the entry when it comes.
TEST_F(NetworkDetection, TheQuestionDoesNotHoldTheLines)
{
    session.host.deferAnswers = true;
    session.connect();
    welcome005("irc.example.net", "Renamed");
    session.clock->advance(2500);
    ASSERT_EQ(session.host.openNetworkQuestions.size(), 1);
    session.takeSent();
    session.recv("PING :still-here");
    EXPECT_THAT(session.takeSent(), Contains(QByteArray("PONG :still-here")));
    EXPECT_EQ(list().entry(0)->group, QStringLiteral("Example"));
    session.host.openNetworkQuestions.takeFirst()(true);
    EXPECT_EQ(list().entry(0)->group, QStringLiteral("Renamed"));
}

TEST_F(NetworkDetection, SilentUpdateRewritesWithoutAsking)
{
    session.settings.silentupdate = true;
    session.connect();
    welcome005("irc.example.net", "Renamed");
    session.clock->advance(2500);
    EXPECT_EQ(session.host.countStarting("ask-network"), 0);
    EXPECT_EQ(list().entry(0)->group, QStringLiteral("Renamed"));
    EXPECT_EQ(list().entry(0)->description, QStringLiteral("Example: Random"));
}

TEST_F(NetworkDetection, ANewHostIsAddedWithTheDetectedNetworkName)
{
    session.host.networkUpdateAnswer = true;
    session.connect(); // the welcome names "Example IRC"
    welcome005("new.example.net", "Example");
    session.clock->advance(2500);
    EXPECT_TRUE(session.host.has("ask-network new Example new.example.net"));
    const auto added = list().entry(3);
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(added->host, QStringLiteral("new.example.net"));
    EXPECT_EQ(added->port, QStringLiteral("6667"));
    EXPECT_EQ(added->group, QStringLiteral("Example"));
    EXPECT_EQ(added->description, QStringLiteral("Example IRC - new.example.net"));
}

TEST_F(NetworkDetection, NothingWrittenWhenUpdatesAreOff)
{
    session.settings.updateservers = false;
    session.settings.silentupdate = true;
    session.connect();
    welcome005("new.example.net", "Example");
    session.clock->advance(2500);
    EXPECT_FALSE(list().entry(3).has_value());
    EXPECT_THAT(session.serverLines(), Not(Contains(QByteArray("* Serverlist load"))));
}

} // namespace

namespace {

// A session entry names the host the window was opened with and every channel whole, also
// after network detection has given the engine the server's own name.
TEST_F(Connection, TheSessionEntryKeepsTheTypedHostAndWholeChannelNames)
{
    session.connect();
    session.recv(":zinc.example.net 005 me NETWORK=Example :are supported by this server");
    session.clock->advance(2500);
    ASSERT_EQ(session.win().IRC.Host, QStringLiteral("zinc.example.net"));
    for (const QByteArray channel : {"##linux", "&local", "#chat"})
        session.join(channel);
    EXPECT_EQ(session.win().SessionEntry(), QStringLiteral("irc.example.net:6667/##linux,&local,#chat"));
}

} // namespace

// The DCC server: sends for this client's offers, resume grants, the passive receive, the
// "120"/"121" handshake, the /DCC command, the gate and the send monitor.
#include "dccfixture.h"

#include "dcc/core/dccvalues.h"

#include <QTcpSocket>

using namespace kivo::dcc;
using namespace kivo::dcc::test;
using ::testing::HasSubstr;

namespace {

class DccServer : public DccFixture
{
protected:
    quint16 port = 0;
    QString source;

    void SetUp() override
    {
        DccFixture::SetUp();
        port = freePort();
        s.dcc_port = port;
        ASSERT_TRUE(dcc->StartServer(port));
    }
    QString writeSource(const QString &name, const QByteArray &data)
    {
        const QString path = dir.path() + u'/' + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return path;
    }
    bool sendEnded() const { return eventsHave(u"onDCCEnd") || eventsHave(u"onDCCFail"); }
};

TEST_F(DccServer, OfferIsSentInOneBlockWindow)
{
    const QByteArray data = pattern(70000);
    const QString path = writeSource(QStringLiteral("big report.pdf"), data);
    QByteArray sent;
    ASSERT_EQ(dcc->OfferFile(link, "amy", path, {}, &sent), DccSystem::OfferResult::Sent);
    EXPECT_EQ(sent, "\001DCC SEND big_report.pdf 2130706433 " + QByteArray::number(port) + " 70000\001");
    EXPECT_TRUE(dcc->DccOfferPending());
    EXPECT_EQ(dcc->OfferFile(link, "amy", path), DccSystem::OfferResult::Pending);

    FakeReceiver peer(port, 70000);
    ASSERT_TRUE(kivo::test::waitUntil([&] { return sendEnded(); })) << console.lines.join('\n').toStdString();
    EXPECT_EQ(sha(peer.received), sha(data));
    EXPECT_EQ(peer.maxInFlight, 32768) << "one 32,768-byte block in flight";
    EXPECT_EQ(peer.acks, (QList<qint64>{32768, 65536, 70000}));
    EXPECT_TRUE(consoleHas("[DCC Server]: Transfer completed."));
    EXPECT_EQ(scripts.events,
              (QStringList{u"onDCCStart(amy, " + path + u')', u"onDCCEnd(amy, " + path + u')'}));
    EXPECT_FALSE(dcc->DccOfferPending());
    EXPECT_EQ(dcc->GetNrOfDCCs(), 0);
}

TEST_F(DccServer, FastSendKeepsAWindowInFlight)
{
    const QByteArray data = pattern(3 * 1024 * 1024 + 5);
    const QString path = writeSource(QStringLiteral("fast.bin"), data);
    dcc->FastSend = true;
    ASSERT_EQ(dcc->OfferFile(link, "amy", path), DccSystem::OfferResult::Sent);
    FakeReceiver peer(port, data.size());
    peer.ackEvery = 16384;
    ASSERT_TRUE(kivo::test::waitUntil([&] { return sendEnded(); }));
    EXPECT_EQ(sha(peer.received), sha(data));
    EXPECT_GT(peer.maxInFlight, 32768);
    EXPECT_TRUE(consoleHas("[DCC Server]: Transfer completed."));
}

TEST_F(DccServer, ResumeGrantStartsAtThePosition)
{
    const QByteArray data = pattern(70000);
    const QString path = writeSource(QStringLiteral("r.bin"), data);
    ASSERT_EQ(dcc->OfferFile(link, "amy", path), DccSystem::OfferResult::Sent);
    DccRequest resume;
    resume.kind = DccRequest::Kind::Resume;
    resume.nick = "mallory";
    resume.fileName = "r.bin";
    resume.port = QByteArray::number(port);
    resume.position = "65536";
    dcc->RequestReceived(link, resume);
    EXPECT_EQ(link.lines.last(), "DCC Resume: Probable abuse detected or slow responding user.");
    EXPECT_THAT(link.privmsgs.last().toStdString(), HasSubstr("mallory :\001DCC DENY r.bin"));
    resume.nick = "AMY";
    dcc->RequestReceived(link, resume);
    EXPECT_EQ(link.privmsgs.last(), "AMY :\001DCC ACCEPT r.bin " + QByteArray::number(port) + " 65536\001");
    FakeReceiver peer(port, 70000, 65536);
    ASSERT_TRUE(kivo::test::waitUntil([&] { return sendEnded(); }));
    EXPECT_EQ(peer.received, data.mid(65536));
    EXPECT_EQ(peer.maxInFlight, 4464);
}

TEST_F(DccServer, ResumeWhileAChatIsPendingIsIgnored)
{
    ASSERT_EQ(dcc->OfferChat(link, "amy"), DccSystem::OfferResult::Sent);
    EXPECT_EQ(link.privmsgs.last(), "amy :\001DCC CHAT chat 2130706433 " + QByteArray::number(port) + "\001");
    DccRequest resume;
    resume.kind = DccRequest::Kind::Resume;
    resume.nick = "amy";
    resume.position = "10";
    const auto before = link.privmsgs.size();
    dcc->RequestReceived(link, resume);
    EXPECT_EQ(link.privmsgs.size(), before);
}

TEST_F(DccServer, ConnectionFromTheWrongAddressGetsNothing)
{
    const QString path = writeSource(QStringLiteral("w.bin"), pattern(100));
    ASSERT_EQ(dcc->OfferFile(link, "amy", path, "a@10.9.8.7"), DccSystem::OfferResult::Sent);
    FakeReceiver thief(port, 100);
    ASSERT_TRUE(kivo::test::waitUntil([&] { return thief.closed; }));
    EXPECT_TRUE(thief.received.isEmpty());
    EXPECT_TRUE(consoleHas("refused a connection from 127.0.0.1")) << console.lines.join('\n').toStdString();
    EXPECT_TRUE(dcc->DccOfferPending()) << "the offer waits for its peer";
}

TEST_F(DccServer, StalledPeerIsGivenUp)
{
    dcc->IdleTimeoutMs = 300;
    const QString path = writeSource(QStringLiteral("s.bin"), pattern(200000));
    ASSERT_EQ(dcc->OfferFile(link, "amy", path), DccSystem::OfferResult::Sent);
    FakeReceiver peer(port, 200000);
    peer.stallAt = 1;
    ASSERT_TRUE(kivo::test::waitUntil([&] { return sendEnded(); }));
    EXPECT_TRUE(consoleHas("PIPE broken"));
    EXPECT_TRUE(eventsHave(u"onDCCFail(amy"));
}

TEST_F(DccServer, StopDCCEndsTheSend)
{
    const QString path = writeSource(QStringLiteral("stop.bin"), pattern(500000));
    ASSERT_EQ(dcc->OfferFile(link, "amy", path), DccSystem::OfferResult::Sent);
    FakeReceiver peer(port, 500000);
    peer.stallAt = 32768; // holds the second block back until the row is stopped
    ASSERT_TRUE(
        kivo::test::waitUntil([&] { return dcc->GetNrOfDCCs() == 1 && peer.received.size() >= 32768; }));
    EXPECT_THAT(dcc->GetDCCList().toStdString(), HasSubstr("amy"));
    EXPECT_EQ(dcc->StopDCC(0), QString());
    EXPECT_EQ(dcc->GetNrOfDCCs(), 0) << "drops at once";
    EXPECT_EQ(dcc->StopDCC(0),
              QStringLiteral("[Execute Error]: KSI: StopDCC: Transfer ID depricated (No such transfer id)"));
    EXPECT_EQ(dcc->StopDCC(9), QStringLiteral("[Execute Error]: KSI: StopDCC: No such transfer id"));
    QString error;
    EXPECT_EQ(dcc->GetDCCSpeed(9, error), 0);
    EXPECT_EQ(error, QStringLiteral("[Execute Error]: KSI: GetDCCSpeed: No such transfer id"));
    peer.stallAt = -1;
    const char ack[4] = {0, 0, char(0x80), 0};
    peer.socket.write(ack, 4);
    ASSERT_TRUE(kivo::test::waitUntil([&] { return sendEnded(); }));
    EXPECT_TRUE(consoleHas("Transfer remotely killed by script or user.."));
    EXPECT_TRUE(eventsHave(u"onDCCFail(amy"));
}

TEST_F(DccServer, SendMonitorSpeedsAndList)
{
    {
        QMutexLocker lock(&dcc->State().Lock);
        dcc->State().AddRow("amy", QStringLiteral("/x/a b"));
        dcc->State().Rows[0].BytesSent = 3000;
        dcc->State().Rows[0].FileSize = 9000;
    }
    dcc->KbpsTimer(); // seconds 0: speed 0
    dcc->KbpsTimer();
    EXPECT_EQ(dcc->TotalSendSpeed(), 3000);
    QString error;
    EXPECT_EQ(dcc->GetDCCSpeed(0, error), 3000);
    EXPECT_EQ(dcc->GetDCCList(), QStringLiteral("0,\"/x/a b\",amy,9000,3000"));
    dcc->FreeSendRow(0);
}

TEST_F(DccServer, HandshakePushIsReceivedUnderAFreeName)
{
    QDir().mkpath(downloads());
    QFile existing(downloads() + u"/my file.txt");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("mine");
    existing.close();
    const QByteArray data = pattern(1000);
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(kivo::test::waitUntil([&] { return peer.state() == QAbstractSocket::ConnectedState; }));
    peer.write("120 bob 1000 my file.txt\n");
    QByteArray reply;
    ASSERT_TRUE(kivo::test::waitUntil([&] {
        reply += peer.readAll();
        return reply.contains('\n');
    }));
    EXPECT_EQ(reply, "121 me 0 \n");
    peer.write(data);
    waitForCompletion();
    EXPECT_EQ(readDownload(QStringLiteral("my file.txt")), "mine");
    EXPECT_EQ(sha(readDownload(QStringLiteral("my file (1).txt"))), sha(data));
}

TEST_F(DccServer, HandshakeFollowsTheAcceptPolicy)
{
    struct Case
    {
        const char *name;
        int accept;
        QByteArray line;
        const char *consoleText;
    };
    ignored = {"troll"};
    const Case cases[] = {
        {"asking counts as no", 0, "120 bob 10 a.txt\n", nullptr},
        {"always deny", 2, "120 bob 10 a.txt\n", "incoming transfers are always denied"},
        {"ignored nick", 1, "120 troll 10 a.txt\n", nullptr},
        {"bad size", 1, "120 bob -5 a.txt\n", "is not a number of bytes"},
        {"no name", 1, "120 bob 10\n", "has no file name"},
        {"another greeting", 1, "HELLO\n", nullptr},
        {"line too long", 1, QByteArray(600, 'x'), "handshake line too long"},
    };
    for (const Case &c : cases) {
        s.dccaccept = c.accept;
        console.lines.clear();
        QTcpSocket peer;
        peer.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(kivo::test::waitUntil([&] { return peer.state() == QAbstractSocket::ConnectedState; }));
        peer.write(c.line);
        ASSERT_TRUE(kivo::test::waitUntil([&] { return peer.state() == QAbstractSocket::UnconnectedState; }))
            << c.name;
        EXPECT_FALSE(peer.readAll().startsWith("121")) << c.name;
        if (c.consoleText) {
            EXPECT_TRUE(consoleHas(c.consoleText))
                << c.name << ": " << console.lines.join('\n').toStdString();
        }
    }
    EXPECT_TRUE(downloadNames().isEmpty());
}

TEST_F(DccServer, SilentConnectionIsABogusConnect)
{
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(
        kivo::test::waitUntil([&] { return peer.state() == QAbstractSocket::UnconnectedState; }, 5000));
    EXPECT_TRUE(consoleHas("[DCC Server]: bogus connect detected.. disconnecting."));
}

TEST_F(DccServer, ConnectionsPerAddressAreCapped)
{
    dcc->MaxConnectionsPerAddress = 2;
    std::vector<std::unique_ptr<QTcpSocket>> peers;
    for (int i = 0; i < 3; ++i) {
        peers.push_back(std::make_unique<QTcpSocket>());
        peers.back()->connectToHost(QHostAddress::LocalHost, port);
    }
    ASSERT_TRUE(kivo::test::waitUntil([&] { return consoleHas("too many connections"); }));
}

TEST_F(DccServer, PassiveOfferIsAnsweredAndReceivedWithoutGreeting)
{
    DccRequest r = send("my movie.avi", 0, 3000, "irssi");
    r.port = "0";
    r.id = "77";
    dcc->RequestReceived(link, r);
    ASSERT_FALSE(link.privmsgs.isEmpty());
    EXPECT_EQ(link.privmsgs.last(),
              "irssi :\001DCC SEND \"my movie.avi\" 2130706433 " + QByteArray::number(port) + " 3000 77\001");
    const QByteArray data = pattern(3000);
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(kivo::test::waitUntil([&] { return peer.state() == QAbstractSocket::ConnectedState; }));
    peer.write(data);
    waitForCompletion();
    EXPECT_EQ(sha(readDownload(QStringLiteral("my movie.avi"))), sha(data));
    EXPECT_FALSE(peer.readAll().startsWith("121"));
}

TEST_F(DccServer, PassiveOfferWithIdZeroIsAnswered)
{
    DccRequest r = send("zero.bin", 0, 10, "irssi");
    r.port = "0";
    r.id = "0";
    dcc->RequestReceived(link, r);
    ASSERT_FALSE(link.privmsgs.isEmpty());
    EXPECT_EQ(link.privmsgs.last(),
              "irssi :\001DCC SEND zero.bin 2130706433 " + QByteArray::number(port) + " 10 0\001");
    EXPECT_FALSE(consoleHas("refused the file offer"));
}

TEST_F(DccServer, OfferTimesOutAfterTwoTicks)
{
    const QString path = writeSource(QStringLiteral("t.bin"), "x");
    ASSERT_EQ(dcc->OfferFile(link, "amy", path), DccSystem::OfferResult::Sent);
    dcc->OfferTimeoutTimer();
    EXPECT_TRUE(dcc->DccOfferPending());
    dcc->OfferTimeoutTimer();
    EXPECT_FALSE(dcc->DccOfferPending());
    EXPECT_TRUE(consoleHas("[DCC Server]: Incoming connection timed out.."));
}

TEST_F(DccServer, DccCommandWords)
{
    dcc->DCCCommand(link, "");
    EXPECT_EQ(link.lines.first(), "/DCC: Invalid parameters.");
    EXPECT_EQ(link.lines.size(), 6);
    link.lines.clear();
    dcc->DCCCommand(link, "client accept");
    EXPECT_EQ(s.dccaccept, 1);
    dcc->DCCCommand(link, "CLIENT query");
    EXPECT_EQ(s.dccaccept, 0);
    dcc->DCCCommand(link, "server status");
    EXPECT_EQ(link.lines.mid(2), (QByteArrayList{"DCC Server current modes:",
                                                 "DCC Server configured at port " + QByteArray::number(port),
                                                 "DCC Server is enabled and running"}));
    link.lines.clear();
    dcc->DCCCommand(link, "send bob /no/such/file");
    EXPECT_EQ(link.lines.last(), "DCC Send: no such file (/no/such/file)");
    const QString path = writeSource(QStringLiteral("with blank.txt"), "hello");
    dcc->DCCCommand(link, "send bob " + path.toUtf8());
    EXPECT_EQ(link.lines.last(), "DCC Send: File send request send to bob");
    EXPECT_THAT(link.lines.at(link.lines.size() - 2).toStdString(),
                HasSubstr("bob:\001DCC SEND with_blank.txt"));
    dcc->DCCCommand(link, "chat bob");
    EXPECT_EQ(link.lines.last(),
              "DCC Chat: Already a transfer in transit. wait till it's accepted or times out.");
    dcc->DCCCommand(link, "server disable");
    EXPECT_FALSE(dcc->ServerRunning());
    dcc->DCCCommand(link, "server enable " + QByteArray::number(port));
    EXPECT_EQ(link.lines.last(), "DCC Server: Enabled on port " + QByteArray::number(port));
    EXPECT_TRUE(dcc->ServerRunning());
}

TEST_F(DccServer, OneGateForEveryEntryPoint)
{
    const QString path = writeSource(QStringLiteral("g.bin"), "x");
    s.dcc_disabled = true;
    EXPECT_EQ(dcc->OfferFile(link, "amy", path), DccSystem::OfferResult::Refused);
    dcc->DCCCommand(link, "chat amy");
    EXPECT_THAT(link.lines.last().toStdString(), HasSubstr("DCC Chat: refused: DCC services are disabled"));
    dcc->DCCCommand(link, "client accept");
    EXPECT_THAT(link.lines.last().toStdString(), HasSubstr("DCC Client: refused"));
    EXPECT_EQ(s.dccaccept, 1) << "unchanged";
    dcc->DCCCommand(link, "server enable " + QByteArray::number(port));
    EXPECT_THAT(link.lines.last().toStdString(), HasSubstr("DCC Server: refused"));
    dcc->RequestReceived(link, send("x.txt", 4000, 5));
    EXPECT_TRUE(consoleHas("refused the file offer of bob: DCC services are disabled"));
    DccRequest chat;
    chat.kind = DccRequest::Kind::Chat;
    chat.nick = "bob";
    chat.ip = "2130706433";
    chat.port = "4000";
    dcc->RequestReceived(link, chat);
    EXPECT_TRUE(consoleHas("refused the chat offer of bob"));
    EXPECT_TRUE(prompts.asked.isEmpty());

    s.dcc_disabled = false;
    p.dccPolicyActive = true;
    p.dccConfigured = true;
    dcc->DCCCommand(link, "client deny");
    EXPECT_THAT(link.lines.last().toStdString(), HasSubstr("administrator policy"));
    EXPECT_EQ(s.dccaccept, 1);
    p.dccConfigured = false;
    EXPECT_THAT(dcc->Refusal().toStdString(), HasSubstr("administrator policy"));
    dcc->ApplyEnabledSetting();
    EXPECT_TRUE(consoleHas("[DCC Server]: Disabled. stopped running DCC server"));
    EXPECT_FALSE(dcc->ServerRunning());
    EXPECT_FALSE(dcc->StartServer(port));
}

TEST_F(DccServer, ApplySettingsLines)
{
    dcc->ApplyServerSettings();
    EXPECT_TRUE(dcc->ServerRunning());
    dcc->ApplyEnabledSetting();
    EXPECT_TRUE(consoleHas("[DCC Server]: Enabled."));
    QTcpServer blocker;
    ASSERT_TRUE(blocker.listen(QHostAddress::LocalHost, 0));
    s.dcc_port = blocker.serverPort();
    dcc->ApplyServerSettings();
    EXPECT_TRUE(consoleHas("[DCC Server]: Unable to start DCC server. port is in use. "));
}

} // namespace

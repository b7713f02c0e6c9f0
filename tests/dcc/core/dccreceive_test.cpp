// Downloads: accepted offers, resume, the updater, hostile offers.
#include "dccfixture.h"

#include "dcc/core/dccvalues.h"

using namespace kivo::dcc;
using namespace kivo::dcc::test;
using ::testing::HasSubstr;

namespace {

class DccReceive : public DccFixture
{
};

TEST_F(DccReceive, AcceptedOfferIsReceivedAndAcknowledgedPerBlock)
{
    const QByteArray data = pattern(40000);
    FakeSender peer(data);
    dcc->RequestReceived(link, send("file.txt", peer.port(), 40000));
    waitForCompletion();
    EXPECT_EQ(sha(readDownload(QStringLiteral("file.txt"))), sha(data));
    ASSERT_FALSE(peer.acks.isEmpty());
    EXPECT_TRUE(peer.acks.contains(16384u) && peer.acks.contains(32768u)) << "one acknowledgement per block";
    EXPECT_EQ(peer.acks.last(), 40000u);
    EXPECT_TRUE(std::is_sorted(peer.acks.begin(), peer.acks.end()));
    EXPECT_THAT(link.lines.join('\n').toStdString(), HasSubstr("Filesize: 40000 bytes"));
    EXPECT_EQ(completed, QStringList{u"bob " + downloads() + u"/file.txt"});
    EXPECT_TRUE(
        eventsHave(u"OnDCCClientComplete(bob, file.txt, " + downloads() + u"/file.txt, 40000, 40000"));
}

TEST_F(DccReceive, EmptyAndOneByteFiles)
{
    for (const qint64 size : {qint64(0), qint64(1), qint64(70000)}) {
        const QByteArray data = pattern(size);
        FakeSender peer(data);
        const QString name = QStringLiteral("f%1.bin").arg(size);
        scripts.events.clear();
        dcc->RequestReceived(link, send(name.toUtf8(), peer.port(), size));
        waitForCompletion();
        EXPECT_EQ(sha(readDownload(name)), sha(data)) << size;
        EXPECT_TRUE(eventsHave(
            QStringLiteral("OnDCCClientComplete(bob, %1, %2/%1, %3, %3").arg(name, downloads()).arg(size)))
            << scripts.events.join(u"; ").toStdString();
    }
}

TEST_F(DccReceive, BrokenTransferReportsItsRealPosition)
{
    const QByteArray data = pattern(40000);
    FakeSender peer(data);
    peer.closeAfter = 20000;
    dcc->RequestReceived(link, send("half.bin", peer.port(), 40000));
    waitForCompletion();
    EXPECT_TRUE(consoleHas("DCC Client Exception: ")) << console.lines.join('\n').toStdString();
    EXPECT_TRUE(eventsHave(u"OnDCCClientComplete(bob, half.bin, " + downloads() + u"/half.bin, 20000, 40000"))
        << scripts.events.join(u"; ").toStdString();
    ASSERT_EQ(completed.size(), 1);
    EXPECT_THAT(completed.first().toStdString(), HasSubstr("incomplete: 20000 of 40000 bytes"));
}

TEST_F(DccReceive, RefusedConnectionIsReportedWithoutCompletion)
{
    dcc->RequestReceived(link, send("x.bin", freePort(), 100));
    ASSERT_TRUE(kivo::test::waitUntil([&] { return consoleHas("DCC transfer failed!"); }));
    EXPECT_TRUE(completed.isEmpty());
    EXPECT_FALSE(eventsHave(u"OnDCCClientComplete"));
    EXPECT_EQ(dcc->FindFreeSlot(), 1);
}

TEST_F(DccReceive, ResumeOfAPartialFile)
{
    const QByteArray data = pattern(40000);
    QDir().mkpath(downloads());
    QFile part(downloads() + u"/big.bin");
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write(data.left(10000));
    part.close();
    s.dccresume = 1;
    FakeSender peer(data);
    peer.start = 10000;
    dcc->RequestReceived(link, send("big.bin", peer.port(), 40000));
    ASSERT_EQ(link.privmsgs.size(), 1);
    EXPECT_EQ(link.privmsgs.at(0),
              "bob :\001DCC RESUME \"big.bin\" " + QByteArray::number(peer.port()) + " 10000\001");
    EXPECT_FALSE(peer.connected) << "nothing connects before the ACCEPT";

    // An ACCEPT from a third nick, or for another position, does not start the resume.
    DccRequest accept;
    accept.kind = DccRequest::Kind::Accept;
    accept.nick = "mallory";
    accept.port = QByteArray::number(peer.port());
    accept.fileName = "big.bin";
    accept.position = "10000";
    dcc->RequestReceived(link, accept);
    accept.nick = "BOB";
    accept.position = "0";
    dcc->RequestReceived(link, accept);
    EXPECT_TRUE(consoleHas("ignored an ACCEPT from mallory"));
    EXPECT_FALSE(peer.connected);

    accept.position = "10000";
    dcc->RequestReceived(link, accept);
    waitForCompletion();
    EXPECT_EQ(sha(readDownload(QStringLiteral("big.bin"))), sha(data));
    EXPECT_EQ(peer.acks.first(), 26384u) << "absolute positions";
    EXPECT_EQ(peer.acks.last(), 40000u);
    EXPECT_EQ(downloadNames(), QStringList{QStringLiteral("big.bin")});
}

TEST_F(DccReceive, NotResumingNeverDeletesTheExistingFile)
{
    QDir().mkpath(downloads());
    QFile old(downloads() + u"/keep.txt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("precious");
    old.close();
    s.dccresume = 2;
    const QByteArray data = pattern(5000);
    FakeSender peer(data);
    dcc->RequestReceived(link, send("keep.txt", peer.port(), 5000));
    waitForCompletion();
    EXPECT_EQ(readDownload(QStringLiteral("keep.txt")), "precious");
    EXPECT_EQ(sha(readDownload(QStringLiteral("keep (1).txt"))), sha(data));
}

TEST_F(DccReceive, ResumeQuestionCancelledFreesTheSlot)
{
    QDir().mkpath(downloads());
    QFile old(downloads() + u"/c.txt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("abc");
    old.close();
    prompts.answers = {DccPrompts::Answer::Cancel};
    dcc->RequestReceived(link, send("c.txt", 4000, 5000));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_THAT(prompts.asked.at(0).toStdString(), HasSubstr("Resume file|File already exist!"));
    EXPECT_EQ(dcc->FindFreeSlot(), 1);
    EXPECT_TRUE(link.privmsgs.isEmpty());
    EXPECT_EQ(readDownload(QStringLiteral("c.txt")), "abc");
}

TEST_F(DccReceive, AskingUserWhoSaysNoReceivesNothing)
{
    s.dccaccept = 0;
    FakeSender peer(pattern(100));
    dcc->RequestReceived(link, send("q.txt", peer.port(), 100));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(
        prompts.asked.at(0),
        QStringLiteral("DCC File Request|Do you wish to receive file:\r\nq.txt\r\nfrom: bob (127.0.0.1:%1)?")
            .arg(peer.port()));
    EXPECT_TRUE(downloadNames().isEmpty());
    s.dccaccept = 2;
    prompts.asked.clear();
    dcc->RequestReceived(link, send("q.txt", peer.port(), 100));
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_EQ(dccMessages.size(), 2) << "only the incoming line";
    EXPECT_FALSE(peer.connected);
}

struct HostileOffer
{
    const char *name;
    QByteArray fileName, ip, port, size, senderAddress;
    // What happens: refused with a console line naming the sender, asked with a warning (and
    // answered no), or received under the given stored name.
    enum Outcome { Refused, Warned, Stored } outcome;
    QString storedAs;
    QByteArray id = "0";
};

TEST_F(DccReceive, HostileOffersTable)
{
    QDir().mkpath(downloads());
    QFile existing(downloads() + u"/exists.txt");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("original");
    existing.close();
    s.dccresume = 2;
    const QByteArray local = "b@127.0.0.1";
    const HostileOffer cases[] = {
        {"parent folders", "../../evil.sh", "2130706433", "", "10", local, HostileOffer::Stored,
         QStringLiteral("evil.sh")},
        {"absolute path", "/etc/cron.d/x", "2130706433", "", "10", local, HostileOffer::Stored,
         QStringLiteral("x")},
        {"NUL in the name", QByteArray("a\0b", 3), "2130706433", "", "10", local, HostileOffer::Stored,
         QStringLiteral("a_b")},
        {"control characters", "t\x07\x1b.txt", "2130706433", "", "10", local, HostileOffer::Stored,
         QStringLiteral("t__.txt")},
        {"300 characters", QByteArray(300, 'n') + ".txt", "2130706433", "", "10", local, HostileOffer::Stored,
         QString(251, u'n') + u".txt"},
        {"dot dot", "..", "2130706433", "", "10", local, HostileOffer::Stored, QStringLiteral("___")},
        {"existing file", "exists.txt", "2130706433", "", "10", local, HostileOffer::Stored,
         QStringLiteral("exists (1).txt")},
        {"empty name", "", "2130706433", "", "10", local, HostileOffer::Refused, {}},
        {"size -1", "s.txt", "2130706433", "", "-1", local, HostileOffer::Refused, {}},
        {"size 2^70", "s.txt", "2130706433", "", "1180591620717411303424", local, HostileOffer::Refused, {}},
        {"size abc", "s.txt", "2130706433", "", "abc", local, HostileOffer::Refused, {}},
        {"port 0 without passive id", "p.txt", "2130706433", "0", "10", local, HostileOffer::Refused, {}, ""},
        {"port 70000", "p.txt", "2130706433", "70000", "10", local, HostileOffer::Refused, {}},
        {"address 0", "a.txt", "0", "", "10", local, HostileOffer::Refused, {}},
        {"port 22", "p.txt", "2130706433", "22", "10", local, HostileOffer::Warned, {}},
        {"loopback from a public host",
         "l.txt",
         "2130706433",
         "",
         "10",
         "b@8.8.4.4",
         HostileOffer::Warned,
         {}},
        {"private from a named host",
         "l.txt",
         "3232235777",
         "",
         "10",
         "b@example.org",
         HostileOffer::Warned,
         {}},
    };
    for (const HostileOffer &c : cases) {
        console.lines.clear();
        prompts.asked.clear();
        scripts.events.clear();
        FakeSender peer(pattern(10));
        DccRequest r = send(c.fileName, peer.port(), 10, "eve");
        r.ip = c.ip;
        r.senderAddress = c.senderAddress;
        r.fileSize = c.size;
        r.id = c.id;
        if (!c.port.isEmpty())
            r.port = c.port;
        dcc->RequestReceived(link, r);
        switch (c.outcome) {
        case HostileOffer::Refused:
            EXPECT_TRUE(consoleHas("refused the file offer of eve")) << c.name;
            EXPECT_TRUE(prompts.asked.isEmpty()) << c.name;
            break;
        case HostileOffer::Warned:
            ASSERT_EQ(prompts.asked.size(), 1) << c.name << " asks although dccaccept is 1";
            EXPECT_TRUE(prompts.asked.at(0).endsWith(u"|warning")) << c.name;
            break;
        case HostileOffer::Stored:
            waitForCompletion();
            EXPECT_EQ(readDownload(c.storedAs).size(), 10) << c.name;
            break;
        }
        EXPECT_EQ(readDownload(QStringLiteral("exists.txt")), "original") << c.name;
        EXPECT_EQ(dcc->FindFreeSlot(), 1) << c.name;
    }
    for (const QString &file : allFiles())
        EXPECT_TRUE(file.startsWith(u"downloads/")) << file.toStdString();
}

TEST_F(DccReceive, UpdaterKeepsSlotsPackedAndCancelReportsOnce)
{
    // Three transfers that wait (the peers send nothing yet).
    std::vector<std::unique_ptr<FakeSender>> peers;
    for (int i = 0; i < 3; ++i) {
        peers.push_back(std::make_unique<FakeSender>(QByteArray()));
        dcc->RequestReceived(link, send(QByteArray("w") + QByteArray::number(i), peers.back()->port(), 50));
    }
    {
        QMutexLocker lock(&dcc->State().Lock);
        ASSERT_TRUE(dcc->State().Slots[0] && dcc->State().Slots[1] && dcc->State().Slots[2]);
    }
    dcc->CancelDownload(1);
    EXPECT_EQ(scripts.events.filter(u"OnDCCClientCancel").size(), 1);
    EXPECT_TRUE(eventsHave(u"OnDCCClientCancel(bob, w0, " + downloads() + u"/w0, 0, 50)"));
    dcc->ClientWinUpdaterTimer();
    {
        QMutexLocker lock(&dcc->State().Lock);
        EXPECT_TRUE(dcc->State().Slots[0] && dcc->State().Slots[1]);
        EXPECT_FALSE(dcc->State().Slots[2]) << "slot 3 moved down";
        EXPECT_EQ(dcc->State().Slots[0]->FileName, QStringLiteral("w1"));
    }
    ASSERT_TRUE(kivo::test::waitUntil([&] { return dcc->RunningWorkers() == 2; }));
    EXPECT_FALSE(eventsHave(u"OnDCCClientComplete")) << "a cancelled download is never complete";
}

TEST_F(DccReceive, NoFreeSlotRefusesTheTwentySixth)
{
    {
        QMutexLocker lock(&dcc->State().Lock);
        for (auto &slot : dcc->State().Slots) {
            slot = std::make_shared<DCCClientObj>();
            slot->Active = true;
        }
    }
    dcc->RequestReceived(link, send("n.txt", 4000, 5));
    EXPECT_TRUE(consoleHas("DCC Client V2: No free slots for download available."));
    QMutexLocker lock(&dcc->State().Lock);
    for (auto &slot : dcc->State().Slots)
        slot.reset();
}

TEST_F(DccReceive, SpeedIsBytesPerElapsedSecond)
{
    qint64 clock = 1000;
    DccEnvironment env = dcc->Environment();
    env.Clock = [&] { return clock; };
    DccSystem timed(env);
    auto obj = std::make_shared<DCCClientObj>();
    obj->Active = true;
    obj->StartTick = 1000;
    obj->ReceivedBytes = 3000;
    timed.State().Slots[0] = obj;
    clock = 3000;
    timed.ClientWinUpdaterTimer();
    EXPECT_EQ(obj->Speed, 1500);
    EXPECT_EQ(obj->Phase, 2);
    EXPECT_EQ(timed.IncomingKilobytesPerSecond(), 1);
    timed.State().Slots[0].reset();
}

} // namespace

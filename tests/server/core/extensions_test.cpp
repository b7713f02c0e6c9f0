// What the capability extensions show in the server window and its channel and query windows:
// away members greyed, invitations of others, watched nicks, own messages from the server's
// echo, netsplits and netjoins as one line, fetched history without duplicates, and the TLS
// policy (STS) upgrading the connection and remembered per host.
#include "server/support/servertest.h"

#include "conversation/core/tchatwin.h"
#include "conversation/core/tquerywin.h"
#include "support/tempdatadir.h"
#include "textview/core/timeformat.h"

#include <QDateTime>
#include <QFile>

using namespace kivo;
using namespace kivo::test;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

class Extensions : public ServerWindowTest
{
protected:
    // Connects with `caps` offered and acknowledged, and the welcome.
    void negotiate(const QByteArray &caps, const QByteArray &isupport = {})
    {
        if (!session.server)
            session.create();
        session.win().Connection().ConnectClick();
        RECV(":irc.example.net CAP * LS :" + caps);
        RECV(":irc.example.net CAP me ACK :" + caps);
        RECV(":irc.example.net 001 me :Welcome");
        if (!isupport.isEmpty())
            RECV(":irc.example.net 005 me " + isupport + " :are supported by this server");
        session.takeSent();
        session.newServerLines();
    }
    void joinC(const QByteArray &names = "me bob carol")
    {
        RECV(":me!u@h JOIN #c");
        RECV(":irc.example.net 353 me = #c :" + names);
        RECV(":irc.example.net 366 me #c :End of /NAMES list.");
        session.takeSent();
        session.newChannelLines("#c");
    }
    // The CHATHISTORY lines sent since the last look.
    QByteArrayList historyRequests()
    {
        QByteArrayList out;
        for (const QByteArray &line : session.takeSent()) {
            if (line.startsWith("CHATHISTORY"))
                out.append(line);
        }
        return out;
    }
    void type(const QString &text)
    {
        Tchatwin *c = session.channel("#c");
        c->CMDInp.Text = text;
        c->enterPressed();
    }
};

TEST_F(Extensions, AwayMembersAreGreyedInTheNickList)
{
    negotiate("away-notify multi-prefix");
    joinC();
    Tchatwin *c = session.channel("#c");
    ASSERT_NE(c, nullptr);
    RECV(":bob!b@h AWAY :lunch");
    EXPECT_TRUE(c->NameList().IsAway("bob"));
    EXPECT_TRUE(c->NameList()
                    .data(c->NameList().index(c->NameList().IndexOfNick("bob")), NickListModel::AwayRole)
                    .toBool());
    RECV(":irc.example.net 352 me #c c h irc.example.net carol G :0 Carol");
    EXPECT_TRUE(c->NameList().IsAway("carol"));
    // A names reply rebuilds the list; who is away stays greyed.
    RECV(":irc.example.net 353 me = #c :me @bob carol");
    RECV(":irc.example.net 366 me #c :End of /NAMES list.");
    EXPECT_TRUE(c->NameList().IsAway("bob"));
    RECV(":bob!b@h AWAY");
    EXPECT_FALSE(c->NameList().IsAway("bob"));
    EXPECT_THAT(session.newChannelLines("#c"), IsEmpty()) << "away changes are no lines";
}

TEST_F(Extensions, AnInvitationOfAnotherMemberIsALineAndJoinsNothing)
{
    session.settings.invitation = 1; // join at once when invited
    negotiate("invite-notify");
    joinC();
    RECV(":bob!b@h INVITE carol #c");
    CHECK_CHAN("#c", session.c(cMode) + "* bob invited carol to #c");
    CHECK_NO_SENT();
    RECV(":bob!b@h INVITE me #d");
    CHECK_SENT("JOIN #d");
}

TEST_F(Extensions, TypingIsShownInTheStatusBar)
{
    negotiate("message-tags");
    joinC();
    session.host.events.clear();
    RECV("@+typing=active :bob!b@h TAGMSG #c");
    RECV("@+typing=done :bob!b@h TAGMSG #c");
    RECV("@+draft/react=x :bob!b@h TAGMSG #c");
    EXPECT_EQ(session.host.events, (QByteArrayList{"status bob is typing in #c", "status "}));
}

TEST_F(Extensions, TheQueryPartnersAreWatchedWithMonitor)
{
    negotiate("multi-prefix", "MONITOR=10");
    RECV(":dave!d@h PRIVMSG me :hi");
    CHECK_SENT("MONITOR + dave");
    RECV(":irc.example.net 731 me :dave");
    CHECK_SRV(session.c(cQuit) + "* dave went offline");
    EXPECT_THAT(session.queryLines("dave"), Contains(session.c(cQuit) + "* dave went offline"));
    session.win().closeConversation(*session.query("dave"));
    CHECK_SENT("MONITOR - dave");
}

// echo-message: the own line is shown once, when the server passes it on, with its time.
TEST_F(Extensions, OwnLinesAreShownFromTheEchoWithTheServersTime)
{
    session.display.conversation.add_time_before_messages = true;
    session.display.conversation._timeform = "[hh:nn:ss]";
    negotiate("echo-message server-time");
    joinC();
    type(QStringLiteral("hello all"));
    CHECK_SENT("PRIVMSG #c :hello all");
    CHECK_NO_CHAN("#c");
    RECV("@time=2027-01-04T10:11:12.000Z :me!u@h PRIVMSG #c :hello all");
    const QByteArray stamp =
        FormatDateTime("[hh:nn:ss]", QDateTime(QDate(2027, 1, 4), QTime(10, 11, 12), Qt::UTC).toLocalTime());
    const QByteArrayList lines = session.newChannelLines("#c");
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_THAT(lines[0].toStdString(), HasSubstr(stamp.toStdString()));
    EXPECT_THAT(lines[0].toStdString(), HasSubstr("hello all"));
    // An echo nobody waits for (a line sent by a command, shown when it was sent) shows nothing.
    RECV(":me!u@h PRIVMSG #c :sent by /msg");
    CHECK_NO_CHAN("#c");
    type(QStringLiteral("/me waves"));
    RECV(":me!u@h PRIVMSG #c :\001ACTION waves\001");
    EXPECT_EQ(session.newChannelLines("#c").size(), 1);
}

TEST_F(Extensions, WithLabelsTheEchoIsFoundByItsLabel)
{
    negotiate("echo-message labeled-response batch message-tags");
    joinC();
    type(QStringLiteral("first"));
    type(QStringLiteral("second"));
    const QByteArrayList sent = session.takeSent();
    ASSERT_EQ(sent.size(), 2);
    ASSERT_TRUE(sent[1].startsWith("@label=")) << sent[1].toStdString();
    const QByteArray secondLabel = sent[1].mid(7, sent[1].indexOf(' ') - 7);
    // The server passes the second on first: it is shown, the first still waits.
    RECV("@label=" + secondLabel + " :me!u@h PRIVMSG #c :second");
    const QByteArrayList lines = session.newChannelLines("#c");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_THAT(lines[0].toStdString(), HasSubstr("second"));
}

TEST_F(Extensions, NetsplitsAndNetjoinsAreOneLineEach)
{
    negotiate("batch");
    joinC("me bob carol dave");
    RECV(":irc.example.net BATCH +s1 netsplit hub.example leaf.example");
    RECV("@batch=s1 :bob!b@h QUIT :hub.example leaf.example");
    RECV("@batch=s1 :carol!c@h QUIT :hub.example leaf.example");
    CHECK_NO_CHAN("#c");
    RECV(":irc.example.net BATCH -s1");
    EXPECT_THAT(
        session.newChannelLines("#c"),
        ElementsAre(session.c(cQuit) + "* Netsplit between hub.example and leaf.example, gone: bob, carol"));
    EXPECT_FALSE(session.channel("#c")->NameList().Contains("bob"));
    RECV(":irc.example.net BATCH +j1 netjoin hub.example leaf.example");
    RECV("@batch=j1 :bob!b@h JOIN #c");
    RECV("@batch=j1 :carol!c@h JOIN #c");
    RECV(":irc.example.net BATCH -j1");
    EXPECT_THAT(
        session.newChannelLines("#c"),
        ElementsAre(session.c(cJoin) + "* Netjoin between hub.example and leaf.example, back: bob, carol"));
    EXPECT_TRUE(session.channel("#c")->NameList().Contains("carol"));
    // A quit outside the batch is the usual line.
    RECV(":dave!d@h QUIT :bye");
    EXPECT_EQ(session.newChannelLines("#c").size(), 1);
}

// chathistory: fetched once on joining, shown with a separator, and after the restored line
// only what was said since the last line seen, with no line twice.
TEST_F(Extensions, HistoryIsFetchedOnJoiningAndAfterARestoredLineWithoutDuplicates)
{
    const QByteArray caps = "draft/chathistory batch server-time message-tags";
    negotiate(caps, "CHATHISTORY=50");
    RECV(":me!u@h JOIN #c");
    EXPECT_EQ(historyRequests(), QByteArrayList{"CHATHISTORY LATEST #c * 50"});
    RECV(":irc.example.net BATCH +h1 chathistory #c");
    RECV("@batch=h1;msgid=m1;time=2027-01-04T09:00:00.000Z :bob!b@h PRIVMSG #c :early");
    RECV("@batch=h1;msgid=m2;time=2027-01-04T09:01:00.000Z :carol!c@h PRIVMSG #c :later");
    RECV(":irc.example.net BATCH -h1");
    RECV("@msgid=m3;time=2027-01-04T09:02:00.000Z :bob!b@h PRIVMSG #c :live");
    QByteArrayList lines = session.newChannelLines("#c");
    ASSERT_GE(lines.size(), 4);
    EXPECT_THAT(lines.mid(lines.size() - 4).join('\n').toStdString(),
                ::testing::MatchesRegex("(.|\n)*early(.|\n)*later(.|\n)*end of history(.|\n)*live"));
    // The line is lost and restored; the rejoin asks for what came after m3.
    session.peerClose();
    session.clock->advance(60000);
    RECV(":irc.example.net CAP * LS :" + caps);
    RECV(":irc.example.net CAP me ACK :" + caps);
    RECV(":irc.example.net 001 me :Welcome");
    session.takeSent();
    RECV(":me!u@h JOIN #c");
    EXPECT_EQ(historyRequests(), QByteArrayList{"CHATHISTORY LATEST #c msgid=m3 50"});
    session.newChannelLines("#c");
    RECV(":irc.example.net BATCH +h2 chathistory #c");
    RECV("@batch=h2;msgid=m3;time=2027-01-04T09:02:00.000Z :bob!b@h PRIVMSG #c :live");
    RECV("@batch=h2;msgid=m4;time=2027-01-04T09:03:00.000Z :carol!c@h PRIVMSG #c :while away");
    RECV(":irc.example.net BATCH -h2");
    lines = session.newChannelLines("#c");
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_THAT(lines[0].toStdString(), HasSubstr("while away"));
    EXPECT_THAT(lines[1].toStdString(), HasSubstr("end of history"));
    // The scrollback asks for what came before the oldest line seen.
    session.channel("#c")->RequestOlderHistory();
    CHECK_SENT("CHATHISTORY BEFORE #c msgid=m1 50");
    session.channel("#c")->RequestOlderHistory();
    CHECK_NO_SENT(); // asked once for the same oldest line
}

TEST_F(Extensions, HistoryIsNotAskedForWithoutTheCapability)
{
    negotiate("batch server-time");
    RECV(":me!u@h JOIN #c");
    EXPECT_THAT(historyRequests(), IsEmpty());
}

// STS: a plain connection offered a policy goes to TLS on the policy's port; over TLS the
// policy is remembered for its duration (an owner-only file in the data folder), and the next
// plain connection to the host goes to TLS at once.
TEST_F(Extensions, AnStsPolicyUpgradesToTlsAndIsRememberedPerHost)
{
    TempDataDir data;
    session.dataFolder = data.dataFolder();
    session.create();
    session.win().Connection().ConnectClick();
    ASSERT_FALSE(session.transport()->ssl);
    RECV(":irc.example.net CAP * LS :multi-prefix sts=port=6697");
    CHECK_SRV("[CONNECTION]: the server asks for TLS connections (STS): reconnecting with TLS to port 6697");
    ASSERT_EQ(session.transports.size(), 2u);
    EXPECT_TRUE(session.transport()->ssl);
    EXPECT_EQ(session.transport()->openedPort, 6697);
    EXPECT_FALSE(QFile::exists(data.filePath(QStringLiteral("sts.txt"))))
        << "a plain offer is not remembered";
    RECV(":irc.example.net CAP * LS :multi-prefix sts=port=6697,duration=3600");
    const QString file = data.filePath(QStringLiteral("sts.txt"));
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(QFile::permissions(file) & 0x0077, QFileDevice::Permissions());
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QByteArrayList words = data.readFile(QStringLiteral("sts.txt")).trimmed().split(' ');
    ASSERT_EQ(words.size(), 3);
    EXPECT_EQ(words[0] + ' ' + words[1], "irc.example.net 6697");
    EXPECT_NEAR(words[2].toLongLong(), now + 3600, 60);

    // Another window to the host, opened without TLS.
    FakeSession second;
    second.dataFolder = data.dataFolder();
    second.create(QStringLiteral("IRC.example.net"));
    second.win().Connection().ConnectClick();
    EXPECT_TRUE(second.transport()->ssl);
    EXPECT_EQ(second.transport()->openedPort, 6697);
    EXPECT_THAT(second.serverLines(),
                Contains(QByteArray("[CONNECTION]: IRC.example.net asks for TLS connections "
                                    "(STS): connecting with TLS to port 6697")));
    // Duration 0 over TLS forgets the policy.
    second.recv(":irc.example.net CAP * LS :sts=port=6697,duration=0");
    EXPECT_EQ(data.readFile(QStringLiteral("sts.txt")), "");
}

TEST(StsPolicies, TheFileIsReadAsFarAsItMakesSense)
{
    const std::vector<kivo::server::StsPolicies::Policy> read =
        kivo::server::StsPolicies::Parse("a.example 6697 100\n"
                                         "B.example 7000 200 extra\n"
                                         "c.example 0 300\n"
                                         "d.example 6697 -1\n"
                                         "\n"
                                         "e.example 99999 1\n"
                                         "A.EXAMPLE 6698 150\n"
                                         "f.example x 1\n");
    EXPECT_EQ(read, (std::vector<kivo::server::StsPolicies::Policy>{{"a.example", 6698, 150}}));
    kivo::server::StsPolicies memory;
    EXPECT_TRUE(memory.Remember(QStringLiteral("h.example"), 6697, 10, 1000));
    EXPECT_EQ(memory.PortFor(QStringLiteral("H.example"), 1005), 6697);
    EXPECT_EQ(memory.PortFor(QStringLiteral("h.example"), 1010), std::nullopt) << "expired";
    EXPECT_FALSE(memory.Remember(QStringLiteral("bad host"), 6697, 10, 1000));
}

} // namespace

// Numeric replies and the raw-line hook: 001 and 005, WHOIS script events, USERHOST and the
// own address, topic time, list entries, the channel list, raw display.
#include "server/support/servertest.h"

#include "conversation/core/tchatwin.h"

using namespace kivo;
using namespace kivo::test;
using kivo::server::TservWin;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

using Numerics = ServerWindowTest;

TEST_F(Numerics, ServerParametersAndPrefixesFrom005)
{
    session.connect();
    RECV(":irc.example.net 005 me CHANTYPES=# EXCEPTS PREFIX=(qaohv)~&@%+ NETWORK=Example :are supported by "
         "this "
         "server");
    const QByteArrayList lines = session.newServerLines();
    EXPECT_EQ(lines.count("PREFIX (_prefixm): qaohv, (_prefixc): ~&@%+"), 1);
    // 005 has no row among the engine's numerics: nothing else is shown for it.
    EXPECT_EQ(lines.size(), 1);
    const TservWin &w = session.win();
    EXPECT_EQ(w.GetServerParam("chantypes"), "#");
    EXPECT_EQ(w.GetServerParam("NETWORK"), "Example");
    EXPECT_EQ(w.GetServerParam("*_PREFIXC"), "~&@%+");
    EXPECT_EQ(w.PrefixSymbolFor('a'), "&");
    EXPECT_EQ(w.ServerOwnName, "irc.example.net");
    EXPECT_TRUE(w.IRC.Connected());
}

// A server that floods reply 005: past the cap the replies are no longer read, the window says
// so once, and the connection keeps answering.
TEST_F(Numerics, EndlessServerParametersAreCappedAndLinesKeepFlowing)
{
    session.connect();
    session.takeSent();
    session.newServerLines();
    for (int i = 0; i < 3200; ++i) {
        QByteArray line = ":irc.example.net 005 me";
        for (int k = 0; k < 13; ++k)
            line += " P" + QByteArray::number(i) + "X" + QByteArray::number(k) + "=v";
        session.recv(line + " :are supported by this server");
    }
    RECV("PING :still-there");
    CHECK_SENT("PONG :still-there");
    const QByteArrayList lines = session.newServerLines();
    const QByteArray capLine =
        "[CONNECTION]: Too many server parameters (005): only the first 100 replies and "
        "1024 names are kept";
    EXPECT_EQ(lines.count(capLine), 1);
    EXPECT_EQ(session.console.lines.count("Server Window [irc.example.net] " + capLine), 1);
    EXPECT_EQ(session.win().ServerParams.Entries().size(), kivo::server::ServerParamList::MaxEntries);
    EXPECT_EQ(session.win().GetServerParam("P0X0"), "v");
    EXPECT_EQ(session.win().GetServerParam("P3199X0"), "");
}

TEST_F(Numerics, TheNewRanksApplyToModes)
{
    session.join("#c", "me alice");
    RECV(":irc.example.net 005 me PREFIX=(qaohv)~&@%+ :are supported");
    RECV(":op!o@h MODE #c +a alice");
    EXPECT_EQ(session.channel("#c")->GetNickPrefix("alice"), "&");
    RECV(":op!o@h MODE #c +o alice");
    EXPECT_EQ(session.channel("#c")->GetNickPrefix("alice"), "&");
}

TEST_F(Numerics, NetworkNameFromTheWelcome)
{
    session.create();
    session.win().Connection().ConnectClick();
    RECV(":irc.example.net 001 me :Welcome to the Example IRC Network, me");
    EXPECT_EQ(session.win().NetworkName, "Example IRC");
    CHECK_SRV("* Networkname detected: Example IRC");
    RECV(":irc.example.net 001 me :Hello there");
    EXPECT_EQ(session.win().NetworkName, "");
}

TEST_F(Numerics, WhoisRaisesItsScriptEvents)
{
    session.connect();
    RECV(":irc.example.net 311 me bob b h * :Bob");
    RECV(":irc.example.net 307 me bob :is a registered nick");
    RECV(":irc.example.net 312 me bob irc.example.net :Example server");
    RECV(":irc.example.net 319 me bob :@#c #d");
    RECV(":irc.example.net 318 me bob :End of WHOIS list");
    const QStringList expected = {
        QStringLiteral("onStartWhoIs "),
        QStringLiteral("onWhoIs bob is b@h * Bob"),
        QStringLiteral("onRegisteredNick bob"),
        QStringLiteral("onWhoIs bob is a registered nick"),
        QStringLiteral("onWhoIs bob is using irc.example.net Example server"),
        QStringLiteral("onWhoIs bob is on @#c #d"),
        QStringLiteral("onEndWhoIs "),
    };
    QStringList got;
    for (const QString &e : session.scripts.events) {
        if (!e.startsWith(u"onRaw"))
            got << e;
    }
    EXPECT_EQ(got.mid(got.indexOf(expected[0])), expected);
}

struct UserHostRow
{
    const char *name;
    const char *content;
    bool resolves;
    const char *lines;    // server lines, separated by '|'
    const char *remoteIp; // dcc_remoteip afterwards
};

class UserHostTest : public ServerWindowTest, public ::testing::WithParamInterface<UserHostRow>
{
};

TEST_P(UserHostTest, OwnAddress)
{
    const UserHostRow &row = GetParam();
    session.settings.dcc_remoteip = QStringLiteral("unchanged");
    if (row.resolves)
        session.host.addresses[QStringLiteral("host.example")] = QStringLiteral("192.0.2.5");
    session.connect();
    RECV(QByteArray(":irc.example.net 302 me :") + row.content);
    QByteArrayList lines = session.newServerLines();
    lines.removeFirst(); // the reply itself
    EXPECT_EQ(lines.join('|'), QByteArray(row.lines));
    EXPECT_EQ(session.settings.dcc_remoteip, QString::fromUtf8(row.remoteIp));
}

const UserHostRow kUserHost[] = {
    {"OwnNickResolved", "me=+user@host.example", true,
     "* Remote IP: found hostname host.example|* dns lookup: 192.0.2.5", "192.0.2.5"},
    {"OwnNickUnresolved", "me=+user@host.example", false,
     "* Remote IP: found hostname host.example|* failed dns lookup: host.example", "host.example"},
    {"OperatorStarIsNotTheOwnNick", "me*=+user@host.example", true, "* Remote IP: not your nick. ignored",
     "unchanged"},
    {"OtherNick", "bob=+b@h", true, "* Remote IP: not your nick. ignored", "unchanged"},
    {"OtherCaseShownButNotTaken", "ME=+user@host.example", true,
     "* Remote IP: found hostname host.example|* dns lookup: 192.0.2.5", "unchanged"},
};

INSTANTIATE_TEST_SUITE_P(Rows, UserHostTest, ::testing::ValuesIn(kUserHost),
                         [](const ::testing::TestParamInfo<UserHostRow> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(Numerics, TopicTimeThatIsNotANumber)
{
    session.join("#c");
    RECV(":irc.example.net 333 me #c bob soon");
    CHECK_SRV("Date-Transform failed: 'soon' is not a valid integer value");
    CHECK_CHAN("#c", session.c(cTopic) + "Topic set by bob on <unresolved time>");
}

TEST_F(Numerics, ListEntriesGoToTheModeEditorAndAreNotShown)
{
    session.join("#c");
    RECV(":irc.example.net 367 me #c *!*@bad.example op 1700000000");
    RECV(":irc.example.net 348 me #c *!*@ok.example");
    RECV(":irc.example.net 346 me #c *!*@in.example");
    RECV(":irc.example.net 367 me #nowhere *!*@x");
    EXPECT_THAT(session.host.events, ::testing::IsSupersetOf({QByteArray("mode-list #c b *!*@bad.example"),
                                                              QByteArray("mode-list #c e *!*@ok.example"),
                                                              QByteArray("mode-list #c I *!*@in.example")}));
    EXPECT_EQ(session.host.countStarting("mode-list #nowhere"), 0);
    // Suppressed: the engine raised nothing else for them, so nothing is shown.
    CHECK_NO_SRV();
}

TEST_F(Numerics, ListEndsTellTheModeEditor)
{
    session.join("#c");
    RECV(":irc.example.net 368 me #c :End of Channel Ban List");
    RECV(":irc.example.net 349 me #c :End of Channel Exception List");
    RECV(":irc.example.net 347 me #c :End of Channel Invite List");
    RECV(":irc.example.net 368 me #nowhere :End of Channel Ban List");
    EXPECT_THAT(session.host.events,
                ::testing::IsSupersetOf({QByteArray("mode-list-end #c b"), QByteArray("mode-list-end #c e"),
                                         QByteArray("mode-list-end #c I")}));
    EXPECT_EQ(session.host.countStarting("mode-list-end #nowhere"), 0);
}

TEST_F(Numerics, ChannelListOfTwoWithAStar)
{
    session.connect();
    RECV(":irc.example.net 321 me Channel :Users  Name");
    RECV(":irc.example.net 322 me #zeta 5 :last");
    RECV(":irc.example.net 322 me * 3 :hidden");
    RECV(":irc.example.net 322 me #Alpha 12 :[+nt] first one");
    RECV(":irc.example.net 323 me :End of /LIST");
    EXPECT_TRUE(session.host.has("status Receiving channel-list [0]"));
    EXPECT_TRUE(session.host.has("open-list Channels @ irc.example.net: 2 rows"));
    EXPECT_TRUE(session.host.has("status ..."));
    ASSERT_EQ(session.host.lastChannelList.size(), 2);
    EXPECT_EQ(session.host.lastChannelList[0].channel, "#Alpha");
    EXPECT_EQ(session.host.lastChannelList[0].users, "12");
    EXPECT_EQ(session.host.lastChannelList[0].topic, "[+nt] first one");
    EXPECT_EQ(session.host.lastChannelList[1].channel, "#zeta");
}

TEST_F(Numerics, RawDisplayShowsEveryLine)
{
    session.connect();
    session.win().ShowRaw = true;
    RECV(":bob!b@h PRIVMSG me :hi");
    CHECK_SRV("\00314[RAW]\00303[b@h]\00312[PRIVMSG] \00314me :hi");
    EXPECT_TRUE(session.scripts.has(QStringLiteral("onRaw \00303[b@h]|PRIVMSG|me :hi")));
}

TEST_F(Numerics, NamesRepliesAreNotShown)
{
    session.join("#c", "me bob");
    RECV(":irc.example.net 353 me = #c :me bob");
    RECV(":irc.example.net 366 me #c :End of /NAMES list.");
    CHECK_NO_SRV();
}

TEST_F(Numerics, ServerParamsButtonOnlyWithParameters)
{
    session.connect();
    session.win().ServerParamsClick();
    EXPECT_EQ(session.host.countStarting("server-params"), 0);
    RECV(":irc.example.net 005 me NETWORK=Example :are supported");
    session.win().ServerParamsClick();
    EXPECT_EQ(session.host.countStarting("server-params"), 1);
    session.win().ChannelListClick();
    CHECK_SENT("LIST");
}

} // namespace

// Every engine event reaches the right window with its template and colour: one table of
// server lines, then the rules around them (ignores, marks, nick lists, modes, queries).
#include "server/support/servertest.h"

#include "conversation/core/tchatwin.h"
#include "conversation/core/tquerywin.h"
#include "textview/core/formatcodes.h"

using namespace kivo;
using namespace kivo::test;
using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

struct RouteRow
{
    const char *name;
    const char *line;   // from the server
    const char *window; // "server", a channel, or "q:" + nick
    ColorRole role;     // the line's colour role; cMsg: no colour (checked whole); cOthNick: bob's message
    const char *text;   // the line after its colour
};

class RoutingTest : public ServerWindowTest, public ::testing::WithParamInterface<RouteRow>
{
};

TEST_P(RoutingTest, LineReachesItsWindow)
{
    const RouteRow &row = GetParam();
    session.join("#c", "me @op bob +carol");
    RECV(row.line);
    const QByteArray window = row.window;
    QByteArrayList lines;
    if (window == "server")
        lines = session.newServerLines();
    else if (window.startsWith("q:"))
        lines = session.queryLines(window.mid(2));
    else
        lines = session.newChannelLines(window);
    QByteArray expected = session.c(row.role) + row.text;
    if (row.role == cMsg)
        expected = row.text;
    else if (row.role == cOthNick)
        expected = MessageLine(session.roles[cOthNick], "<bob>", session.roles[cMsg], row.text);
    EXPECT_THAT(lines, Contains(expected));
}

const RouteRow kRoutes[] = {
    {"ChannelMessage", ":bob!b@h PRIVMSG #c :hello", "#c", cOthNick, "hello"},
    {"ChannelAction", ":bob!b@h PRIVMSG #c :\001ACTION waves\001", "#c", cAction, "> bob waves"},
    {"PrivateMessage", ":bob!b@h PRIVMSG me :psst", "q:bob", cOthNick, "psst"},
    {"PrivateAction", ":bob!b@h PRIVMSG me :\001ACTION nods\001", "q:bob", cAction, "> bob nods"},
    {"Notice", ":bob!b@h NOTICE me :hi there", "server", cNotice, "- bob -: hi there"},
    {"Join", ":dave!d@h JOIN #c", "#c", cJoin, "* dave has joined #c"},
    {"Part", ":bob!b@h PART #c :bye now", "#c", cPart, "* bob has left #c (bye now)"},
    {"Quit", ":bob!b@h QUIT :gone", "#c", cQuit, "bob has quit IRC (gone)"},
    {"Kick", ":op!o@h KICK #c bob :out", "#c", cKick, "* bob has been kicked by op (out)"},
    {"Kill", ":oper!o@h KILL bob :spam", "#c", cKick, "* bob has been killed by oper (spam)"},
    {"Nick", ":bob!b@h NICK rob", "#c", cNick, "* bob is now known as rob"},
    {"TopicCommand", ":bob!b@h TOPIC #c :new topic", "#c", cTopic, "Topic: 'new topic'"},
    {"TopicSetter", ":bob!b@h TOPIC #c :new topic", "#c", cTopic, "Topic set by bob"},
    {"TopicReply", ":irc.example.net 332 me #c :old topic", "#c", cTopic, "Topic: 'old topic'"},
    {"TopicReplySetter", ":irc.example.net 332 me #c :old topic", "#c", cTopic,
     "Topic set by irc.example.net"},
    {"TopicTime", ":irc.example.net 333 me #c bob 1700000000", "#c", cTopic,
     "Topic set by bob on Tue 14-11-2023  22:13:20"},
    {"NoTopic", ":irc.example.net 331 me #c :No topic is set", "#c", cTopic,
     "* No topic is set in this channel"},
    {"ChannelMode", ":op!o@h MODE #c +nt", "#c", cMode, "Channelmode for #c is +nt, set by op (o@h)"},
    {"ChannelModeReply", ":irc.example.net 324 me #c +nt", "#c", cMode, "Channelmode for #c is +nt"},
    {"UserMode", ":me MODE me :+i", "server", cMode, "* me sets mode +i"},
    {"CtcpReply", ":bob!b@h NOTICE me :\001VERSION other 1.0\001", "server", cNotice,
     "- bob - CTCP [VERSION]: other 1.0"},
    {"NumericError", ":irc.example.net 401 me nobody :No such nick", "server", cMsg,
     "[ERROR]: me nobody :No such nick"},
    {"ErrorLine", "ERROR :Closing link", "server", cMsg, "[ERROR]: :Closing link"},
    {"Invite", ":bob!b@h INVITE me #x", "server", cMsg, "* Received invitation from bob to join channel #x"},
    {"WhoisUser", ":irc.example.net 311 me bob b h * :Bob B", "server", cMsg, "bob is b@h * Bob B"},
    {"Motd", ":irc.example.net 372 me :- hello", "server", cMsg, "- hello"},
    {"NickInUse", ":irc.example.net 433 * me :Nickname is already in use", "server", cMsg,
     "[ERROR]: * me :Nickname is already in use"},
};

INSTANTIATE_TEST_SUITE_P(Rows, RoutingTest, ::testing::ValuesIn(kRoutes),
                         [](const ::testing::TestParamInfo<RouteRow> &info) {
                             return std::string(info.param.name);
                         });

// ---- the rules around the lines ----

using Routing = ServerWindowTest;

TEST_F(Routing, IgnoredChannelMessageLeavesNoLineMarkOrEvent)
{
    session.join("#c", "me bob");
    session.ignores.nicks << "bob";
    RECV(":bob!b@h PRIVMSG #c :spam");
    CHECK_NO_CHAN("#c");
    EXPECT_EQ(session.scripts.count(QStringLiteral("onMessage")), 0);
    EXPECT_EQ(session.channel("#c")->NodeText(), QStringLiteral("#c"));
}

TEST_F(Routing, InactiveChannelGetsTheUnreadMarkAndTheActiveOneDoesNot)
{
    session.join("#c", "me bob");
    RECV(":bob!b@h PRIVMSG #c :one");
    EXPECT_EQ(session.channel("#c")->NodeText(), QStringLiteral("* #c"));
    session.channel("#c")->setNodeText({});
    session.windows.setActive(session.channel("#c"));
    RECV(":bob!b@h PRIVMSG #c :two");
    EXPECT_EQ(session.channel("#c")->NodeText(), session.channel("#c")->Caption());
    EXPECT_TRUE(session.scripts.has(QStringLiteral("onMessage #c|bob|two")));
}

TEST_F(Routing, BeepOnlyWhileMinimizedAndSwitchedOn)
{
    session.join("#c", "me bob");
    RECV(":bob!b@h PRIVMSG #c :a");
    EXPECT_EQ(session.host.count("beep"), 0);
    session.host.minimized = true;
    RECV(":bob!b@h PRIVMSG #c :b");
    EXPECT_EQ(session.host.count("beep"), 1);
    session.settings.beep_on_msg = false;
    RECV(":bob!b@h PRIVMSG #c :c");
    EXPECT_EQ(session.host.count("beep"), 1);
}

TEST_F(Routing, NoticeInServerViewInfoPanelAndActiveChannel)
{
    session.join("#c", "me");
    session.windows.setActive(session.channel("#c"));
    RECV(":bob!b@h NOTICE me :\002hi\002");
    const QByteArray line = session.c(cNotice) + "- bob -: \002hi\002";
    CHECK_SRV(line);
    CHECK_CHAN("#c", line);
    EXPECT_TRUE(session.host.has("notice bob hi"));
    EXPECT_TRUE(session.host.has("beep"));
    EXPECT_TRUE(session.scripts.has(QStringLiteral("onNotice bob|\u0002hi\u0002")));
}

// Without a widget, the server view's own 300 ms timer ends a burst of lines: painting comes
// back on and everything added is painted.
TEST_F(Routing, ServerViewEndsItsBurstWithItsOwnTimer)
{
    session.connect();
    HeadlessTextBox &box = session.win().MainIRC().headlessBox();
    EXPECT_TRUE(session.win().rndropti().isActive());
    EXPECT_EQ(session.win().rndropti().interval(), 300);
    RECV(":bob!b@h NOTICE me :one");
    RECV(":bob!b@h NOTICE me :two");
    EXPECT_TRUE(session.win().MainIRC().Burst);
    EXPECT_FALSE(box.PaintingEnabled());
    session.clock->advance(300);
    EXPECT_FALSE(session.win().MainIRC().Burst);
    EXPECT_TRUE(box.PaintingEnabled());
    EXPECT_EQ(box.PaintedLineCount(), box.Buffer().Count());
    const int paints = box.RepaintCount();
    session.clock->advance(300); // a quiet tick paints nothing
    EXPECT_EQ(box.RepaintCount(), paints);
}

TEST_F(Routing, JoinTemplateWithANickTwiceAndAnUnknownPlaceholder)
{
    session.settings._joinmsg = QStringLiteral("%nick% -> %channel% (%nick%) %foo%");
    session.join("#c", "me");
    RECV(":dave!d@h JOIN #c");
    CHECK_CHAN("#c", session.c(cJoin) + "dave -> #c (dave) %foo%");
    EXPECT_EQ(session.channel("#c")->UserCount, 2);
    EXPECT_TRUE(session.channel("#c")->NameList().Contains("dave"));
}

TEST_F(Routing, SwitchedOffMessagesAreNotShownButTheListStillChanges)
{
    session.settings.showjoinmsg = false;
    session.settings.showpartmsg = false;
    session.settings.showquitmsg = false;
    session.join("#c", "me bob");
    RECV(":dave!d@h JOIN #c");
    RECV(":bob!b@h PART #c :x");
    RECV(":dave!d@h QUIT :y");
    CHECK_NO_CHAN("#c");
    EXPECT_EQ(session.channel("#c")->NameList().Count(), 1);
}

TEST_F(Routing, QuitInTwoChannelsShowsTwiceAndRaisesOnce)
{
    session.join("#a", "me bob");
    session.join("#b", "me bob");
    session.join("#x", "me");
    RECV(":bob!b@h QUIT :gone");
    const QByteArray line = session.c(cQuit) + "bob has quit IRC (gone)";
    CHECK_CHAN("#a", line);
    CHECK_CHAN("#b", line);
    CHECK_NO_CHAN("#x");
    EXPECT_EQ(session.scripts.count(QStringLiteral("onQuit")), 1);
}

TEST_F(Routing, AnotherUsersQuitIsNotTheEndOfThisConnection)
{
    session.join("#c", "me bob");
    RECV(":bob!b@h QUIT :gone");
    EXPECT_FALSE(session.win().Connection().QuitSeen());
    RECV(":me!user@host.example QUIT :bye");
    EXPECT_TRUE(session.win().Connection().QuitSeen());
}

struct ModeRow
{
    const char *name;
    const char *names;   // the names reply
    const char *mode;    // MODE #c ...
    const char *entries; // the nick list afterwards, blank separated, in list order
};

class ModeTest : public ServerWindowTest, public ::testing::WithParamInterface<ModeRow>
{
};

TEST_P(ModeTest, NickPrefixes)
{
    session.join("#c", GetParam().names);
    RECV(QByteArray(":op!o@h MODE #c ") + GetParam().mode);
    QByteArrayList entries;
    const NickListModel &list = session.channel("#c")->NameList();
    for (int row = 0; row < list.Count(); ++row)
        entries << list.Entry(row);
    EXPECT_EQ(entries.join(' '), QByteArray(GetParam().entries));
}

const ModeRow kModes[] = {
    {"OpAndDevoice", "op alice +bob", "+o-v alice bob", "@alice bob op"},
    {"ListModeTakesItsParameter", "op @alice", "+b-o mask!*@* alice", "alice op"},
    {"VoiceKeepsAHigherRank", "op @alice", "+v alice", "@alice op"},
    {"DevoiceKeepsAHigherRank", "op @alice", "-v alice", "@alice op"},
    {"DeopClearsIt", "op @alice", "-o alice", "alice op"},
    {"KeyAndLimitTakeTheirs", "op alice", "+kl-k+o key 10 key alice", "@alice op"},
};

INSTANTIATE_TEST_SUITE_P(Rows, ModeTest, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<ModeRow> &info) {
                             return std::string(info.param.name);
                         });

// The nick list with a server whose PREFIX has more ranks than operator and voice: each
// member shows the highest symbol it holds, leaves the list when it goes, and is counted once.
struct ServerPrefixRow
{
    const char *name;
    const char *names;   // the names reply, after PREFIX=(qaohv)~&@%+
    QByteArrayList then; // further lines from the server
    const char *entries; // the nick list afterwards, in list order
    int users;           // the user count afterwards
};

class ServerPrefixTest : public ServerWindowTest, public ::testing::WithParamInterface<ServerPrefixRow>
{
};

TEST_P(ServerPrefixTest, NickList)
{
    session.connect();
    RECV(":irc.example.net 005 me PREFIX=(qaohv)~&@%+ CHANMODES=beI,k,l,imnpst :are supported");
    session.join("#c", GetParam().names);
    for (const QByteArray &line : GetParam().then)
        RECV(line);
    QByteArrayList entries;
    const NickListModel &list = session.channel("#c")->NameList();
    for (int row = 0; row < list.Count(); ++row)
        entries << list.Entry(row);
    EXPECT_EQ(entries.join(' '), QByteArray(GetParam().entries));
    EXPECT_EQ(session.channel("#c")->UserCount, GetParam().users);
}

const ServerPrefixRow kServerPrefixes[] = {
    {"NamesShowTheSymbolsOfThePrefix", "me %erin ~own &adm", {}, "%erin &adm ~own me", 4},
    {"MultiPrefixShowsTheHighest", "me @+op %+half", {}, "%half @op me", 3},
    {"QuitOfAHalfOperatorLeavesTheList", "me %erin", {":erin!e@h QUIT :bye"}, "me", 1},
    {"PartAndJoinOfAnOwnerIsOneMember", "me ~own", {":own!o@h PART #c", ":own!o@h JOIN #c"}, "me own", 2},
    {"HalfOperatorModeIsShown", "me erin", {":op!o@h MODE #c +h erin"}, "%erin me", 2},
    {"DeopOfAnOperatorWithVoiceLeavesTheVoice", "me @+op", {":x!x@h MODE #c -o op"}, "+op me", 2},
    {"OpAndDeopInOneLineShowTheEnd", "me erin", {":x!x@h MODE #c +vo-o erin erin erin"}, "+erin me", 2},
    {"WhoGivesEveryPrefix",
     "me erin",
     {":irc.example.net 352 me #c e h irc.example.net erin H*%+ :0 E", ":x!x@h MODE #c -h erin"},
     "+erin me",
     2},
};

INSTANTIATE_TEST_SUITE_P(Rows, ServerPrefixTest, ::testing::ValuesIn(kServerPrefixes),
                         [](const ::testing::TestParamInfo<ServerPrefixRow> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(Routing, ModesTheServerNamesInChanmodesTakeTheirParameters)
{
    session.join("#c", "op alice");
    RECV(":irc.example.net 005 me CHANMODES=beI,k,jl,imnpst :are supported by this server");
    RECV(":op!o@h MODE #c +jo 3:5 alice");
    EXPECT_EQ(session.channel("#c")->GetNickPrefix("alice"), "@");
    RECV(":op!o@h MODE #c -jo alice");
    EXPECT_EQ(session.channel("#c")->GetNickPrefix("alice"), "");
}

TEST_F(Routing, ModeFlagsKeyLimitAndFlood)
{
    session.join("#c", "me");
    RECV(":op!o@h MODE #c +ntkl secret 25");
    Tchatwin *c = session.channel("#c");
    EXPECT_TRUE(c->ModeFlag('n'));
    EXPECT_TRUE(c->ModeFlag('t'));
    EXPECT_TRUE(c->ModeFlag('k'));
    EXPECT_EQ(c->ChannelKey, "secret");
    EXPECT_EQ(c->UserLimit, 25);
    RECV(":op!o@h MODE #c -k+f secret [5j]:3");
    EXPECT_FALSE(c->ModeFlag('k'));
    EXPECT_EQ(c->ChannelKey, "");
    EXPECT_TRUE(c->ModeFlag('f'));
    EXPECT_EQ(c->FloodRule, "[5j]:3");
    EXPECT_TRUE(session.scripts.has(QStringLiteral("onModeChange #c|op|o@h|-k+f secret [5j]:3")));
}

TEST_F(Routing, OwnOpAndVoicePlayTheirSounds)
{
    session.settings.on_ops = QStringLiteral("ops.wav");
    session.settings.on_devoice = QStringLiteral("devoice.wav");
    session.join("#c", "me +bob");
    RECV(":op!o@h MODE #c +o me");
    EXPECT_TRUE(session.host.has("sound ops.wav"));
    RECV(":op!o@h MODE #c -v bob");
    EXPECT_FALSE(session.host.has("sound devoice.wav"));
}

TEST_F(Routing, NamesReplyMarksOperatorsAndVoicedMembers)
{
    session.join("#c", "me @op +voiced plain");
    const Tchatwin *c = session.channel("#c");
    EXPECT_EQ(c->UserCount, 4);
    EXPECT_EQ(c->GetNickPrefix("op"), "@");
    EXPECT_EQ(c->GetNickPrefix("voiced"), "+");
    EXPECT_EQ(c->GetNickPrefix("plain"), "");
    EXPECT_EQ(c->Caption(), QStringLiteral("#c [4]: "));
}

TEST_F(Routing, PrivateMessageOpensAQueryKeepingTheFocus)
{
    session.join("#c", "me");
    session.windows.setActive(session.channel("#c"));
    RECV(":bob!b@h PRIVMSG me :psst");
    TQueryWin *q = session.query("bob");
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(session.host.has("opened q: bob"));
    EXPECT_EQ(q->NodeText(), QStringLiteral("* q: bob"));
    EXPECT_EQ(session.windows.active(), session.channel("#c"));
    EXPECT_EQ(q->View().LogFileName, "bob.log");
    RECV(":bob!b@h PRIVMSG me :again");
    EXPECT_EQ(session.win().queryWindows().size(), 1u);
    EXPECT_TRUE(session.scripts.has(QStringLiteral("onQuery bob|again")));
}

// Two partners behind one address (a web gateway, a shared host, a bouncer): each nick has
// its own query window, and what is typed in one goes to that nick alone.
struct SharedAddressRow
{
    const char *name;
    QByteArrayList lines;   // from the server
    const char *typedTo;    // the query window the user types "hi" in
    const char *wantSent;   // what goes out
    QByteArrayList queries; // the open query windows afterwards, "nick:" + the words of
                            // one two three waves that the window shows
};

class SharedAddressTest : public ServerWindowTest, public ::testing::WithParamInterface<SharedAddressRow>
{
};

TEST_P(SharedAddressTest, QueryWindowsBelongToNicks)
{
    session.connect();
    for (const QByteArray &line : GetParam().lines)
        RECV(line);
    TQueryWin *q = session.query(GetParam().typedTo);
    ASSERT_NE(q, nullptr) << session.dump().constData();
    session.takeSent();
    q->CMDInp.Text = QStringLiteral("hi");
    q->enterPressed();
    EXPECT_EQ(session.takeSent(), QByteArrayList{GetParam().wantSent});
    QByteArrayList queries;
    for (const TQueryWin *w : session.win().queryWindows()) {
        const QByteArray shown = w->Lines().Lines().join('\n');
        QByteArrayList words;
        for (const QByteArray word : {"one", "two", "three", "waves"}) {
            if (shown.contains(word))
                words << word;
        }
        queries << w->Nick + ':' + words.join(' ');
    }
    EXPECT_EQ(queries, GetParam().queries);
}

const SharedAddressRow kSharedAddress[] = {
    {"TwoNicksOneAddressTwoWindows",
     {":alice!web@gateway.example PRIVMSG me :one", ":bob!web@gateway.example PRIVMSG me :two"},
     "alice",
     "PRIVMSG alice :hi",
     {"alice:one", "bob:two"}},
    {"TheLastSenderDoesNotTakeTheWindow",
     {":alice!web@gateway.example PRIVMSG me :one", ":bob!web@gateway.example PRIVMSG me :two",
      ":alice!web@gateway.example PRIVMSG me :three"},
     "alice",
     "PRIVMSG alice :hi",
     {"alice:one three", "bob:two"}},
    {"AnActionFromTheSameAddressIsItsNicksToo",
     {":alice!web@gateway.example PRIVMSG me :one",
      ":bob!web@gateway.example PRIVMSG me :\001ACTION waves\001"},
     "bob",
     "PRIVMSG bob :hi",
     {"alice:one", "bob:waves"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, SharedAddressTest, ::testing::ValuesIn(kSharedAddress),
                         [](const ::testing::TestParamInfo<SharedAddressRow> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(Routing, QueryFollowsTheAddressAcrossANickChange)
{
    session.connect();
    RECV(":bob!b@h PRIVMSG me :one");
    RECV(":bob!b@h NICK rob");
    TQueryWin *q = session.query("rob");
    ASSERT_NE(q, nullptr);
    EXPECT_THAT(q->Lines().Lines(), Contains(session.c(cNick) + "* bob is now known as rob"));
    RECV(":rob!b@h PRIVMSG me :two");
    EXPECT_EQ(session.win().queryWindows().size(), 1u);
}

TEST_F(Routing, OwnJoinOpensTheWindowAndAsksWho)
{
    session.settings.dowho = true;
    session.settings.on_join = QStringLiteral("join.wav");
    session.connect();
    RECV(":me!user@host.example JOIN #new");
    CHECK_SENT("WHO #new");
    CHECK_CHAN("#new", session.c(cJoin) + "* You are communicating in channel #new, welcome!");
    EXPECT_THAT(session.channelLines("#new"),
                Contains(session.c(cJoin) + "* Performing full WHO request, please wait."));
    CHECK_SRV("Joining of channel #new succesfully completed.");
    EXPECT_TRUE(session.host.has("sound join.wav"));
    EXPECT_TRUE(session.host.has("current #new"));
    EXPECT_TRUE(session.host.has("script-menu #new"));
    EXPECT_EQ(session.channel("#new")->View().LogFileName, "#new.log");
    EXPECT_EQ(session.channel("#new")->OwnerWindow(), &session.win());
}

TEST_F(Routing, OwnPartClosesTheWindow)
{
    session.join("#c", "me");
    RECV(":me!user@host.example PART #c");
    CHECK_SRV("You parted channel #c");
    EXPECT_EQ(session.channel("#c"), nullptr);
    EXPECT_TRUE(session.host.has("closing #c [1]: "));
}

TEST_F(Routing, KickedWithAndWithoutAutoRejoin)
{
    session.join("#c", "me");
    RECV(":op!o@h KICK #c me :behave");
    CHECK_SRV(session.c(cKick) + "* You are kicked from #c by op (behave)");
    EXPECT_EQ(session.channel("#c"), nullptr);
    EXPECT_TRUE(session.scripts.has(QStringLiteral("onKick #c|me|op|behave")));

    session.settings.autorejoin = true;
    session.join("#d", "me");
    RECV(":op!o@h KICK #d me :again");
    CHECK_SRV("* Auto-rejoining #d");
    CHECK_SENT("JOIN #d");
    EXPECT_NE(session.channel("#d"), nullptr);
}

TEST_F(Routing, WhoRepliesSetPrefixesAndAreNotShown)
{
    session.join("#c", "me alice bob carol");
    RECV(":irc.example.net 352 me #c a h irc.example.net alice H@ :0 A");
    RECV(":irc.example.net 352 me #c b h irc.example.net bob H*@ :0 B");
    RECV(":irc.example.net 352 me #c c h irc.example.net carol G :0 C");
    const Tchatwin *c = session.channel("#c");
    EXPECT_EQ(c->GetNickPrefix("alice"), "@");
    EXPECT_EQ(c->GetNickPrefix("bob"), "@");
    EXPECT_EQ(c->GetNickPrefix("carol"), "");
    RECV(":irc.example.net 352 me #c c h irc.example.net carol G :0 C");
    RECV(":irc.example.net 352 me #c a h irc.example.net alice G :0 A");
    EXPECT_EQ(c->GetNickPrefix("alice"), "");
    CHECK_NO_SRV();
    RECV(":irc.example.net 315 me #c :End of WHO list");
    CHECK_SRV("#c :End of WHO list");
}

TEST_F(Routing, InvitationsByTheInvitationSetting)
{
    session.connect();
    RECV(":bob!b@h INVITE me #a");
    EXPECT_TRUE(session.host.has("ask-invite #a"));
    CHECK_NO_SENT();
    session.host.inviteAnswer = true;
    RECV(":bob!b@h INVITE me #b");
    CHECK_SENT("JOIN #b");
    session.settings.invitation = 1;
    RECV(":bob!b@h INVITE me #c");
    CHECK_SENT("JOIN #c");
    session.settings.invitation = 2;
    RECV(":bob!b@h INVITE me #d");
    CHECK_NO_SENT();
}

TEST_F(Routing, AnInvitationJoinsOnlyAChannelName)
{
    session.settings.invitation = 1;
    session.connect();
    RECV(":bob!b@h INVITE me 0");
    RECV(":bob!b@h INVITE me :#a,#b");
    RECV(":bob!b@h INVITE me :#a key");
    CHECK_NO_SENT();
    session.ignores.nicks << "eve";
    RECV(":eve!e@h INVITE me #e");
    CHECK_NO_SENT();
    CHECK_SRV("* Received invitation from bob to join channel 0");
}

TEST_F(Routing, CtcpScriptReplyReplacesTheBuiltInOne)
{
    session.connect();
    RECV(":bob!b@h PRIVMSG me :\001VERSION\001");
    CHECK_SENT("NOTICE bob :\001VERSION Kivo version 1.8.0\001");
    session.host.ctcpReply = QStringLiteral("MyScript 2.0");
    RECV(":bob!b@h PRIVMSG me :\001VERSION\001");
    EXPECT_THAT(session.takeSent(),
                ::testing::ElementsAre(QByteArray("NOTICE bob :\001VERSION MyScript 2.0\001")));
    EXPECT_TRUE(session.host.has("script-for-text onCTCP bob||VERSION|"));
}

TEST_F(Routing, IgnoredCtcpGetsNoReplyAndNoScript)
{
    session.connect();
    session.ignores.nicks << "bob";
    session.host.ctcpReply = QStringLiteral("never");
    RECV(":bob!b@h PRIVMSG me :\001PING 123\001");
    RECV(":bob!b@h PRIVMSG #c :\001VERSION\001");
    CHECK_NO_SENT();
    EXPECT_EQ(session.host.countStarting("script-for-text"), 0);
}

// CTCP replies are limited (4 to one sender, 8 in all, in any 10 s): the rest are dropped,
// with one console line for each burst of drops.
struct CtcpLimitRow
{
    const char *name;
    QByteArrayList queries; // "ms nick": a CTCP VERSION to #c from nick, ms after the start
    bool scripted;          // the script gives the reply
    int replies;            // replies sent
    int notes;              // console lines about dropped replies
};

class CtcpLimitTest : public ServerWindowTest, public ::testing::WithParamInterface<CtcpLimitRow>
{
};

TEST_P(CtcpLimitTest, RepliesAreLimited)
{
    session.create();
    const auto clock = session.clock;
    session.win().IRC.Now = [clock] { return QDateTime::fromMSecsSinceEpoch(1700000000000 + clock->now()); };
    session.connect();
    if (GetParam().scripted)
        session.host.ctcpReply = QStringLiteral("MyScript 2.0");
    session.console.lines.clear();
    for (const QByteArray &query : GetParam().queries) {
        const QByteArrayList parts = query.split(' ');
        session.clock->advance(parts[0].toLongLong() - session.clock->now());
        RECV(":" + parts[1] + "!u@flood.example PRIVMSG #c :\001VERSION\001");
    }
    int replies = 0;
    for (const QByteArray &line : session.takeSent())
        replies += line.startsWith("NOTICE ") && line.contains("\001VERSION ");
    EXPECT_EQ(replies, GetParam().replies);
    int notes = 0;
    for (const QByteArray &line : session.console.lines)
        notes += line.contains("CTCP flood");
    EXPECT_EQ(notes, GetParam().notes) << session.console.lines.join('\n').constData();
}

const CtcpLimitRow kCtcpLimits[] = {
    {"FourRepliesToOneSender", {"0 bob", "1 bob", "2 bob", "3 bob", "4 bob", "5 bob"}, false, 4, 1},
    {"EightRepliesInAll",
     {"0 a", "0 b", "0 c", "0 d", "0 e", "0 f", "0 g", "0 h", "0 i", "0 j", "0 k"},
     false,
     8,
     1},
    {"TheWindowMovesOn", {"0 bob", "1 bob", "2 bob", "3 bob", "10000 bob"}, false, 5, 0},
    {"OneLinePerBurst",
     {"0 bob", "0 bob", "0 bob", "0 bob", "0 bob", "0 bob", "10000 bob", "10000 bob", "10000 bob",
      "10000 bob", "10000 bob"},
     false,
     8,
     2},
    {"OneLineForAFloodFromManySenders",
     {"0 a", "0 a", "0 a", "0 a", "0 a", "0 b", "0 b", "0 b", "0 b", "0 b", "0 c"},
     false,
     8,
     1},
    {"ScriptRepliesCountToo", {"0 bob", "0 bob", "0 bob", "0 bob", "0 bob"}, true, 4, 1},
};

INSTANTIATE_TEST_SUITE_P(Rows, CtcpLimitTest, ::testing::ValuesIn(kCtcpLimits),
                         [](const ::testing::TestParamInfo<CtcpLimitRow> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(Routing, DccOffersGoOnUnlessTheSenderIsIgnored)
{
    session.connect();
    RECV(":bob!b@h PRIVMSG me :\001DCC SEND \"my file.txt\" 3232235777 5000 1024\001");
    EXPECT_TRUE(session.host.has("dcc-send bob 3232235777 5000 my file.txt 1024 0 "));
    session.ignores.nicks << "eve";
    RECV(":eve!e@h PRIVMSG me :\001DCC CHAT chat 3232235777 5001\001");
    EXPECT_EQ(session.host.countStarting("dcc-chat"), 0);
    RECV(":eve!e@h PRIVMSG me :\001DCC RESUME f 5000 100\001");
    EXPECT_TRUE(session.host.has("dcc-resume eve  5000 f   100"));
}

TEST_F(Routing, NickInUseAsksForAnother)
{
    session.create();
    session.host.newNick = QByteArray("third");
    session.win().Connection().ConnectClick();
    RECV(":irc.example.net 433 * me :Nickname is already in use");
    RECV(":irc.example.net 433 * me_ :Nickname is already in use");
    EXPECT_TRUE(session.host.has("ask-nick me_"));
    CHECK_SRV("\00303* Nick (me_) is in use.");
    EXPECT_THAT(session.takeSent(), Contains(QByteArray("NICK third")));
}

TEST_F(Routing, OwnNickChangeRenamesEverywhereAndTheCaption)
{
    session.join("#c", "me bob");
    RECV(":me!user@host.example NICK newme");
    CHECK_CHAN("#c", session.c(cNick) + "* me is now known as newme");
    EXPECT_TRUE(session.channel("#c")->NameList().Contains("newme"));
    EXPECT_EQ(session.win().Caption(), QStringLiteral("newme on irc.example.net:6667"));
    EXPECT_TRUE(session.scripts.has(QStringLiteral("onNickChange me|newme")));
    // A caption set from elsewhere lasts until the next received line.
    session.win().SetCaption(QStringLiteral("elsewhere"));
    EXPECT_EQ(session.win().Caption(), QStringLiteral("elsewhere"));
    RECV(":bob!b@host.example PRIVMSG #c :hi");
    EXPECT_EQ(session.win().Caption(), QStringLiteral("newme on irc.example.net:6667"));
}

TEST_F(Routing, KillRemovesTheVictimEverywhere)
{
    session.join("#a", "me bob");
    session.join("#b", "me bob");
    RECV(":oper!o@h KILL bob :spam");
    EXPECT_FALSE(session.channel("#a")->NameList().Contains("bob"));
    EXPECT_FALSE(session.channel("#b")->NameList().Contains("bob"));
}

TEST_F(Routing, EventsForChannelsWithoutAWindowChangeNothingShown)
{
    session.connect();
    RECV(":bob!b@h PART #nowhere :x");
    RECV(":op!o@h KICK #nowhere bob :x");
    RECV(":irc.example.net 332 me #nowhere :topic");
    RECV(":irc.example.net 352 me #nowhere a h s alice H@ :0 A");
    EXPECT_EQ(session.win().ChannelWindows().size(), 0u);
    CHECK_NO_SRV();
}

TEST_F(Routing, IsoTwentyTwentyTwoJpTextIsDecodedWhenAsked)
{
    session.settings.parseutf8 = true;
    session.settings.parseiso2022jp = true;
    session.join("#c", "me bob");
    RECV(QByteArray(":bob!b@h PRIVMSG #c :\x1b$B$3$s\x1b(B"));
    CHECK_CHAN(
        "#c", MessageLine(session.roles[cOthNick], "<bob>", session.roles[cMsg], "\xe3\x81\x93\xe3\x82\x93"));
}

} // namespace

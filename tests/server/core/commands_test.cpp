// The typed-command interpreter of a server window and its input line.
#include "server/support/servertest.h"

using namespace kivo;
using namespace kivo::test;
using kivo::server::TservWin;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

struct CommandRow
{
    const char *name;
    const char *typed;      // as typed into the input, with its "/"
    const char *sent;       // the line that goes to the server; "" for none
    const char *shownFirst; // the first reply in the server view; "" for none
};

class CommandTest : public ServerWindowTest, public ::testing::WithParamInterface<CommandRow>
{
};

TEST_P(CommandTest, Typed)
{
    const CommandRow &row = GetParam();
    session.connect();
    session.takeSent();
    session.win().InputEnter(QString::fromUtf8(row.typed));
    const QByteArrayList sent = session.takeSent();
    if (*row.sent)
        EXPECT_THAT(sent, ElementsAre(QByteArray(row.sent)));
    else
        EXPECT_THAT(sent, IsEmpty());
    const QByteArrayList shown = session.newServerLines();
    if (*row.shownFirst)
        EXPECT_EQ(shown.value(0), QByteArray(row.shownFirst));
    else
        EXPECT_THAT(shown, IsEmpty());
}

const CommandRow kCommands[] = {
    {"MsgShrinksBlankRuns", "/msg bob hello   there", "PRIVMSG bob :hello there", ""},
    {"MsgKeepsAQuotedWordQuoted", "/msg bob say \"hi you\"", "PRIVMSG bob :say \"hi you\"", ""},
    {"MsgxCountsAsMsg", "/MSGX bob hi", "PRIVMSG bob :hi", ""},
    {"MsgWithoutText", "/msg bob", "", "/MSG: Invalid parameters."},
    {"CtcpUpperCasesTheCommand", "/ctcp bob ping 123", "PRIVMSG bob :\001PING 123\001", ""},
    {"CtcpWithoutCommand", "/ctcp bob", "", "/CTCP: Invalid parameters."},
    {"Notice", "/notice #cool Hello guys", "NOTICE #cool :Hello guys", ""},
    {"NoticeWithoutText", "/notice #cool", "", "/NOTICE: Invalid parameters."},
    {"RawGoesAsItIs", "/raw PRIVMSG x :a  b", "PRIVMSG x :a  b", ""},
    {"RawDebugOn", "/rawdebug on", "", "Show RAW Messages enabled"},
    {"RawDebugOff", "/RAWDEBUG OFF", "", "Show RAW Messages disabled (default)"},
    {"RawDebugMaybe", "/rawdebug maybe", "", "Usage: /RAWDEBUG <ON><OFF>"},
    {"SslOn", "/ssl on", "", "SSL Communication enabled"},
    {"SslOff", "/ssl off", "", "SSL communication disabled (default)"},
    {"SslFooIsSslWithArgumentOo", "/sslfoo", "", "Usage: /SSL <ON><OFF>"},
    {"DnsWithoutHost", "/dns forward", "", "/DNS: Invalid parameters."},
    {"DnsOtherWordShowsNothing", "/dns sideways x", "", ""},
    {"AliasHelp", "/alias", "", "/ALIAS: Invalid parameters."},
    {"AliasPlusWithoutLines", "/alias +kb", "", "/ALIAS: Invalid parameters."},
    {"AliasAdd", "/alias +kb \"/mode %channel% +b %1\",\"/KICK %1 :You are banned!\"", "",
     "/ALIAS: Added new alias ( kb )"},
    {"AliasRemove", "/alias -kb", "", "/ALIAS: Removed alias kb (if available)"},
    {"AliasOtherWordShowsNothing", "/alias kb", "", ""},
    {"IgnoreHelp", "/ignore", "", "/IGNORE: Invalid parameters."},
    {"IgnoreListEmpty", "/ignore list", "", "No ignore listings.."},
    {"IgnoreOneOtherWord", "/ignore bob", "", ""},
    {"IgnoreRemoveNotANumber", "/ignore remove abc", "", ""},
    {"IgnoreMask", "/ignore mask annoying.example", "", "IGNORE set for mask: annoying.example"},
    {"IgnoreNickAsksWhois", "/ignore nick bob", "WHOIS bob", "IGNORE setting for nick bob"},
    {"UnknownGoesToTheServerWhenTheConsoleDeclines", "/join #x", "join #x", ""},
    {"NoSlashOnlyHistory", "hello", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Rows, CommandTest, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<CommandRow> &info) {
                             return std::string(info.param.name);
                         });

using Commands = ServerWindowTest;

TEST_F(Commands, HelpBlocksInFull)
{
    session.connect();
    session.win().InputEnter(QStringLiteral("/ignore"));
    EXPECT_THAT(session.newServerLines(),
                ElementsAre("/IGNORE: Invalid parameters.", "Usage: ", "/IGNORE NICK MrAnnoying",
                            "or /IGNORE MASK annoying.his.provider.tld", "",
                            "In order to list all ignore rules use:", "/IGNORE LIST",
                            "To remove a ignore rule use:", "/IGNORE REMOVE <id>"));
    session.win().InputEnter(QStringLiteral("/alias"));
    EXPECT_THAT(
        session.newServerLines(),
        ElementsAre("/ALIAS: Invalid parameters.", "ALIAS management",
                    "/ALIAS LIST     - shows all configured aliases",
                    "/ALIAS +<aliasname> <aliaslines>  - adds an alias ex: /ALIAS +kb \"/mode %channel% +b "
                    "%1\",\"/KICK %1 :You are banned!\"",
                    "/ALIAS -<aliasname>               - removes an alias ex: /ALIAS -kb"));
}

TEST_F(Commands, FlagsChangeOnlyWithTheirWords)
{
    session.connect();
    session.win().InputEnter(QStringLiteral("/rawdebug on"));
    EXPECT_TRUE(session.win().ShowRaw);
    session.win().InputEnter(QStringLiteral("/rawdebug maybe"));
    EXPECT_TRUE(session.win().ShowRaw);
    session.win().InputEnter(QStringLiteral("/ssl on"));
    EXPECT_TRUE(session.win().UseSsl);
}

TEST_F(Commands, AliasesGoToTheUserLists)
{
    session.connect();
    session.win().InputEnter(
        QStringLiteral("/alias +kb \"/mode %channel% +b %1\",\"/KICK %1 :You are banned!\""));
    EXPECT_TRUE(session.host.has("alias-add kb /mode %channel% +b %1|/KICK %1 :You are banned!"));
    session.win().InputEnter(QStringLiteral("/alias -kb"));
    EXPECT_TRUE(session.host.has("alias-remove kb"));
}

struct Aliases : kivo::AliasSource
{
    QStringList AliasNames() const override { return {QStringLiteral("kb"), QStringLiteral("hi")}; }
    bool AliasLines(const QString &name, QStringList &lines) const override
    {
        lines = name == u"kb"
                    ? QStringList{QStringLiteral("/mode %channel% +b %1"), QStringLiteral("/KICK %1")}
                    : QStringList{QStringLiteral("/say hi")};
        return true;
    }
};

TEST_F(Commands, AliasListShowsNamesAndLines)
{
    Aliases aliases;
    TservWin::Environment env = session.environment();
    env.Checks.aliases = &aliases;
    session.server = std::make_unique<TservWin>(env, QStringLiteral("irc.example.net"));
    session.newServerLines();
    session.win().InputEnter(QStringLiteral("/alias list"));
    EXPECT_THAT(session.newServerLines(),
                ElementsAre("Configured ALIAS list: ", "ALIASNAME       ALIASDATA",
                            "kb     \"/mode %channel% +b %1\",\"/KICK %1\"", "hi     \"/say hi\""));
}

TEST_F(Commands, IgnoreListAndRemove)
{
    session.connect();
    session.host.rules = {{"bob", "b@h"}, {">maskonly", "spam.example"}, {"eve", "e@h"}};
    session.win().InputEnter(QStringLiteral("/ignore list"));
    EXPECT_THAT(session.newServerLines(),
                ElementsAre("IGNORE RULE LISTING", " <id>       <rule>", "0:      bob (b@h)",
                            "1:      >maskonly (spam.example)", "2:      eve (e@h)"));
    session.win().InputEnter(QStringLiteral("/ignore remove 5"));
    session.win().InputEnter(QStringLiteral("/ignore remove abc"));
    EXPECT_EQ(session.host.countStarting("ignore-remove"), 0);
    session.win().InputEnter(QStringLiteral("/ignore remove 1"));
    CHECK_SRV(">maskonly (spam.example) has been removed");
    EXPECT_TRUE(session.host.has("ignore-remove 1"));
}

TEST_F(Commands, IgnoreNickCompletesWithTheWhoisReply)
{
    session.connect();
    session.win().InputEnter(QStringLiteral("/ignore nick bob"));
    CHECK_SENT("WHOIS bob");
    RECV(":irc.example.net 311 me bob bu bh.example * :Bob");
    CHECK_SRV("Ignoring user bob, with mask: bu@bh.example");
    EXPECT_TRUE(session.host.has("ignore-add bob bu@bh.example"));
    RECV(":irc.example.net 318 me bob :End of WHOIS list");
    EXPECT_EQ(session.win().WhoisAction, TservWin::PendingWhois::None);
    RECV(":irc.example.net 311 me carol cu ch * :Carol");
    EXPECT_FALSE(session.host.has("ignore-add carol cu@ch"));
}

TEST_F(Commands, IgnoreMaskAddsAMaskOnlyRule)
{
    session.connect();
    session.win().InputEnter(QStringLiteral("/ignore mask annoying.example"));
    EXPECT_TRUE(session.host.has("ignore-add >maskonly annoying.example"));
}

TEST_F(Commands, DnsForwardAndReverse)
{
    session.host.addresses[QStringLiteral("irc.example.net")] = QStringLiteral("192.0.2.7");
    session.host.names[QStringLiteral("192.0.2.7")] = QStringLiteral("irc.example.net");
    session.connect();
    session.win().InputEnter(QStringLiteral("/dns FORWARD irc.example.net"));
    CHECK_SRV("irc.example.net resolves to 192.0.2.7");
    session.win().InputEnter(QStringLiteral("/dns reverse 192.0.2.7"));
    CHECK_SRV("192.0.2.7 reverse resolves to irc.example.net");
    session.win().InputEnter(QStringLiteral("/dns forward nowhere.invalid"));
    CHECK_SRV("nowhere.invalid resolves to ");
    session.win().InputEnter(QStringLiteral("/dns"));
    EXPECT_THAT(session.newServerLines(),
                ElementsAre("/DNS: Invalid parameters.", "Ex: /DNS forward irc.example.net"));
}

TEST_F(Commands, DccGoesToDccNegotiation)
{
    session.connect();
    session.win().InputEnter(QStringLiteral("/dcc chat bob"));
    EXPECT_TRUE(session.host.has("dcc-command chat bob"));
}

TEST_F(Commands, UnknownCommandsGoToTheConsoleFirst)
{
    session.connect();
    session.host.consoleHandles = true;
    session.win().InputEnter(QStringLiteral("/urlconnect irc://h"));
    EXPECT_TRUE(session.host.has("console-command /urlconnect irc://h"));
    CHECK_NO_SENT();
    EXPECT_EQ(session.win().ExecuteCommand("nothing"), kivo::CommandResult::Handled);
    session.host.consoleHandles = false;
    EXPECT_EQ(session.win().ExecuteCommand("nothing"), kivo::CommandResult::PassOn);
}

TEST_F(Commands, UnknownCommandWhileDisconnectedGoesNowhere)
{
    session.create();
    session.win().InputEnter(QStringLiteral("/join #x"));
    EXPECT_TRUE(session.host.has("console-command /join #x"));
    EXPECT_THAT(session.sent(), IsEmpty());
}

TEST_F(Commands, RawFallbackEndsAtALineBreak)
{
    session.connect();
    session.win().InputEnter(QStringLiteral("/privmsg x :a\r\nQUIT :no"));
    EXPECT_THAT(session.takeSent(), ElementsAre("privmsg x :a"));
}

TEST_F(Commands, TypedQuitIsNoLostLine)
{
    session.connect();
    session.win().InputEnter(QStringLiteral("/quit :bye"));
    CHECK_SENT("quit :bye");
    session.peerClose();
    EXPECT_THAT(session.serverLines(),
                ::testing::Not(Contains(
                    QByteArray("[CONNECTION]: Attempting to restore connection with host irc.example.net"))));
    EXPECT_TRUE(session.win().Connection().ConnectEnabled());
}

TEST_F(Commands, ChannelWindowsHandTheirBytesOver)
{
    session.settings.parseutf8 = true;
    session.connect();
    // A channel window hands a command over as the UTF-8 bytes it sends.
    session.win().ExecuteCommand("msg bob gr\xc3\xbc\xc3\x9f");
    CHECK_SENT("PRIVMSG bob :gr\xc3\xbc\xc3\x9f");
}

TEST_F(Commands, HistoryTable)
{
    session.create();
    TservWin &w = session.win();
    w.InputEnter(QStringLiteral("one"));
    w.InputEnter(QStringLiteral("two"));
    EXPECT_EQ(w.History.Entries(), (QByteArrayList{"one", "two"}));
    EXPECT_EQ(w.HistoryUp(), QStringLiteral("two"));
    EXPECT_EQ(w.HistoryUp(), QStringLiteral("one"));
    EXPECT_EQ(w.HistoryUp(), QStringLiteral("one"));
    // The same line at the current position is not inserted again; the position moves on.
    w.InputEnter(QStringLiteral("one"));
    EXPECT_EQ(w.History.Entries(), (QByteArrayList{"one", "two"}));
    EXPECT_EQ(w.History.Index(), 1);
    w.InputEnter(QStringLiteral("three"));
    EXPECT_EQ(w.History.Entries(), (QByteArrayList{"one", "three", "two"}));
    EXPECT_EQ(w.History.Index(), 2);
    EXPECT_EQ(w.HistoryUp(), QStringLiteral("three"));
    EXPECT_EQ(w.HistoryDown(), QStringLiteral("two"));
    EXPECT_EQ(w.HistoryDown(), QString());
    EXPECT_EQ(w.History.Index(), 3);
    EXPECT_EQ(w.InputEnter(QStringLiteral("")), QString());
    EXPECT_EQ(w.History.Entries().size(), 3);
}

TEST_F(Commands, UpWithoutHistoryLeavesTheInput)
{
    session.create();
    EXPECT_FALSE(session.win().HistoryUp().has_value());
}

} // namespace

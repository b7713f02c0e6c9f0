// Every client event a server, channel or query window raises reaches the script procedure of
// its name with the arguments in their order: a socketless server window plays the server and a
// real script host runs a boot script whose handlers write what they got to the console.
#include "base/consolesink.h"
#include "conversation/core/tchatwin.h"
#include "script/host/scriptchatmenu.h"
#include "script/host/scripthost.h"
#include "server/support/fakesession.h"
#include "settings/settings.h"
#include "support/qtprinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace kivo::script {
namespace {

using ::testing::Contains;
using ::testing::Not;

class LineConsole : public ConsoleSink
{
public:
    QStringList lines;
    // Lines arrive as UTF-8 bytes and are decoded once here, so that the tests can compare them
    // with QString texts.
    void WriteLine(const QByteArray &text) override { lines.append(QString::fromUtf8(text)); }
};

// The application around the server window, with onCTCP and the channel windows' "&Script"
// submenus going to the script as the sessions do.
class ScriptedHost : public test::RecordingHost
{
public:
    ScriptHost *scripts = nullptr;
    QString callScriptForText(const QString &name, const QStringList &arguments) override
    {
        return scripts->CallScriptForText(name, arguments);
    }
    void channelScriptMenu(Tchatwin &channel) override
    {
        OfferChannelScriptMenu(*scripts, channel.ScriptMenuHandle, channel.Handle(),
                               QString::fromUtf8(channel.ChannelName));
    }
};

// Each handler writes its name and its arguments joined by "|"; ServWin is written as "H" when
// it is the server window's handle.
const char *const bootScript = R"(
var
  Srv: LongInt;
  ChatMenuArgs: string;
function H(ServWin: LongInt): string;
begin
  if ServWin = Srv then Result := 'H' else Result := '?' + IntToStr(ServWin);
end;
procedure onConnect(ServWin: LongInt);
begin writecon('onConnect|' + H(ServWin)); end;
procedure onDisconnect(ServWin: LongInt);
begin writecon('onDisconnect|' + H(ServWin)); end;
procedure onMessage(ServWin: LongInt; Channel, User, Msg: string);
begin writecon('onMessage|' + H(ServWin) + '|' + Channel + '|' + User + '|' + Msg); end;
procedure onQuery(ServWin: LongInt; User, Msg: string);
begin writecon('onQuery|' + H(ServWin) + '|' + User + '|' + Msg); end;
procedure onAction(ServWin: LongInt; Channel, User, Action: string);
begin writecon('onAction|' + H(ServWin) + '|' + Channel + '|' + User + '|' + Action); end;
procedure onNotice(ServWin: LongInt; User, Msg: string);
begin writecon('onNotice|' + H(ServWin) + '|' + User + '|' + Msg); end;
procedure onJoin(ServWin: LongInt; Channel, User: string);
begin writecon('onJoin|' + H(ServWin) + '|' + Channel + '|' + User); end;
procedure onPart(ServWin: LongInt; Channel, User, Reason: string);
begin writecon('onPart|' + H(ServWin) + '|' + Channel + '|' + User + '|' + Reason); end;
procedure onQuit(ServWin: LongInt; User, Reason: string);
begin writecon('onQuit|' + H(ServWin) + '|' + User + '|' + Reason); end;
procedure onKick(ServWin: LongInt; Channel, User, KickedBy, Reason: string);
begin writecon('onKick|' + H(ServWin) + '|' + Channel + '|' + User + '|' + KickedBy + '|' + Reason); end;
procedure onNickChange(ServWin: LongInt; OldNick, NewNick: string);
begin writecon('onNickChange|' + H(ServWin) + '|' + OldNick + '|' + NewNick); end;
procedure onModeChange(ServWin: LongInt; Channel, User, Address, Modes: string);
begin writecon('onModeChange|' + H(ServWin) + '|' + Channel + '|' + User + '|' + Address + '|' + Modes); end;
procedure onRaw(ServWin: LongInt; Sender, Command, Content: string);
begin writecon('onRaw|' + H(ServWin) + '|' + Sender + '|' + Command + '|' + Content); end;
function onCTCP(ServWin: LongInt; User, Channel, Command, Args: string): string;
begin
  writecon('onCTCP|' + H(ServWin) + '|' + User + '|' + Channel + '|' + Command + '|' + Args);
  if Command = 'VERSION' then Result := 'scripted 1.0' else Result := '';
end;
procedure onStartWhoIs(ServWin: LongInt);
begin writecon('onStartWhoIs|' + H(ServWin)); end;
procedure onWhoIs(ServWin: LongInt; Line: string);
begin writecon('onWhoIs|' + H(ServWin) + '|' + Line); end;
procedure onRegisteredNick(ServWin: LongInt; User: string);
begin writecon('onRegisteredNick|' + H(ServWin) + '|' + User); end;
procedure onEndWhoIs(ServWin: LongInt);
begin writecon('onEndWhoIs|' + H(ServWin)); end;
procedure onChatMenu(ScriptMenu, ChanWin: LongInt; Channel: string);
var
  m, w: string;
begin
  if CreateMenuEntry(ScriptMenu, 'Probe') <> -1 then m := 'M' else m := '?';
  if WindowExist(ChanWin) then w := 'W' else w := '?';
  writecon('onChatMenu|' + m + '|' + w + '|' + Channel);
  ChatMenuArgs := IntToStr(ScriptMenu) + '|' + IntToStr(ChanWin);
end;
function onScriptVersion: string;
begin Result := 'events 1.0'; end;
function LastChatMenu: string;
begin Result := ChatMenuArgs; end;
procedure SetServer(ServWin: LongInt);
begin Srv := ServWin; end;
begin
end.
)";

class ScriptEventTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.path() + QStringLiteral("/scripts"));
        QFile boot(dir.path() + QStringLiteral("/scripts/boot.ps"));
        ASSERT_TRUE(boot.open(QIODevice::WriteOnly));
        boot.write(bootScript);
        boot.close();

        ScriptHost::Environment env;
        env.Console = &console;
        env.Settings = &config;
        env.Windows = &session.windows;
        env.ScriptsFolder = dir.path() + QStringLiteral("/scripts");
        env.DataFolder = dir.path();
        scripts = std::make_unique<ScriptHost>(std::move(env));
        ASSERT_TRUE(scripts->LoadScript(QStringLiteral("boot"))) << console.lines.join(u'\n').toStdString();
        ASSERT_TRUE(scripts->RunUserInit());
        host.scripts = scripts.get();

        server::TservWin::Environment windowEnv = session.environment();
        windowEnv.Scripts = scripts.get();
        windowEnv.Services = &host;
        windowEnv.Prompts = &host;
        session.server = std::make_unique<server::TservWin>(windowEnv, QStringLiteral("irc.example.net"));
        ASSERT_TRUE(scripts->CallScript(QStringLiteral("SetServer"),
                                        {QString::number(session.win().Handle())}, false));
        console.lines.clear();
    }

    void TearDown() override
    {
        // The dump is taken first, while the server window still exists.
        if (HasFailure())
            std::cout << session.dump().toStdString() << console.lines.join(u'\n').toStdString() << '\n';
        // The window goes before the application and the script host it calls.
        session.server.reset();
    }

    // What the handlers wrote since the last call.
    QStringList heard()
    {
        // Reading also empties the console, so a test can call this just to discard the lines of
        // its preparation.
        QStringList lines = console.lines;
        console.lines.clear();
        return lines;
    }

    QTemporaryDir dir;
    settings config;
    LineConsole console;
    test::FakeSession session;
    ScriptedHost host;
    // Declared last and so destroyed first, while the session may still hold a window that calls
    // it. That is why TearDown resets the window explicitly.
    std::unique_ptr<ScriptHost> scripts;
};

TEST_F(ScriptEventTest, ConnectAndDisconnectReachTheirHandlers)
{
    session.connect();
    // Contains is used because the same traffic raises other events, such as onRaw, which write
    // lines of their own.
    EXPECT_THAT(heard(), Contains(QStringLiteral("onConnect|H")));
    session.peerClose();
    EXPECT_THAT(heard(), Contains(QStringLiteral("onDisconnect|H")));
}

TEST_F(ScriptEventTest, EveryServerEventReachesItsHandlerWithItsArguments)
{
    session.join("#c", "me bob @op");
    // The join has raised events too; they are discarded before the first case.
    heard();
    // The cases share one session and depend on their order: carol joins before she parts, bob
    // becomes bobby before bobby is kicked, and the own nick changes back to "me" so that later
    // lines are still addressed to it. A case moved or removed can break those after it.
    const struct
    {
        const char *name;
        // Some cases need more than one line: dave has to join before his quit can concern a known
        // user. In these strings \001 is the byte that encloses a CTCP message.
        QByteArrayList lines; // from the server, in order
        // An empty argument still leaves its place between the bars: a private action has no
        // channel and gives "H||bob". In the onRaw lines \00303 is the byte 3 followed by the
        // digits "03", as an octal escape takes three digits at most.
        QStringList expected; // handler lines that must appear
    } cases[] = {
        {"channel message", {":bob!b@h PRIVMSG #c :hi all"}, {"onMessage|H|#c|bob|hi all"}},
        {"private message", {":bob!b@h PRIVMSG me :psst"}, {"onQuery|H|bob|psst"}},
        {"channel action", {":bob!b@h PRIVMSG #c :\001ACTION waves\001"}, {"onAction|H|#c|bob|waves"}},
        {"private action", {":bob!b@h PRIVMSG me :\001ACTION nods\001"}, {"onAction|H||bob|nods"}},
        {"notice", {":bob!b@h NOTICE me :hey"}, {"onNotice|H|bob|hey"}},
        {"join of another user", {":carol!c@h JOIN #c"}, {"onJoin|H|#c|carol"}},
        {"own join", {":me!u@h JOIN #d"}, {"onChatMenu|M|W|#d"}},
        {"part", {":carol!c@h PART #c :bye"}, {"onPart|H|#c|carol|bye"}},
        {"mode change", {":op!o@h MODE #c +m"}, {"onModeChange|H|#c|op|o@h|+m"}},
        {"nick change", {":bob!b@h NICK bobby"}, {"onNickChange|H|bob|bobby"}},
        {"own nick change", {":me!u@h NICK me2", ":me2!u@h NICK me"}, {"onNickChange|H|me|me2"}},
        {"kick", {":op!o@h KICK #c bobby :behave"}, {"onKick|H|#c|bobby|op|behave"}},
        {"quit", {":dave!d@h JOIN #c", ":dave!d@h QUIT :gone"}, {"onQuit|H|dave|gone"}},
        {"raw line from a user", {":bob!b@h PRIVMSG me :x"}, {"onRaw|H|\00303[b@h]|PRIVMSG|me :x"}},
        {"raw line from the server",
         {":irc.example.net NOTICE me :note"},
         {"onRaw|H|\00303[irc.example.net]|NOTICE|me :note"}},
        {"raw line without a prefix", {"PING :tok"}, {"onRaw|H|\00303[]|PING|:tok"}},
        {"ctcp query", {":bob!b@h PRIVMSG me :\001VERSION\001"}, {"onCTCP|H|bob||VERSION|"}},
        {"channel ctcp query with arguments",
         {":bob!b@h PRIVMSG #c :\001PING 123\001"},
         {"onCTCP|H|bob|#c|PING|123"}},
        {"whois",
         {":irc.example.net 311 me bob b h * :Bob B", ":irc.example.net 307 me bob :is a registered nick",
          ":irc.example.net 312 me bob irc.example.net :Example", ":irc.example.net 318 me bob :End"},
         {"onStartWhoIs|H", "onRegisteredNick|H|bob", "onEndWhoIs|H"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QByteArray &line : c.lines)
            session.recv(line);
        const QStringList got = heard();
        // Only the presence of each line is checked, not its order or what else was written; the
        // next test looks at the order for WHOIS.
        for (const QString &line : c.expected)
            EXPECT_THAT(got, Contains(line));
    }
}

TEST_F(ScriptEventTest, WhoisLinesArriveInOrderWithTheirTexts)
{
    session.connect();
    heard();
    session.recv(":irc.example.net 311 me bob b h * :Bob B");
    session.recv(":irc.example.net 307 me bob :is a registered nick");
    session.recv(":irc.example.net 318 me bob :End of WHOIS");
    QStringList got;
    // Each server line raises onRaw as well, so those lines are left out to make the sequence of
    // the WHOIS events visible.
    for (const QString &line : heard())
        if (!line.startsWith(QStringLiteral("onRaw|")))
            got.append(line);
    // An ASSERT, because the checks below index the list. Three replies from the server give five
    // handler lines.
    ASSERT_EQ(got.size(), 5) << got.join(u'\n').toStdString();
    EXPECT_EQ(got[0], QStringLiteral("onStartWhoIs|H"));
    // Only the start is compared for onWhoIs, so the wording of the line itself may change without
    // failing this test.
    EXPECT_TRUE(got[1].startsWith(QStringLiteral("onWhoIs|H|"))) << got[1].toStdString();
    EXPECT_EQ(got[2], QStringLiteral("onRegisteredNick|H|bob"));
    EXPECT_TRUE(got[3].startsWith(QStringLiteral("onWhoIs|H|"))) << got[3].toStdString();
    EXPECT_EQ(got[4], QStringLiteral("onEndWhoIs|H"));
}

TEST_F(ScriptEventTest, TheScriptsCtcpAnswerReplacesTheBuiltInReply)
{
    session.connect();
    session.recv(":bob!b@h PRIVMSG me :\001VERSION\001");
    // The handler returns a text for VERSION and an empty one for other commands; the returned
    // text follows the command's name in the reply.
    const QByteArrayList sent = session.takeSent();
    EXPECT_THAT(sent, Contains(QByteArray("NOTICE bob :\001VERSION scripted 1.0\001")));
    // Exactly one line may be sent: a second one would mean that the built-in reply went out
    // beside the script's.
    EXPECT_EQ(sent.size(), 1) << sent.join('\n').toStdString();
}

TEST_F(ScriptEventTest, IgnoredUsersRaiseNoMessageEvents)
{
    // The nick is ignored before it sends anything, and the three lines below cover a channel
    // message, a private message and a CTCP query.
    session.ignores.nicks = {"troll"};
    session.join("#c", "me troll");
    heard();
    session.recv(":troll!t@h PRIVMSG #c :spam");
    session.recv(":troll!t@h PRIVMSG me :spam");
    session.recv(":troll!t@h PRIVMSG me :\001VERSION\001");
    // onRaw still reports the lines of an ignored user; a line from any other handler fails the
    // test.
    for (const QString &line : heard())
        EXPECT_TRUE(line.startsWith(QStringLiteral("onRaw|"))) << line.toStdString();
}

TEST_F(ScriptEventTest, OwnChannelMessageAndActionReachTheHandlers)
{
    session.join("#c");
    heard();
    Tchatwin *channel = session.channel("#c");
    ASSERT_NE(channel, nullptr);
    channel->CMDInp.SetText(QStringLiteral("hello there"));
    channel->enterPressed();
    channel->CMDInp.SetText(QStringLiteral("/me waves"));
    channel->enterPressed();
    const QStringList got = heard();
    EXPECT_THAT(got, Contains(QStringLiteral("onMessage|H|#c|me|hello there")));
    EXPECT_THAT(got, Contains(QStringLiteral("onAction|H|#c|me|waves")));
}

// The own join hands the script the channel window's "&Script" submenu, emptied: the same one
// again when the window stays for a rejoin.
TEST_F(ScriptEventTest, OwnJoinOffersTheChannelWindowsEmptiedScriptMenu)
{
    // Set before the join so that the window stays open after the kick below; the comparison of
    // the two window pointers depends on it.
    session.settings.autorejoin = true;
    session.join("#c", "me op");
    Tchatwin *channel = session.channel("#c");
    ASSERT_NE(channel, nullptr);
    // Kept in order to compare it with the handle after the rejoin.
    const std::int32_t menu = channel->ScriptMenuHandle;
    const ScriptMenuItem *item = scripts->Menus().Find(menu);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Parent, 0);
    EXPECT_FALSE(item->Visible);          // hidden until the script enables it
    EXPECT_EQ(item->Children.size(), 1u); // the handler's entry
    // The handler saved its numeric arguments in a script variable, and LastChatMenu returns them.
    // This shows that the script got these very handles and not merely some valid ones.
    EXPECT_EQ(scripts->CallScriptForText(QStringLiteral("LastChatMenu"), {}),
              QString::number(menu) + u'|' + QString::number(channel->Handle()));
    // The own join raises onChatMenu in place of onJoin. Reading the console here also empties it,
    // so the onChatMenu line checked at the end can only come from the second join.
    EXPECT_THAT(heard(), Not(Contains(QStringLiteral("onJoin|H|#c|me"))));

    session.recv(":op!o@h KICK #c me :out");
    session.recv(":me!u@h JOIN #c");
    // The same window object has to come back; a new one could bring a new menu and make the next
    // checks meaningless.
    ASSERT_EQ(session.channel("#c"), channel);
    EXPECT_EQ(channel->ScriptMenuHandle, menu);
    ASSERT_NE(scripts->Menus().Find(menu), nullptr);
    // The handler adds its "Probe" entry on each join, so a menu that was not emptied would now
    // have two.
    EXPECT_EQ(scripts->Menus().Find(menu)->Children.size(), 1u);
    EXPECT_THAT(heard(), Contains(QStringLiteral("onChatMenu|M|W|#c")));
}

// The events whose text result is used, called as the About box and the CTCP reply call them.
TEST_F(ScriptEventTest, ResultEventsAnswerWithTheirText)
{
    // The onCTCP case passes "1" as the server, which need not be a real window: the handler only
    // writes it to the console, and the result depends on the command alone.
    const struct
    {
        const char *name;
        QStringList arguments;
        QString result;
    } cases[] = {
        {"onScriptVersion", {}, QStringLiteral("events 1.0")},
        {"onCTCP",
         {QStringLiteral("1"), QStringLiteral("bob"), QString(), QStringLiteral("VERSION"), QString()},
         QStringLiteral("scripted 1.0")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Variant result;
        std::vector<Variant> values;
        // The values are all strings, even for the numeric ServWin, so the call has to convert
        // them to the types of the handler's parameters.
        for (const QString &argument : c.arguments)
            values.emplace_back(argument.toStdString());
        // The call has to succeed before its result is read, because the result starts out as an
        // empty Variant.
        ASSERT_TRUE(scripts->Call(QLatin1String(c.name), values, &result));
        EXPECT_EQ(QString::fromStdString(result.toString()), c.result);
    }
}

// A script without the handler: the raiser learns so once and builds no arguments; with procedure
// debugging every event is still reported.
TEST_F(ScriptEventTest, MissingHandlersAreSkippedUnlessProcedureDebuggingIsOn)
{
    EXPECT_TRUE(scripts->HandlesEvent(QStringLiteral("onMessage")));
    // Pascal names do not depend on case, so the lookup must not either.
    EXPECT_TRUE(scripts->HandlesEvent(QStringLiteral("ONMESSAGE")));
    EXPECT_FALSE(scripts->HandlesEvent(QStringLiteral("onDCCStart")));
    // Raising an event without a handler is allowed and stays silent while debugging is off.
    scripts->RaiseScriptEvent(QStringLiteral("onDCCStart"), {QStringLiteral("bob"), QStringLiteral("f")},
                              true);
    EXPECT_THAT(heard(), Not(Contains(QStringLiteral("debugproc: function was not found.. omitting"))));
    scripts->ProcDebug = true;
    // With debugging on the answer is true even for a missing handler. A raiser that asks first
    // would otherwise never raise the event, and the "not found" line could not be written.
    EXPECT_TRUE(scripts->HandlesEvent(QStringLiteral("onDCCStart")));
    scripts->RaiseScriptEvent(QStringLiteral("onDCCStart"), {QStringLiteral("bob"), QStringLiteral("f")},
                              true);
    EXPECT_THAT(heard(), Contains(QStringLiteral("debugproc: function was not found.. omitting")));
}

// A new load forgets which handlers the previous script had.
TEST_F(ScriptEventTest, ReloadingLearnsTheNewScriptsHandlers)
{
    QFile other(dir.path() + QStringLiteral("/scripts/other.ps"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(
        "procedure onDCCStart(Nick, FileName: string); begin writecon('dcc ' + Nick); end;\nbegin end.\n");
    // Closed before LoadScript opens the same file, so that the whole text is on disk.
    other.close();
    // Asked before the reload on purpose: if this "no" were kept for the new script, the same
    // question after loading would get the wrong answer.
    EXPECT_FALSE(scripts->HandlesEvent(QStringLiteral("onDCCStart")));
    ASSERT_TRUE(scripts->LoadScript(QStringLiteral("other")));
    EXPECT_TRUE(scripts->HandlesEvent(QStringLiteral("onDCCStart")));
    // The reverse also holds: a handler known from the boot script is gone once another script is
    // loaded.
    EXPECT_FALSE(scripts->HandlesEvent(QStringLiteral("onMessage")));
    heard();
    // RunUserInit was not called for the new script; its procedures can be called as soon as it is
    // loaded.
    scripts->RaiseScriptEvent(QStringLiteral("onDCCStart"), {QStringLiteral("bob"), QStringLiteral("f")},
                              true);
    EXPECT_THAT(heard(), Contains(QStringLiteral("dcc bob")));
}

} // namespace
} // namespace kivo::script

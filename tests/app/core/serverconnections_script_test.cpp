// Scripts in the composed application around a server window on a fake transport: each channel
// window's "&Script" submenu, and captions a script sets on the child windows; and what the
// application's services hand to DCC, and what they say when a list file is damaged.
#include "app/core/dccsession.h"
#include "app/core/scriptruntime.h"
#include "app/core/serverconnections.h"
#include "conversation/core/tchatwin.h"
#include "conversation/core/tquerywin.h"
#include "features/core/urlcatcher.h"
#include "mainformfixture.h"
#include "server/support/fakesession.h"
#include "support/loopbackwebserver.h"
#include "support/qtprinters.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <gmock/gmock.h>

namespace kivo {
namespace {

using ::testing::Contains;

constexpr char bootScript[] = R"(var Menu: LongInt;
procedure onChatMenu(ScriptMenu, ChanWin: LongInt; Channel: string);
begin
  Menu := ScriptMenu;
  EnableMenu(ScriptMenu);
  CreateMenuEntry(ScriptMenu, 'Op all');
end;
procedure onMenuClick_Op_all;
begin
  writecon('op all chosen');
end;
procedure UseKeptMenu;
begin
  EnableMenu(Menu);
  ClearMenu(Menu);
  if CreateMenuEntry(Menu, 'late') = -1 then writecon('no entry');
end;
procedure ShowState;
var ServWin, ChatWin: LongInt;
  Channel: string;
begin
  GetKivoState(ServWin, Channel, ChatWin);
  writecon('state ' + IntToStr(ServWin) + ' ' + Channel + ' ' + IntToStr(ChatWin));
end;
var Url: string;
procedure SetUrl(U: string);
begin
  Url := U;
end;
procedure onMessage(ServWin: LongInt; Channel, User, Msg: string);
begin
  if Msg <> 'fetch' then exit;
  writecon('got ' + GetHTTP(Url));
  if WindowExist(ServWin) then writecon('the window is still there') else writecon('the window is gone');
end;
procedure Cap(Win: LongInt; Text: string);
begin
  SetCaption(Win, Text);
end;
begin
end.
)";

class ServerConnectionsScript : public test::MainFormFixture
{
protected:
    void SetUp() override
    {
        form = makeForm();
        sessions = std::make_unique<ServerConnections>(*form);
        ASSERT_TRUE(form->Create());
        writeScript(QStringLiteral("boot.ps"), bootScript);
        ASSERT_TRUE(host().LoadScript(QStringLiteral("boot"))) << form->Console().Text().toStdString();
        ASSERT_TRUE(host().RunUserInit());

        form->Settings().nick = QStringLiteral("me");
        session = std::make_unique<test::FakeSession>();
        auto env = session->environment();
        env.Services = &sessions->services();
        env.Settings = &form->Settings();
        env.Windows = &form->Windows();
        env.Console = &form->Console();
        env.Scripts = &host();
        session->server = std::make_unique<server::TservWin>(env, QStringLiteral("irc.example.net"));
    }
    void TearDown() override
    {
        if (HasFailure())
            std::cout << session->dump().toStdString() << form->Console().Text().toStdString() << '\n';
        session.reset();
        sessions.reset();
        form.reset();
    }

    script::ScriptHost &host() { return sessions->scripts().Host(); }
    bool consoleHas(const QString &line) const { return form->Console().Lines().contains(line); }

    std::unique_ptr<TMainForm> form;
    std::unique_ptr<ServerConnections> sessions;
    std::unique_ptr<test::FakeSession> session;
};

TEST_F(ServerConnectionsScript, TheChannelsScriptSubmenuIsTheScriptsUntilTheWindowCloses)
{
    session->join("#c", "me bob");
    Tchatwin *channel = session->channel("#c");
    ASSERT_NE(channel, nullptr);
    const std::int32_t menu = channel->ScriptMenuHandle;
    const script::ScriptMenuItem *item = host().Menus().Find(menu);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->Visible);
    ASSERT_EQ(item->Children.size(), 1u);
    const std::int32_t entry = item->Children.front();
    EXPECT_EQ(host().Menus().Find(entry)->Caption, QStringLiteral("Op all"));
    host().MenuItemClicked(entry);
    EXPECT_TRUE(consoleHas(QStringLiteral("op all chosen")));

    // Parted: the window goes, and with it the submenu; the script's kept handle names nothing.
    session->recv(":me!user@host.example PART #c");
    ASSERT_EQ(session->channel("#c"), nullptr);
    EXPECT_EQ(host().Menus().Find(menu), nullptr);
    EXPECT_EQ(host().Menus().Find(entry), nullptr);
    ASSERT_TRUE(host().CallScript(QStringLiteral("UseKeptMenu"), {}, false));
    EXPECT_TRUE(consoleHas(QStringLiteral("KSI:EnableMenu:invalid handle.")));
    EXPECT_TRUE(consoleHas(QStringLiteral("KSI:ClearMenu:invalid handle.")));
    EXPECT_TRUE(consoleHas(QStringLiteral("KSI:CreateMenuEntry:invalid handle.")));
    EXPECT_TRUE(consoleHas(QStringLiteral("no entry")));

    // A new window for the channel gets a submenu of its own.
    session->join("#c", "me bob");
    ASSERT_NE(session->channel("#c"), nullptr);
    EXPECT_NE(session->channel("#c")->ScriptMenuHandle, menu);
    EXPECT_NE(host().Menus().Find(session->channel("#c")->ScriptMenuHandle), nullptr);
}

// GetKivoState: a channel window's creation after a join and its activation set all three
// values; activating a server window sets only the server window; other windows change nothing.
TEST_F(ServerConnectionsScript, GetKivoStateFollowsTheActivatedWindows)
{
    const auto state = [&] {
        const qsizetype before = form->Console().Lines().size();
        EXPECT_TRUE(host().CallScript(QStringLiteral("ShowState"), {}, false));
        const QStringList lines = form->Console().Lines().mid(before);
        return lines.isEmpty() ? QString() : lines.back();
    };
    const auto line = [](ChildWindow *server, const char *channel, ChildWindow *chat) {
        return QStringLiteral("state %1 %2 %3")
            .arg(server ? server->Handle() : 0)
            .arg(QLatin1String(channel))
            .arg(chat ? chat->Handle() : 0);
    };
    ChildWindow *server = session->server.get();
    session->join("#c", "me bob");
    Tchatwin *c = session->channel("#c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(state(), line(server, "#c", c));

    form->Windows().setActive(server);
    EXPECT_EQ(state(), line(server, "#c", c)); // the channel is still the last one activated
    form->Windows().setActive(&form->Console());
    EXPECT_EQ(state(), line(server, "#c", c));

    session->join("#d", "me");
    Tchatwin *d = session->channel("#d");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(state(), line(server, "#d", d));
    c->Activate();
    EXPECT_EQ(state(), line(server, "#c", c));

    // A window that closed since is reported as none.
    session->recv(":me!user@host.example PART #c");
    ASSERT_EQ(session->channel("#c"), nullptr);
    EXPECT_EQ(state(), line(server, "#c", nullptr));
}

// A script's GetHTTP inside a server window's event: the window closed by something that falls
// due during the request (a timer here) goes only after the script's call and the window's
// handling of the line are over.
TEST_F(ServerConnectionsScript, AWindowClosedDuringAScriptsRequestGoesAfterTheCall)
{
    test::LoopbackWebServer web(test::LoopbackWebServer::okResponse("served"));
    ASSERT_TRUE(host().CallScript(QStringLiteral("SetUrl"), {web.url("/x")}, false));
    session->join("#c", "me bob");
    bool closed = false;
    QTimer::singleShot(0, [&] {
        session->server.reset();
        closed = true;
    });
    session->recv(":bob!b@h PRIVMSG #c :fetch");
    EXPECT_FALSE(closed);
    EXPECT_TRUE(consoleHas(QStringLiteral("got served")));
    EXPECT_TRUE(consoleHas(QStringLiteral("the window is still there")));
    KIVO_TRY_VERIFY(closed);
    // The script goes on with the next load, the window gone.
    ASSERT_TRUE(host().LoadScript(QStringLiteral("boot")));
}

TEST_F(ServerConnectionsScript, SetCaptionChangesTheCaptionOfEveryKindOfWindow)
{
    session->join("#c", "me bob");
    session->recv(":bob!b@h PRIVMSG me :psst");
    ASSERT_NE(session->channel("#c"), nullptr);
    ASSERT_NE(session->query("bob"), nullptr);
    const QString own = session->server->Caption();
    const struct
    {
        const char *name;
        ChildWindow *window;
    } cases[] = {
        {"server", session->server.get()},
        {"channel", session->channel("#c")},
        {"query", session->query("bob")},
        {"console", &form->Console()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString caption = QStringLiteral("scripted ") + QLatin1String(c.name);
        ASSERT_TRUE(
            host().CallScript(QStringLiteral("Cap"), {QString::number(c.window->Handle()), caption}, false));
        EXPECT_EQ(c.window->Caption(), caption);
    }
    // The server window's caption follows its connection again with the next line received.
    session->recv("PING :x");
    EXPECT_EQ(session->server->Caption(), own);
}

TEST_F(ServerConnectionsScript, EveryWayIntoDccReachesIt)
{
    form->Settings().dcc_remoteip = QStringLiteral("127.0.0.1");
    form->Settings().dcc_port = 12000;
    session->join("#c", "me bob");
    Tchatwin *channel = session->channel("#c");
    ASSERT_NE(channel, nullptr);
    int bob = -1;
    for (int row = 0; row < channel->NameList().Count(); ++row) {
        if (channel->NameList().Entry(row) == "bob")
            bob = row;
    }
    ASSERT_GE(bob, 0);
    channel->ChooseFile = [] { return QStringLiteral("/nonexistent folder/notes.txt"); };
    const QByteArray chatOffer = "PRIVMSG bob :\001DCC CHAT chat 2130706433 12000\001";
    const struct
    {
        const char *name;
        std::function<void()> act;
        QByteArrayList sent;
    } cases[] = {
        {"/DCC typed in the server window",
         [&] { session->win().InputEnter(QStringLiteral("/DCC CHAT bob")); },
         {chatOffer}},
        {"the nick menu's DCC Chat",
         [&] {
             channel->NickListMenuOpened(bob);
             channel->NickMenuCommand(Tchatwin::NickMenuItem::DccChat);
         },
         {chatOffer}},
        {"the nick menu's DCC Send of a file that is not there",
         [&] {
             channel->NickListMenuOpened(bob);
             channel->NickMenuCommand(Tchatwin::NickMenuItem::DccSend);
         },
         {}},
        // Asked, and without a view asking counts as no: nothing goes back.
        {"a peer's offer",
         [&] { session->recv(":bob!b@h PRIVMSG me :\001DCC CHAT chat 2130706433 5000\001"); },
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The offer of the case before lapses (two ticks of the offer time-out).
        sessions->Dcc().System().OfferTimeoutTimer();
        sessions->Dcc().System().OfferTimeoutTimer();
        session->takeSent();
        c.act();
        EXPECT_EQ(session->takeSent(), c.sent);
    }
    // The file offer that could not be made says so in the channel.
    EXPECT_THAT(session->channelLines("#c"),
                Contains(QByteArray("* DCC Send of file /nonexistent folder/notes.txt failed")));
    const InfoPanelList &messages = form->InfoPanel().List(InfoList::DccMessages);
    ASSERT_GT(messages.Count(), 0);
    EXPECT_EQ(messages.Row(0).mid(1),
              (QStringList{QStringLiteral("bob"), QStringLiteral("Incoming DCC chat")}));
}

using ServerConnectionsLists = test::MainFormFixture;

// A damaged urlcatcher.dat at start: kept aside, said on the console, and the URLs caught from
// then on are saved.
TEST_F(ServerConnectionsLists, ADamagedUrlFileIsKeptAsideAndNewUrlsAreSaved)
{
    QDir().mkpath(data.dataFolder());
    const QString path = data.dataFolder() + QStringLiteral("/urlcatcher.dat");
    const QByteArray damaged("bob\r\nhttp://a.example\r\ncar");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    auto form = makeForm();
    ServerConnections sessions(*form);
    ASSERT_TRUE(form->Create());
    const QString aside = path + QStringLiteral(".damaged");
    EXPECT_THAT(form->Console().Lines(),
                Contains(QStringLiteral("[URL catcher]: ") + path +
                         QStringLiteral(" was damaged; it is kept as ") + aside +
                         QStringLiteral(" and the URLs caught from now on are saved anew.")));
    QFile kept(aside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
    EXPECT_TRUE(sessions.urls().CatchUrls("carol", "see http://b.example"));
    UrlCatcher saved(data.dataFolder());
    EXPECT_TRUE(saved.load());
    EXPECT_EQ(saved.entries(),
              (QList<CaughtUrl>{{"bob", "http://a.example"}, {"carol", "http://b.example"}}));
}

} // namespace
} // namespace kivo

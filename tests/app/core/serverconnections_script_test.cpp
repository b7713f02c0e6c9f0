// Scripts in the composed application around a server window on a fake transport: each channel
// window's "&Script" submenu, and captions a script sets on the child windows; and what the
// application's services hand to DCC.
#include "app/core/dccsession.h"
#include "app/core/scriptruntime.h"
#include "app/core/serverconnections.h"
#include "conversation/core/tchatwin.h"
#include "conversation/core/tquerywin.h"
#include "mainformfixture.h"
#include "server/support/fakesession.h"
#include "support/qtprinters.h"

#include <QFile>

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

} // namespace
} // namespace kivo

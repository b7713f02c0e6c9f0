// The application's connections against a real ngircd: a URL opens a server window that
// joins, a second client's message reaches the channel, shutdown sends the QUIT with the
// program's reason and stores the session, and the next start restores it.
#include "app/core/serverconnections.h"

#include "mainformfixture.h"
#include "server/core/serverprompts.h"
#include "support/ngircdserver.h"
#include "support/rawircclient.h"
#include "support/wait.h"

#include "base/inifile.h"
#include "conversation/core/tchatwin.h"
#include "features/core/ignorelist.h"
#include "features/core/urlcatcher.h"

namespace kivo {
namespace {

// A plain client already in #test: what the server tells it.
struct Watcher : test::RawIrcClient
{
    explicit Watcher(quint16 port, const QByteArray &nick = "watcher") : RawIrcClient(port)
    {
        registerAs(nick, "#test");
    }
};

class ServerConnectionsTest : public test::MainFormWithNgircd
{
protected:
    // A created main window with its settings for these tests (nick, sessions on, no
    // network question).
    std::unique_ptr<TMainForm> startForm()
    {
        auto form = makeForm();
        EXPECT_TRUE(form->Create());
        form->Settings().nick = QStringLiteral("kivotest");
        form->Settings().sessionmanager = 2;
        form->Settings().silentupdate = true;
        return form;
    }
    QString url() const
    {
        return QStringLiteral("irc://127.0.0.1:") + QString::number(server.port()) + QStringLiteral("/test");
    }
    bool echoed(const QString &part) const
    {
        return std::any_of(echo.begin(), echo.end(), [&](const QString &l) { return l.contains(part); });
    }
    void recordEcho(ServerConnections &sessions)
    {
        sessions.echoLine = [this](ChildWindow &window, const QByteArray &text) {
            echo << window.Caption() + u'|' + QString::fromUtf8(text);
        };
    }

    QStringList echo;
};

TEST_F(ServerConnectionsTest, AUrlJoinsTalksQuitsWithTheProgramsReasonAndIsStored)
{
    auto form = startForm();
    auto sessions = std::make_unique<ServerConnections>(*form);
    recordEcho(*sessions);
    Watcher watcher(server.port());
    ASSERT_TRUE(watcher.waitFor(" 366 "));

    form->ExecuteConsoleCommand(QStringLiteral("/URLCONNECT ") + url() + QStringLiteral(",##linux,&local"));
    ASSERT_TRUE(watcher.waitFor(":kivotest!"));
    watcher.send("PRIVMSG #test :hello kivo");
    KIVO_TRY_VERIFY(echoed(QStringLiteral("<watcher> hello kivo")));
    ASSERT_EQ(sessions->servers().windows().size(), 1u);
    KIVO_TRY_VERIFY(sessions->servers().windows().front()->ChannelWindows().size() == 3u);

    form->Shutdown();
    EXPECT_TRUE(watcher.waitFor("Kivo! https://kivo.example/download"))
        << watcher.lines.join('\n').toStdString();
    IniFile ini(form->Store().iniPath());
    EXPECT_EQ(ini.document().readInteger(u"sessiondata", u"objects", -1), 1);
    // Every channel name whole, whatever its type.
    EXPECT_EQ(ini.document().readString(u"sessiondata", u"session0"),
              QStringLiteral("127.0.0.1:") + QString::number(server.port()) +
                  QStringLiteral("/#test,##linux,&local"));
    sessions.reset();
}

// "&Add To favorites" while #test is the current channel: the dialog starts from the connection
// and the channel; the added favorite is stored, listed in the menu and connects through the
// URL command, which joins the channel on the existing connection.
TEST_F(ServerConnectionsTest, AFavoriteOfTheCurrentChannelIsStoredAndConnects)
{
    auto form = startForm();
    auto sessions = std::make_unique<ServerConnections>(*form);
    int menuBuilt = 0;
    form->Layout.BuildFavoritesMenu = [&] { ++menuBuilt; };
    QStringList draft;
    form->Prompts.ShowNewFavorite = [&](const QString &description, const QString &host, const QString &port,
                                        const QString &channel) {
        draft = {description, host, port, channel};
    };
    Watcher watcher(server.port());
    ASSERT_TRUE(watcher.waitFor(" 366 "));
    form->ExecuteConsoleCommand(QStringLiteral("/URLCONNECT ") + url());
    ASSERT_TRUE(watcher.waitFor(":kivotest!"));
    KIVO_TRY_VERIFY(sessions->current().channel == QStringLiteral("#test"));

    form->ShowNewFavorite();
    const QString port = QString::number(server.port());
    ASSERT_EQ(draft, (QStringList{QStringLiteral("#test"), QStringLiteral("127.0.0.1"), port,
                                  QStringLiteral("test")}));
    form->AddFavorite({draft[0], Favorite::makeTarget(draft[1], draft[2], draft[3])});
    EXPECT_EQ(menuBuilt, 1);
    EXPECT_EQ(IniFile(form->Store().iniPath()).readString(u"favorites", u"i1"),
              QStringLiteral("#test,127.0.0.1:") + port + QStringLiteral("/test"));
    ASSERT_EQ(form->Favorites().size(), 1);

    form->ChooseFavorite(0);
    EXPECT_TRUE(form->Console().Lines().contains(QStringLiteral("URL-connect: irc://127.0.0.1:") + port +
                                                 QStringLiteral("/test")));
    EXPECT_EQ(sessions->servers().windows().size(), 1u) << "the existing connection is used";

    // The manager's result replaces the list; a restart shows what it left.
    form->SetFavorites(FavoritesList());
    EXPECT_EQ(menuBuilt, 2);
    form->Shutdown();
    sessions.reset();
    auto restarted = makeForm();
    ASSERT_TRUE(restarted->Create());
    EXPECT_TRUE(restarted->Favorites().isEmpty());
}

// Questions about links from outside, answered when the test says.
struct LinkPrompts : server::ServerPrompts
{
    void askLink(const server::LinkQuestion &question, LinkAnswer answer) override
    {
        asked << question.host + u':' + QString::number(question.port) +
                     (question.newServer ? QStringLiteral(" new ") : QStringLiteral(" known ")) +
                     question.channels.join(u',');
        answers.append(std::move(answer));
    }
    QStringList asked;
    QList<LinkAnswer> answers;
};

// A link from outside (an argument, or one handed over) goes to a server the user has not used:
// it waits for the user's yes; later links there ask only for channels the user has not used,
// and a favorite needs no question at all.
TEST_F(ServerConnectionsTest, ALinkFromOutsideIsFollowedOnceTheUserAgrees)
{
    auto form = startForm();
    auto sessions = std::make_unique<ServerConnections>(*form);
    LinkPrompts prompts;
    sessions->servers().setPrompts(&prompts);
    Watcher watcher(server.port());
    ASSERT_TRUE(watcher.waitFor(" 366 "));
    const QString port = QString::number(server.port());

    form->RunArgument(url());
    ASSERT_EQ(prompts.asked, QStringList{QStringLiteral("127.0.0.1:") + port + QStringLiteral(" new #test")});
    EXPECT_TRUE(sessions->servers().windows().empty());
    prompts.answers.takeFirst()(true);
    ASSERT_TRUE(watcher.waitFor(":kivotest!"));

    // The open connection: a channel the user has not used there is asked about; no keeps out.
    form->RunArgument(QStringLiteral("irc://127.0.0.1:") + port + QStringLiteral("/elsewhere"));
    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_EQ(prompts.asked[1], QStringLiteral("127.0.0.1:") + port + QStringLiteral(" known #elsewhere"));
    prompts.answers.takeFirst()(false);
    EXPECT_TRUE(form->Console().Lines().contains(QStringLiteral("Link not followed: irc://127.0.0.1:") +
                                                 port + QStringLiteral("/elsewhere")));

    // A favorite's channel: no question.
    form->SetFavorites(FavoritesList(
        {Favorite{QStringLiteral("Fav"), QStringLiteral("127.0.0.1:") + port + QStringLiteral("/favchan")}
             .toText()}));
    test::RawIrcClient other(server.port());
    ASSERT_TRUE(other.registerAs("other", "#favchan"));
    ASSERT_TRUE(other.waitFor(" 366 "));
    form->RunArgument(QStringLiteral("irc://127.0.0.1:") + port + QStringLiteral("/favchan"));
    EXPECT_EQ(prompts.asked.size(), 2);
    ASSERT_TRUE(other.waitFor(":kivotest!"));
    sessions->servers().setPrompts(nullptr);
}

// Entries as older versions wrote them (every channel without its first character) and as
// they are written now (whole names) come back as the channels they name.
TEST_F(ServerConnectionsTest, TheStoredSessionIsRestoredAtTheFirstShowing)
{
    const struct
    {
        const char *name;
        const char *channels; // as stored
        QStringList restored;
    } rows[] = {
        {"OldEntryWithoutTheHash", "test", {QStringLiteral("#test")}},
        {"WholeNamesOfEveryType",
         "#test,##linux,&local",
         {QStringLiteral("#test"), QStringLiteral("##linux"), QStringLiteral("&local")}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        {
            auto form = startForm();
            form->Store().SaveSettings();
            IniFile(form->Store().iniPath()).update([&](IniDocument &doc) {
                doc.writeInteger(u"sessiondata", u"objects", 1);
                doc.writeString(u"sessiondata", u"session0",
                                QStringLiteral("127.0.0.1:") + QString::number(server.port()) + u'/' +
                                    QString::fromUtf8(row.channels));
            });
        }
        Watcher watcher(server.port(), QByteArray("watcher") + row.name);
        ASSERT_TRUE(watcher.waitFor(" 366 "));
        auto form = makeForm();
        ASSERT_TRUE(form->Create());
        EXPECT_EQ(form->Settings().sessionmanager, 2);
        ServerConnections sessions(*form);
        form->FirstShown();
        EXPECT_TRUE(watcher.waitFor(" JOIN :#test"));
        const auto names = [&] {
            QStringList out;
            for (const auto *w : sessions.servers().windows())
                for (const Tchatwin *c : w->ChannelWindows())
                    out << QString::fromUtf8(c->ChannelName);
            return out;
        };
        KIVO_TRY_VERIFY(names().size() == row.restored.size());
        EXPECT_EQ(names(), row.restored);
        form->Shutdown();
    }
}

TEST_F(ServerConnectionsTest, TheWindowsConsultTheUserLists)
{
    auto form = startForm();
    ServerConnections sessions(*form);
    recordEcho(sessions);
    Watcher watcher(server.port());
    ASSERT_TRUE(watcher.waitFor(" 366 "));
    form->ExecuteConsoleCommand(QStringLiteral("/URLCONNECT ") + url());
    ASSERT_TRUE(watcher.waitFor(":kivotest!"));

    watcher.send("PRIVMSG #test :see https://example.org/x");
    KIVO_TRY_VERIFY(echoed(QStringLiteral("see https://example.org/x")));
    ASSERT_EQ(sessions.urls().entries().size(), 1);
    EXPECT_EQ(sessions.urls().entries().front().address, QByteArray("https://example.org/x"));

    ASSERT_TRUE(sessions.ignores().add("watcher", "nobody@nowhere"));
    Watcher other(server.port(), "other");
    ASSERT_TRUE(other.waitFor(" 366 "));
    watcher.send("PRIVMSG #test :ignored now");
    // The server passed the ignored line to the client before the other member saw it, and
    // the other member's reply after it.
    ASSERT_TRUE(other.waitFor("ignored now"));
    other.send("PRIVMSG #test :after it");
    KIVO_TRY_VERIFY(echoed(QStringLiteral("<other> after it")));
    EXPECT_FALSE(echoed(QStringLiteral("ignored now")));
}

TEST_F(ServerConnectionsTest, TheConsoleKnowsTheSessionWords)
{
    auto form = startForm();
    ServerConnections sessions(*form);
    for (const char *word : {"SERVER", "SSLSERVER", "URLCONNECT", "LISTCHANNELS", "LINKCHANNEL", "SAY"})
        EXPECT_TRUE(form->Interpreter().hasCommand(QString::fromLatin1(word))) << word;
}

} // namespace
} // namespace kivo

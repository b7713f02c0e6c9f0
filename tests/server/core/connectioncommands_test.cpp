// The console words of server windows: SERVER, SSLSERVER, URLCONNECT, LISTCHANNELS,
// LINKCHANNEL, SAY, and the stored-session entries of the open windows.
#include "server/core/connectioncommands.h"

#include "conversation/core/tchatwin.h"
#include "server/core/serverwindows.h"
#include "server/support/servertest.h"

#include <QCoreApplication>

using namespace kivo;
using namespace kivo::test;
using kivo::server::ConnectionCommands;
using kivo::server::ServerWindows;
using kivo::server::TservWin;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using enum kivo::CommandResult;

namespace {

class ConnectionCommandsTest : public ServerWindowTest
{
protected:
    ServerWindows servers{session.environment()};
    ConnectionCommands commands{servers};

    QByteArrayList console()
    {
        QByteArrayList lines = session.console.lines;
        session.console.lines.clear();
        return lines;
    }
    // Registers the newest window as "me" and joins `channels`.
    void welcome(TservWin &w, const QByteArrayList &channels = {})
    {
        FakeIrcTransport *t = session.transports.back();
        t->feed(":" + w.IRC.Host.toUtf8() + " 001 me :Welcome");
        for (const QByteArray &c : channels)
            t->feed(":me!u@h JOIN " + c);
    }
};

TEST_F(ConnectionCommandsTest, UrlConnectWithSslAndChannels)
{
    EXPECT_EQ(commands.urlConnect(QStringLiteral("irc://h.example:+6697/chat,#dev")), PassOn);
    EXPECT_THAT(console(),
                ElementsAre("URL-connect: irc://h.example:+6697/chat,#dev", "using SSL connectivity",
                            "Spawning server window for h.example:6697"));
    ASSERT_EQ(servers.windows().size(), 1u);
    TservWin &w = *servers.windows()[0];
    EXPECT_TRUE(w.UseSsl);
    EXPECT_EQ(w.IRC.Port, 6697);
    EXPECT_EQ(w.Connection().ConnectCommand(), "JOIN #chat,#dev");
    EXPECT_EQ(session.transports.back()->openedPort, 6697);
    EXPECT_TRUE(session.host.has("opened .."));
    welcome(w);
    session.clock->advance(1000);
    EXPECT_THAT(session.transports.back()->sent(), ::testing::Contains(QByteArray("JOIN #chat,#dev")));
}

TEST_F(ConnectionCommandsTest, UrlConnectWithoutChannelsOrPort)
{
    commands.urlConnect(QStringLiteral("irc://h.example"));
    TservWin &w = *servers.windows().at(0);
    EXPECT_EQ(w.IRC.Port, 6667);
    EXPECT_FALSE(w.UseSsl);
    EXPECT_TRUE(w.Connection().ConnectCommand().isEmpty());
}

TEST_F(ConnectionCommandsTest, UrlConnectWithABadPortLeavesNoWindow)
{
    EXPECT_EQ(commands.urlConnect(QStringLiteral("IRC://H.EXAMPLE:abc/x")), Handled);
    EXPECT_THAT(console(), ElementsAre("URL-connect: IRC://H.EXAMPLE:abc/x",
                                       "Spawning server window for H.EXAMPLE:abc", "Invalid URL detected..",
                                       "syntax: /URLCONNECT IRC://hostname:(+)port/channel,<channel>",
                                       "example: /URLCONNECT IRC://irc.example.net:+6697/ssl"));
    EXPECT_THAT(servers.windows(), IsEmpty());
    EXPECT_THAT(session.windows.windows(), IsEmpty());
}

TEST_F(ConnectionCommandsTest, UrlConnectRefusesOtherSchemesAndIgnoresEmptyHosts)
{
    EXPECT_EQ(commands.urlConnect(QStringLiteral("http://h.example")), Handled);
    EXPECT_THAT(console(), ElementsAre("URL-connect: http://h.example",
                                       "invalid URL.. Kivo can only accept IRC:// protocols."));
    EXPECT_EQ(commands.urlConnect(QStringLiteral("irc://:6667")), PassOn);
    EXPECT_THAT(console(), ElementsAre("URL-connect: irc://:6667"));
    EXPECT_THAT(servers.windows(), IsEmpty());
}

TEST_F(ConnectionCommandsTest, UrlConnectToAKnownNetworkJoinsThere)
{
    commands.urlConnect(QStringLiteral("irc://h.example"));
    TservWin &w = *servers.windows().at(0);
    welcome(w);
    session.transports.back()->takeSent();
    console();
    EXPECT_EQ(commands.urlConnect(QStringLiteral("irc://H.Example:+7000/more")), Handled);
    EXPECT_THAT(session.transports.back()->takeSent(), ElementsAre("JOIN #more"));
    EXPECT_EQ(servers.windows().size(), 1u);
    EXPECT_THAT(console(), ElementsAre("URL-connect: irc://H.Example:+7000/more", "using SSL connectivity"));
}

// A link from outside asks before it connects to a server the user has not used or joins
// channels the user has not used there; what the user has used needs no question.
TEST_F(ConnectionCommandsTest, ALinkFromOutsideAsksFirst)
{
    const struct
    {
        const char *name;
        const char *link;
        ConnectionCommands::UsedServer used;
        bool openWindow;   // a window on h.example is connected and in #dev
        const char *asked; // the question, empty: none
        bool follow;
        QByteArrayList sent; // what the connection sends after the welcome or the answer
    } cases[] = {
        {"new_server",
         "irc://new.example:+6697/chat",
         {},
         false,
         "ask-link new.example:6697 new #chat",
         true,
         {"JOIN #chat"}},
        {"new_server_refused",
         "irc://new.example:+6697/chat",
         {},
         false,
         "ask-link new.example:6697 new #chat",
         false,
         {}},
        {"new_server_without_channels",
         "irc://new.example:7000",
         {},
         false,
         "ask-link new.example:7000 new ",
         true,
         {}},
        {"used_server_no_channels", "irc://h.example", {true, {}}, false, "", true, {}},
        {"used_server_used_channel",
         "irc://h.example/Chat",
         {true, {"#chat"}},
         false,
         "",
         true,
         {"JOIN #Chat"}},
        {"used_server_new_channel",
         "irc://h.example/chat,#other",
         {true, {"#chat"}},
         false,
         "ask-link h.example:6667 known #other",
         true,
         {"JOIN #chat,#other"}},
        {"open_window_new_channel",
         "irc://h.example/dev,#new",
         {},
         true,
         "ask-link h.example:6667 known #new",
         true,
         {"JOIN #dev,#new"}},
        {"open_window_refused",
         "irc://h.example/new",
         {},
         true,
         "ask-link h.example:6667 known #new",
         false,
         {}},
        {"open_window_open_channel", "irc://h.example/dev", {}, true, "", true, {"JOIN #dev"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ServerWindows servers{session.environment()};
        ConnectionCommands commands{servers};
        commands.UsedBefore = [&c](const QString &, quint16) { return c.used; };
        if (c.openWindow) {
            commands.server(QStringLiteral("h.example"));
            welcome(*servers.windows().back(), {"#dev"});
            session.transports.back()->takeSent();
        }
        const size_t windows = servers.windows().size();
        session.host.events.clear();
        session.host.openLinkQuestions.clear();
        console();
        commands.linkConnect(QString::fromUtf8(c.link));
        if (*c.asked) {
            EXPECT_THAT(session.host.events, ElementsAre(c.asked));
            EXPECT_EQ(servers.windows().size(), windows) << "nothing happens before the answer";
            EXPECT_THAT(console(), ElementsAre("Link from outside: " + QByteArray(c.link) +
                                               " (waiting for your answer)"));
            ASSERT_EQ(session.host.openLinkQuestions.size(), 1);
            session.host.openLinkQuestions.takeFirst()(c.follow);
        } else {
            EXPECT_EQ(session.host.countStarting("ask-link"), 0);
        }
        if (!c.follow) {
            EXPECT_THAT(console(), ElementsAre("Link not followed: " + QByteArray(c.link)));
        }
        EXPECT_EQ(servers.windows().size(), windows + (c.follow && !c.openWindow ? 1 : 0));
        if (c.follow && !c.openWindow) {
            welcome(*servers.windows().back());
            session.clock->advance(1000);
        }
        QByteArrayList joins;
        if (c.follow || c.openWindow) {
            for (const QByteArray &line : session.transports.back()->sent()) {
                if (line.startsWith("JOIN "))
                    joins << line;
            }
        }
        EXPECT_EQ(joins, c.sent);
    }
}

TEST_F(ConnectionCommandsTest, ALinkIsNotFollowedWhenNobodyCanBeAsked)
{
    servers.setPrompts(nullptr);
    commands.linkConnect(QStringLiteral("irc://new.example/chat"));
    EXPECT_THAT(servers.windows(), IsEmpty());
    EXPECT_THAT(console(), ElementsAre("Link not followed (there is nobody to ask): irc://new.example/chat"));
}

TEST_F(ConnectionCommandsTest, TheLinkQuestionSaysWhatTheLinkWouldDo)
{
    kivo::server::LinkQuestion q;
    q.link = QStringLiteral("irc://new.example:+6697/a,b");
    q.host = QStringLiteral("new.example");
    q.port = 6697;
    q.ssl = true;
    q.newServer = true;
    q.channels = {QStringLiteral("#a"), QStringLiteral("#b")};
    EXPECT_EQ(q.PromptText(),
              QStringLiteral("A link from outside Kivo (a web page or another program) asks to:\r\n"
                             "- connect to new.example:6697 (SSL), a server you have not used\r\n"
                             "- join #a, #b\r\n\r\n"
                             "Link: irc://new.example:+6697/a,b\r\n\r\n"
                             "Follow this link?"));
}

TEST_F(ConnectionCommandsTest, ServerAndSslServer)
{
    EXPECT_EQ(commands.server(QString()), Handled);
    EXPECT_EQ(commands.server(QStringLiteral("irc.a.example:7000")), PassOn);
    EXPECT_EQ(commands.sslServer(QStringLiteral("irc.b.example:6697")), PassOn);
    EXPECT_THAT(console(), ElementsAre("Spawning server window for irc.a.example:7000",
                                       "Spawning SSL server window for irc.b.example:6697"));
    const auto windows = servers.windows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0]->IRC.Host, QStringLiteral("irc.a.example"));
    EXPECT_EQ(windows[0]->IRC.Port, 7000);
    EXPECT_FALSE(windows[0]->UseSsl);
    EXPECT_TRUE(windows[1]->UseSsl);
    EXPECT_EQ(windows[1]->MainIRC().LogFileName, "irc.b.example.log");
    EXPECT_TRUE(windows[1]->IRC.Connected());
}

TEST_F(ConnectionCommandsTest, ServerWithABadPort)
{
    EXPECT_EQ(commands.sslServer(QStringLiteral("irc.a.example:port")), Handled);
    EXPECT_THAT(console(),
                ElementsAre("Spawning SSL server window for irc.a.example:port", "Invalid format given.",
                            "syntax: /SSLSERVER hostname:port", "example: /SSLSERVER irc.example.net:6667"));
    EXPECT_THAT(servers.windows(), IsEmpty());
}

TEST_F(ConnectionCommandsTest, ListLinkAndSay)
{
    commands.server(QStringLiteral("irc.a.example"));
    welcome(*servers.windows().at(0), {"#one", "#two"});
    servers.windows().at(0)->FindChannelWindow("#two")->Topic = "hello";
    console();
    EXPECT_EQ(commands.listChannels(QString()), PassOn);
    EXPECT_THAT(console(), ElementsAre("Listing open channels (conversations)", "[irc.a.example][#one] - ",
                                       "[irc.a.example][#two] - hello"));

    EXPECT_EQ(commands.linkChannel(QStringLiteral("[nowhere][#x]")), PassOn);
    EXPECT_EQ(commands.linkedChannel(), nullptr);
    EXPECT_EQ(commands.linkChannel(QStringLiteral("[IRC.A.EXAMPLE][#TWO]")), Handled);
    EXPECT_THAT(console(), ElementsAre("Window [irc.a.example][#two] selected.."));
    Tchatwin *two = servers.windows().at(0)->FindChannelWindow("#two");
    EXPECT_EQ(commands.linkedChannel(), two);

    // Lines of the linked window reach the console.
    commands.LinkedEcho(*two, "plain text");
    commands.LinkedEcho(*servers.windows().at(0)->FindChannelWindow("#one"), "not this");
    EXPECT_THAT(console(), ElementsAre("plain text"));

    session.transports.back()->takeSent();
    EXPECT_EQ(commands.say(QStringLiteral("hello all")), PassOn);
    EXPECT_THAT(session.transports.back()->takeSent(), ElementsAre("PRIVMSG #two :hello all"));

    EXPECT_EQ(commands.linkChannel(QStringLiteral("[nowhere][#x]")), PassOn);
    EXPECT_EQ(commands.linkedChannel(), two); // an unknown name leaves the link
    EXPECT_EQ(commands.linkChannel(QString()), Handled);
    EXPECT_THAT(console(), ElementsAre("CHANNEL LINK: Link destroyed.. nil-linked."));
    EXPECT_EQ(commands.linkedChannel(), nullptr);
    EXPECT_EQ(commands.say(QStringLiteral("nobody hears")), PassOn);
    EXPECT_THAT(session.transports.back()->takeSent(), IsEmpty());
}

TEST_F(ConnectionCommandsTest, AClosedLinkedWindowIsNoLongerLinked)
{
    commands.server(QStringLiteral("irc.a.example"));
    welcome(*servers.windows().at(0), {"#one"});
    commands.linkChannel(QStringLiteral("[irc.a.example][#one]"));
    session.transports.back()->feed(":me!u@h PART #one");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(commands.linkedChannel(), nullptr);
}

TEST_F(ConnectionCommandsTest, SessionEntriesOfTheOpenWindows)
{
    commands.server(QStringLiteral("irc.a.example"));
    welcome(*servers.windows().at(0), {"#chat", "&dev"});
    commands.sslServer(QStringLiteral("irc.b.example:6697"));
    EXPECT_EQ(servers.sessionEntries(), (QStringList{QStringLiteral("irc.a.example:6667/#chat,&dev"),
                                                     QStringLiteral("irc.b.example:+6697/")}));
}

TEST_F(ConnectionCommandsTest, AClosedWindowGoesFromTheEventLoop)
{
    commands.server(QStringLiteral("irc.a.example"));
    TservWin *w = servers.windows().at(0);
    w->Close();
    EXPECT_EQ(servers.windows().size(), 1u); // waiting for the server to end the connection
    session.transports.back()->peerClose();
    EXPECT_THAT(servers.windows(), IsEmpty());
    EXPECT_EQ(session.windows.windows().size(), 1u); // destroyed from the event loop
    session.clock->runDue();
    EXPECT_THAT(session.windows.windows(), IsEmpty());
}

TEST_F(ConnectionCommandsTest, RegistersTheSixWords)
{
    QStringList words;
    kivo::server::registerSessionCommands(
        [&words](QString word, std::function<CommandResult(const QString &)> action) {
            words << word;
            EXPECT_TRUE(bool(action));
        },
        commands);
    EXPECT_EQ(words, (QStringList{QStringLiteral("URLCONNECT"), QStringLiteral("SERVER"),
                                  QStringLiteral("SSLSERVER"), QStringLiteral("LISTCHANNELS"),
                                  QStringLiteral("LINKCHANNEL"), QStringLiteral("SAY")}));
}

} // namespace

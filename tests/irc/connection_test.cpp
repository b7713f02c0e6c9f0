/*
 * Drives a TIdIRC engine through the life of a connection against a fake transport: registration,
 * refused nicks, disconnects, reconnects, timeouts, line framing, and handlers that throw or call
 * back in. IrcEngineTest supplies irc, the fake and a recorder named events. A test sets
 * properties, calls Connect, plays the server with feed or feedRaw, then compares the lines sent
 * and the events raised, in order. takeSent and take empty what they return, so a check covers
 * what came since the one before. recordEvents installs handlers except for the events it is
 * given, so a test assigns its own handlers after it.
 */
#include "irc/support/ircenginetest.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kivo::irc;
using kivo::test::IrcEngineTest;
using kivo::test::IrcEventRecorder;

namespace {

class Connection : public IrcEngineTest
{
};

// The password is empty, so registration starts with NICK. The fake comes up inside Connect, which
// is why the lines can be read right after it. No server name is known yet, so the local address
// fills both middle parameters of USER.
TEST_F(Connection, RegistersWithNickAndUserAndNoPassWhenEmpty)
{
    recordEvents({"OnSend"});
    irc.Username = "uname";
    irc.RealName = "Real Person";
    irc.Port = 6697;
    irc.Connect();
    EXPECT_EQ(fake->openedHost, "irc.example.net");
    EXPECT_EQ(fake->openedPort, 6697);
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"NICK me", "USER uname 192.0.2.10 192.0.2.10 :Real Person"}));
    EXPECT_EQ(events->take(),
              (QByteArrayList{"OnStateChange irsConnecting", "OnStateChange irsLoggingOn", "OnConnect"}));
    // 001 completes the login: the state moves to irsOnline and the sender of the line becomes the
    // server name.
    fake->feed(":irc.example.net 001 me :Welcome");
    EXPECT_EQ(irc.State(), irsOnline);
    EXPECT_EQ(irc.ServerName(), "irc.example.net");
}

// However the local address reads as text, USER reaches the server with its four
// parameters and the address keeps its meaning.
TEST_F(Connection, TheUserLineCarriesAnyLocalAddressAsOneWord)
{
    struct Case
    {
        QString local;
        QByteArray sent;
    };
    // A word that starts with a colon is read as the last parameter and takes the rest of the line
    // with it. So ::1 goes out as 0::1, which is the same address, while 2001:db8::7 starts with a
    // digit and stays as it is. An empty address becomes 0, since an empty word would shift the
    // parameters behind it.
    const Case cases[] = {
        {QStringLiteral("192.0.2.10"), "192.0.2.10"},
        {QStringLiteral("::1"), "0::1"},
        {QStringLiteral("::ffff:192.0.2.10"), "0::ffff:192.0.2.10"},
        {QStringLiteral("2001:db8::7"), "2001:db8::7"},
        {QStringLiteral("fe80::1%eth0"), "fe80::1%eth0"},
        {QString(), "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.local.toStdString());
        fake->m_localAddress = c.local;
        // From the second pass on, the engine is still logging on from the pass before, and
        // Connect drops that connection first. No welcome is fed, so the server name stays unknown
        // and both address words come from m_localAddress.
        irc.Connect();
        const QByteArrayList sent = fake->takeSent();
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent[1], "USER username " + c.sent + ' ' + c.sent + " :Real name");
        // As the server reads it: slot 1 the command, then exactly four parameters.
        IrcLine line;
        line.SetLine(sent[1].constData(), sent[1].size());
        line.Tokenize();
        // Slot 2 is the user name, so the addresses sit in 3 and 4 and the real name, blank
        // included, in 5. An empty slot 6 shows that nothing was split off.
        EXPECT_EQ(line.Param(3), c.sent);
        EXPECT_EQ(line.Param(4), c.sent);
        EXPECT_EQ(line.Param(5), "Real name");
        EXPECT_EQ(line.Param(6), "");
    }
    // A bound IPv6 address and a server name are written the same way.
    irc.BoundIP = QStringLiteral("::1");
    // This first connect is needed for its welcome, which supplies the server name; its lines are
    // thrown away. The second one then writes the bound address in one word and the server name in
    // the other.
    irc.Connect();
    fake->feed(":irc.example.net 001 me :Welcome");
    fake->takeSent();
    irc.Connect();
    EXPECT_EQ(fake->takeSent().value(1), "USER username 0::1 irc.example.net :Real name");
}

TEST_F(Connection, PassComesFirstAndTheServerNameIsUsedOnTheNextConnect)
{
    // A password that is not empty adds PASS, which the protocol wants ahead of NICK and USER.
    // BoundIP is handed to the transport and also replaces the local address in USER.
    irc.Password = "sekrit";
    irc.BoundIP = QStringLiteral("198.51.100.7");
    irc.Connect();
    EXPECT_EQ(fake->openedBind, "198.51.100.7");
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"PASS sekrit", "NICK me",
                                                "USER username 198.51.100.7 198.51.100.7 :Real name"}));
    // Here 004 supplies the server name, without a 001 before it. The name outlives the
    // connection, so the next USER line carries it in place of the second address.
    fake->feed(":irc.example.net 004 me irc.example.net v1 i o");
    irc.Connect(); // reconnect: the old connection is dropped first
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"PASS sekrit", "NICK me",
                                                "USER username 198.51.100.7 irc.example.net :Real name"}));
}

// GetNick gives the nick in force while connected and the wanted nick otherwise. SetNick merely
// asks the server while online, so the value moves when the NICK line comes back; offline it
// changes the wanted nick at once.
TEST_F(Connection, NickPropertyFollowsTheServer)
{
    EXPECT_EQ(irc.GetNick(), "me");
    connectOnline();
    irc.SetNick("newme");
    EXPECT_EQ(fake->takeSent(), QByteArrayList{"NICK newme"});
    EXPECT_EQ(irc.GetNick(), "me") << "changes only when the server confirms";
    fake->feed(":me!u@h NICK :newme");
    EXPECT_EQ(irc.GetNick(), "newme");
    irc.Disconnect(true);
    EXPECT_EQ(irc.GetNick(), "me") << "the wanted nick is unchanged";
    irc.SetNick("other");
    EXPECT_EQ(irc.GetNick(), "other");
}

// SetUserMode has no effect once connected: umInvisible, set before, survives the later call with
// umWallops.
TEST_F(Connection, UserModeChangesOnlyWhileNotConnected)
{
    irc.SetUserMode({umInvisible});
    connectOnline();
    irc.SetUserMode({umWallops});
    EXPECT_EQ(irc.UserMode(), TIdIRCUserModes({umInvisible}));
}

TEST_F(Connection, RefusedNicksFallBackToAltNickThenAskThenGiveUp)
{
    irc.Connect();
    fake->takeSent();
    // OnNicksInUse is left out so that no handler is installed for it; with one, the second
    // refusal would ask for another nick. OnSend stays in, which shows that the error is raised
    // before the new NICK goes out.
    recordEvents({"OnReceive", "OnRaw", "OnNicksInUse"});
    fake->feed(":irc.example.net 433 * me :Nickname is already in use");
    EXPECT_EQ(fake->takeSent(), QByteArrayList{"NICK me_"});
    EXPECT_EQ(events->take(),
              (QByteArrayList{"OnError srv:irc.example.net 433 [* me :Nickname is already in use]",
                              "OnSend NICK me_"}));

    // Without an OnNicksInUse handler the second refusal drops the connection.
    fake->feed(":irc.example.net 433 * me_ :Nickname is already in use");
    EXPECT_TRUE(fake->takeSent().isEmpty());
    EXPECT_EQ(events->take(),
              (QByteArrayList{"OnError srv:irc.example.net 433 [* me_ :Nickname is already in use]",
                              "OnStateChange irsDisconnecting", "OnDisconnect", "OnDisconnected",
                              "OnStateChange irsDisconnected"}));
}

// The refusal of me is answered with AltNick, me_, without asking the handler. After that the
// handler is asked each time: me_ leads to third, third to fourth, and fourth to third again. The
// engine remembers that third was refused and disconnects.
TEST_F(Connection, NicksInUseHandlerIsAskedAgainAndARepeatedNickEndsIt)
{
    QByteArrayList asked;
    QByteArrayList answers{"third", "fourth", "third"};
    // nick comes in as the refused one and goes out as the next to try. takeFirst needs a list
    // that is not empty, so there must be an answer for each expected call.
    irc.OnNicksInUse = [&](TIdIRC *, QByteArray &nick) {
        asked << nick;
        nick = answers.takeFirst();
    };
    irc.Connect();
    fake->takeSent();
    fake->feed(":s 433 * me :in use");
    // 432, an erroneous nick, takes the same path as 433, a nick in use.
    fake->feed(":s 432 * me_ :erroneous");
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"NICK me_", "NICK third"}));
    fake->feed(":s 433 * third :in use");
    EXPECT_EQ(fake->takeSent(), QByteArrayList{"NICK fourth"});
    // The handler offers a nick that was refused already: no loop, the connection ends.
    fake->feed(":s 433 * fourth :in use");
    EXPECT_TRUE(fake->takeSent().isEmpty());
    EXPECT_EQ(asked, (QByteArrayList{"me_", "third", "fourth"}));
    EXPECT_EQ(irc.State(), irsDisconnected);
}

TEST_F(Connection, EndlessFreshNicksStillGiveUp)
{
    int n = 0;
    irc.OnNicksInUse = [&](TIdIRC *, QByteArray &nick) { nick = "try" + QByteArray::number(++n); };
    irc.Connect();
    // Each refusal names the nick the engine tried last. The handler's nicks are all new, so the
    // check for repeats cannot end this; the limit on attempts has to. The cap of 100 stops the
    // loop if the engine does not, and the state check then fails.
    for (int i = 0; i < 100 && irc.State() == irsLoggingOn; ++i)
        fake->feed(":s 433 * " + irc.CurrentNick() + " :in use");
    EXPECT_EQ(irc.State(), irsDisconnected);
    EXPECT_LE(n, TIdIRC::kMaxNickAttempts);
}

// AltNick equals the nick just refused, so there is no point in sending it. With no handler to
// ask, the connection ends after the first refusal.
TEST_F(Connection, NickInUseWhenNickEqualsAltNickDoesNotRepeat)
{
    irc.AltNick = "me";
    irc.Connect();
    fake->takeSent();
    fake->feed(":s 433 * me :in use");
    EXPECT_TRUE(fake->takeSent().isEmpty());
    EXPECT_EQ(irc.State(), irsDisconnected);
}

// Falling back to other nicks belongs to logging on. Once online, the current nick is still valid,
// so a 433 is reported and changes nothing.
TEST_F(Connection, NickInUseOnlineOnlyRaisesError)
{
    connectOnline();
    recordEvents({"OnReceive", "OnRaw"});
    fake->feed(":s 433 me other :in use");
    EXPECT_EQ(events->take(), QByteArrayList{"OnError srv:s 433 [me other :in use]"});
    EXPECT_TRUE(fake->takeSent().isEmpty());
    EXPECT_EQ(irc.State(), irsOnline);
}

TEST_F(Connection, DisconnectFollowsStateAndForce)
{
    irc.Connect();
    recordEvents({"OnReceive", "OnRaw", "OnSystem"});
    irc.Disconnect(false);
    EXPECT_EQ(irc.State(), irsLoggingOn) << "Disconnect(false) while logging on does nothing";
    EXPECT_TRUE(irc.Connected());
    EXPECT_TRUE(events->take().isEmpty());
    fake->feed(":s 375 me :- MOTD");
    EXPECT_EQ(events->take(), QByteArrayList{"OnStateChange irsOnline"}) << "375 counts as welcome";
    irc.Disconnect(false);
    // OnDisconnect comes before the connection ends and OnDisconnected after it, both between the
    // two state changes. Handlers may rely on this order.
    EXPECT_EQ(events->take(), (QByteArrayList{"OnStateChange irsDisconnecting", "OnDisconnect",
                                              "OnDisconnected", "OnStateChange irsDisconnected"}));
    EXPECT_FALSE(irc.Connected());
    EXPECT_EQ(irc.OwnUser(), nullptr);
    irc.Disconnect(true);
    EXPECT_FALSE(events->take().contains("OnDisconnected")) << "once per connection";
}

TEST_F(Connection, LinesWhileDisconnectedAreIgnoredAndEmptyLinesRaiseNothing)
{
    int received = 0;
    irc.OnReceive = [&](TIdIRC *, const QByteArray &) { ++received; };
    // The line is handed straight to the engine, past the transport. Without a connection it is
    // dropped before OnReceive.
    irc.HandleLine("PING :x");
    EXPECT_EQ(received, 0);
    connectOnline();
    // The handler was already set while connectOnline fed its lines, so the count starts over.
    received = 0;
    fake->feedRaw("\r\n\n");
    EXPECT_EQ(received, 0);
    // A bare LF ends a line just as CR LF does.
    fake->feedRaw("PING :a\nPING :b\r\n");
    EXPECT_EQ(received, 2);
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"PONG :a", "PONG :b"}));
}

TEST_F(Connection, LinesSplitAcrossReadsAreJoined)
{
    connectOnline();
    QByteArrayList got;
    irc.OnReceive = [&](TIdIRC *, const QByteArray &l) { got << l; };
    // The first cut falls inside a word, the second between CR and LF. A CR at the end of a read
    // must neither stay in the text nor turn the LF that follows into a line of its own.
    fake->feedRaw(":a!b@c PRIVMSG #x :hel");
    fake->feedRaw("lo\r");
    fake->feedRaw("\n:a!b@c PRIVMSG #x :two\r\n");
    EXPECT_EQ(got, (QByteArrayList{":a!b@c PRIVMSG #x :hello", ":a!b@c PRIVMSG #x :two"}));
}

TEST_F(Connection, ALineLongerThan16384BytesEndsTheConnection)
{
    connectOnline();
    int disconnected = 0;
    irc.OnDisconnected = [&](TIdIRC *) { ++disconnected; };
    // The part up to the second colon takes 19 bytes, so 16365 times x fills the line to the
    // limit, which is still accepted.
    fake->feed(":a!b@c PRIVMSG #x :" + QByteArray(16384 - 19, 'x')); // exactly 16384 bytes
    EXPECT_EQ(disconnected, 0);
    // No line end is fed, so the limit has to act on bytes that are still waiting for one.
    // Otherwise the buffer would grow for as long as none came.
    fake->feedRaw(QByteArray(16386, 'y'));
    EXPECT_EQ(disconnected, 1);
    EXPECT_FALSE(irc.Connected());
    EXPECT_EQ(irc.State(), irsDisconnected);
    EXPECT_TRUE(irc.LastError().contains(QStringLiteral("too long")));
}

// A close by the peer skips irsDisconnecting and OnDisconnect. The state is already
// irsDisconnected when OnDisconnected is raised, the reverse of the order that Disconnect uses.
TEST_F(Connection, PeerCloseReportsDisconnectedOnce)
{
    connectOnline();
    recordEvents();
    fake->peerClose();
    EXPECT_EQ(events->take(), (QByteArrayList{"OnStateChange irsDisconnected", "OnDisconnected"}));
    irc.Disconnect(true);
    EXPECT_FALSE(events->take().contains("OnDisconnected"));
}

TEST_F(Connection, ReconnectFromTheDisconnectedHandlerWorks)
{
    connectOnline();
    // The engine must be done with the old connection before it calls this, or its remaining
    // cleanup would hit the new one. openCount ends at 2: connectOnline opened the first, the
    // handler the second.
    irc.OnDisconnected = [](TIdIRC *s) { s->Connect(); };
    fake->peerClose();
    EXPECT_EQ(irc.State(), irsLoggingOn);
    EXPECT_EQ(fake->openCount, 2);
    EXPECT_EQ(fake->takeSent(),
              (QByteArrayList{"NICK me", "USER username 192.0.2.10 irc.example.net :Real name"}));
}

TEST_F(Connection, AFailedConnectStaysConnectingAndIsReported)
{
    // manualAccept keeps the attempt pending until the test calls accept or refuse. No disconnect
    // event follows the refusal, as no connection had come up.
    fake->manualAccept = true;
    recordEvents();
    irc.Connect();
    fake->refuse(QStringLiteral("Connection refused"));
    EXPECT_EQ(events->take(),
              (QByteArrayList{"OnStateChange irsConnecting", "OnSocketError Connection refused"}));
    EXPECT_EQ(irc.State(), irsConnecting);
}

TEST_F(Connection, AnAttemptThatDoesNotComeUpInTimeFailsAsARefusedOneDoes)
{
    fake->manualAccept = true;
    // Short enough to run out while KIVO_TRY_VERIFY waits; with manualAccept set, nothing answers
    // in the meantime.
    irc.ConnectTimeout = 20;
    recordEvents();
    irc.Connect();
    KIVO_TRY_VERIFY(events->has("OnSocketError Connection timed out."));
    EXPECT_EQ(events->take(),
              (QByteArrayList{"OnStateChange irsConnecting", "OnSocketError Connection timed out."}));
    EXPECT_EQ(irc.State(), irsConnecting);
    EXPECT_EQ(irc.LastError(), QStringLiteral("Connection timed out."));
    EXPECT_EQ(fake->closeCount, 1) << "the attempt is given up";
    fake->accept();
    EXPECT_FALSE(irc.Connected()) << "a late answer comes to nothing";
    EXPECT_TRUE(events->take().isEmpty());

    // The next attempt starts afresh.
    irc.Connect();
    // Connect has to work although the timed-out attempt left the state at irsConnecting.
    fake->accept();
    EXPECT_EQ(irc.State(), irsLoggingOn);
}

TEST_F(Connection, CloseSocketRaisesNoDisconnectEvent)
{
    connectOnline();
    recordEvents();
    irc.CloseSocket();
    EXPECT_EQ(events->take(), QByteArrayList{"OnStateChange irsDisconnected"});
    EXPECT_FALSE(irc.Connected());
    EXPECT_EQ(irc.OwnUser(), nullptr);
    EXPECT_EQ(fake->closeCount, 1);
    irc.Connect();
    EXPECT_EQ(irc.State(), irsLoggingOn);
    // The prefix matches OnDisconnect and OnDisconnected alike. Checking after the new Connect
    // shows that the events were not merely put off until then.
    EXPECT_TRUE(events->linesStartingWith("OnDisconnect").isEmpty()) << events->dump().toStdString();
}

TEST_F(Connection, SendFormsWriteTheirLines)
{
    connectOnline();
    recordEvents();
    irc.SendPrivmsg("#c", "hi there");
    irc.SendNotice("bob", "psst");
    irc.SendAction("#c", "waves");
    // The query command is put in upper case, and the blank before the arguments is written even
    // when there are none. The reply below keeps ping as it was passed.
    irc.SendCtcpQuery("x", "version", "");
    irc.SendCtcpReply("x", "ping", "123");
    irc.SendJoin("#c");
    irc.SendJoin("#k", "key");
    irc.SendPart("#c");
    irc.SendPart("#c", "bye now");
    irc.SendKick("#c", "bob", "out");
    irc.SendQuit("later");
    irc.SendMode("#c", "+o", "bob");
    irc.SendMode("#c", "+m");
    // A \x escape takes in every hex digit behind it, so the A of ACTION would become part of the
    // number; splitting the literal ends the escape. V and p are no hex digits and need no split.
    const QByteArrayList want{"PRIVMSG #c :hi there",
                              "NOTICE bob :psst",
                              "PRIVMSG #c :\x01"
                              "ACTION waves\x01",
                              "PRIVMSG x :\x01VERSION \x01",
                              "NOTICE x :\x01ping 123\x01",
                              "JOIN #c",
                              "JOIN #k key",
                              "PART #c",
                              "PART #c :bye now",
                              "KICK #c bob :out",
                              "QUIT :later",
                              "MODE #c +o bob",
                              "MODE #c +m"};
    EXPECT_EQ(fake->takeSent(), want);
    EXPECT_EQ(events->of("OnSend"), want);
}

TEST_F(Connection, ALineNeverCarriesASecondCommand)
{
    connectOnline();
    irc.SendPrivmsg("#c", "hello\r\nQUIT :pwned");
    // The length is given because the constructor would otherwise stop at the NUL itself: 13 bytes
    // up to the a, then the NUL and the b make 15. The engine sends the first 13.
    irc.SendLine(QByteArray("PRIVMSG #c :a\0b", 15));
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"PRIVMSG #c :hello", "PRIVMSG #c :a"}));
}

TEST_F(Connection, SendingWhileNotConnectedRaisesAnError)
{
    recordEvents();
    irc.SendPrivmsg("#c", "hi");
    // No user, an empty numeric.
    EXPECT_EQ(events->take(), QByteArrayList{"OnError nil  [Not connected to server.]"});
    EXPECT_TRUE(fake->sent().isEmpty());
}

TEST_F(Connection, AThrowingHandlerIsReportedAndReadingGoesOn)
{
    connectOnline();
    QStringList reported;
    irc.OnHandlerError = [&](TIdIRC *, const QString &m) { reported << m; };
    QByteArrayList messages;
    irc.OnMessage = [&](TIdIRC *, TIdIRCUser *, TIdIRCChannel *, const QByteArray &t) {
        if (t == "boom")
            throw std::runtime_error("handler broke");
        messages << t;
    };
    // All three lines come in one read, so the exception from boom must be caught line by line. If
    // it left the loop, two would be lost.
    fake->feedRaw(":a!b@c PRIVMSG #x :one\r\n:a!b@c PRIVMSG #x :boom\r\n:a!b@c PRIVMSG #x :two\r\n");
    EXPECT_EQ(messages, (QByteArrayList{"one", "two"}));
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains(QStringLiteral("handler broke")));
    EXPECT_EQ(irc.Users().Find("a"), nullptr) << "the sender's hold was given back";
    EXPECT_TRUE(irc.Connected());
}

// Handling one line is not interrupted by the next: what arrives meanwhile is queued until the
// handler returns. Nested handling would give begin first, begin second, end second, end first.
TEST_F(Connection, ALineArrivingDuringAHandlerWaitsItsTurn)
{
    connectOnline();
    QByteArrayList order;
    irc.OnMessage = [&](TIdIRC *, TIdIRCUser *, TIdIRCChannel *, const QByteArray &t) {
        order << "begin " + t;
        if (t == "first")
            fake->feed(":a!b@c PRIVMSG #x :second"); // as if a nested event loop read more
        order << "end " + t;
    };
    fake->feed(":a!b@c PRIVMSG #x :first");
    EXPECT_EQ(order, (QByteArrayList{"begin first", "end first", "begin second", "end second"}));
}

// Owners need not take their handlers off before destroying the engine: it raises nothing
// from its destructor, and closes the connection (what was written still goes out).
TEST_F(Connection, DestroyingAConnectedEngineClosesTheConnectionAndRaisesNothing)
{
    struct Transport : kivo::test::FakeIrcTransport
    {
        QByteArrayList *log = nullptr;
        // The connection state has to be read before the base close, which ends the connection.
        void close() override
        {
            *log << (isConnected() ? "close while connected" : "close");
            FakeIrcTransport::close();
        }
    };
    QByteArrayList closes;
    auto engine = std::make_unique<TIdIRC>();
    auto transport = std::make_unique<Transport>();
    transport->log = &closes;
    engine->SetTransport(std::move(transport));
    engine->Connect();
    // Drops what was noted so far, so that the list holds just what the destructor does.
    closes.clear();
    IrcEventRecorder events(*engine);
    {
        // Handlers whose captures die before the engine does.
        int gone = 0;
        // These replace the recorder's handlers for the three events and refer to gone, which is
        // dead once the block ends. A call from the destructor would touch that dead variable.
        engine->OnDisconnect = engine->OnDisconnected = engine->OnStateChange = [&gone](TIdIRC *) { ++gone; };
    }
    engine.reset();
    EXPECT_EQ(closes, QByteArrayList{"close while connected"});
    EXPECT_TRUE(events.lines().isEmpty()) << events.dump().toStdString();
}

// A handler that connects again from inside Disconnect starts one new connection; the old
// one ends there, and Disconnect does not recurse.
TEST_F(Connection, ReconnectFromTheDisconnectHandlersDoesNotRecurse)
{
    struct Case
    {
        const char *name;
        bool stateHandler; // OnStateChange (at irsDisconnecting) instead of OnDisconnect
    };
    for (const Case &c : {Case{"OnDisconnect", false}, Case{"OnStateChange", true}}) {
        SCOPED_TRACE(c.name);
        connectOnline();
        // This must come before the reconnect handler is set, because it installs handlers for
        // OnStateChange and OnDisconnect itself.
        recordEvents({"OnSend", "OnReceive", "OnRaw", "OnSystem"});
        int reconnects = 0;
        // OnStateChange is also raised for the states of the new connection, hence the check for
        // irsDisconnecting. The bound of 5 ends a recursion, which the count below would then
        // show.
        const auto reconnect = [&](TIdIRC *s) {
            if (s->State() == irsDisconnecting && ++reconnects < 5)
                s->Connect();
        };
        if (c.stateHandler)
            irc.OnStateChange = reconnect;
        else
            irc.OnDisconnect = reconnect;
        const int opened = fake->openCount;
        irc.Disconnect(true);
        EXPECT_EQ(reconnects, 1);
        EXPECT_EQ(fake->openCount, opened + 1);
        EXPECT_TRUE(irc.Connected());
        EXPECT_EQ(irc.State(), irsLoggingOn);
        EXPECT_EQ(fake->takeSent(),
                  (QByteArrayList{"NICK me", "USER username 192.0.2.10 irc.example.net :Real name"}));
        EXPECT_TRUE(events->of("OnDisconnected").isEmpty()) << "the old connection ends with the reconnect";
        fake->feed(":irc.example.net 001 me :Welcome");
        EXPECT_EQ(irc.State(), irsOnline);
        // Both handlers refer to reconnects, which ends with this pass, and would connect again
        // during the plain Disconnect below.
        irc.OnStateChange = nullptr;
        irc.OnDisconnect = nullptr;
        irc.Disconnect(true);
        EXPECT_EQ(irc.State(), irsDisconnected);
        EXPECT_FALSE(irc.Connected());
    }
}

// Connect while connected disconnects first; when OnDisconnected connects again (a server
// window restoring its line), that attempt stands and is not made twice.
TEST_F(Connection, ConnectWhoseDisconnectReconnectsMakesOneAttempt)
{
    connectOnline();
    // Two attempts meet here: the one this handler starts while the old connection goes down, and
    // the one Connect was called for. Connect has to leave the handler's attempt standing, so
    // openCount rises by 1, not 2.
    irc.OnDisconnected = [](TIdIRC *s) { s->Connect(); };
    const int opened = fake->openCount;
    irc.Connect();
    EXPECT_EQ(fake->openCount, opened + 1);
    EXPECT_EQ(fake->takeSent(),
              (QByteArrayList{"NICK me", "USER username 192.0.2.10 irc.example.net :Real name"}));
    EXPECT_EQ(irc.State(), irsLoggingOn);
}

TEST_F(Connection, DisconnectAskedAgainByItsOwnHandlersRunsOnce)
{
    connectOnline();
    recordEvents({"OnSend"});
    // Builds a handler that notes its event and calls Disconnect from inside. This happens at
    // irsDisconnecting and at irsDisconnected; neither call may start the sequence again, or the
    // list would have more than four entries.
    const auto again = [this](const char *event) {
        return [this, event](TIdIRC *s) {
            events->note(event);
            s->Disconnect(true);
        };
    };
    irc.OnDisconnect = again("OnDisconnect");
    irc.OnDisconnected = again("OnDisconnected");
    irc.OnStateChange = again("OnStateChange");
    irc.Disconnect(true);
    EXPECT_EQ(events->take(),
              (QByteArrayList{"OnStateChange", "OnDisconnect", "OnDisconnected", "OnStateChange"}));
    EXPECT_EQ(irc.State(), irsDisconnected);
    EXPECT_FALSE(irc.Connected());
}

} // namespace

namespace {

TEST_F(Connection, ThrowingConnectionHandlersAreReportedToo)
{
    QStringList reported;
    irc.OnHandlerError = [&](TIdIRC *, const QString &m) { reported << m; };
    irc.OnConnect = [](TIdIRC *) { throw std::runtime_error("connect handler"); };
    irc.Connect();
    // An int does not derive from std::exception, so a catch for that type alone would let it
    // through. It still has to be reported, and the state still has to reach irsDisconnected.
    irc.OnDisconnected = [](TIdIRC *) { throw 42; };
    fake->peerClose();
    ASSERT_EQ(reported.size(), 2);
    EXPECT_TRUE(reported[0].contains(QStringLiteral("connect handler")));
    EXPECT_EQ(irc.State(), irsDisconnected);
    // The engine still works afterwards.
    irc.OnConnect = nullptr;
    irc.Connect();
    fake->feed(":s 001 me :hi");
    EXPECT_EQ(irc.State(), irsOnline);
}

} // namespace

/*
 * Feeds single server lines to an engine and checks which events come out, with which values and
 * in which order. The table covers commands and numerics one line at a time, on a fresh engine
 * that has joined #c. The tests after it look at what a table cannot show: the order of a reply
 * and its event, OnRaw suppressing a line, changes to the channel and user registries, and the
 * batching of LIST. Lines enter through fake->feed; results are read from the recorder, from the
 * fake's sent lines or from handlers set in the test.
 */
#include "irc/support/ircenginetest.h"

#include <gtest/gtest.h>

using namespace kivo::irc;
using kivo::test::IrcEngineTest;
using kivo::test::IrcEventRecorder;

namespace {

// Every received line would add the same OnReceive and OnRaw lines: they are left out.
class Dispatch : public IrcEngineTest
{
protected:
    // Call it after connecting or joining, so that the events of the setup stay out of the list.
    void recordDispatch() { recordEvents({"OnReceive", "OnRaw"}); }
};

struct LineCase
{
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores, as GoogleTest requires.
    const char *name;
    QByteArray line;
    // What the recorder should hold afterwards, in order. An empty list means that the line raises
    // nothing beyond OnReceive and OnRaw.
    QByteArrayList events;
};

class DispatchLines : public Dispatch, public ::testing::WithParamInterface<LineCase>
{
};

TEST_P(DispatchLines, RaiseTheirEvents)
{
    // The table relies on this setup: me, alice and bob are on #c, while carol and channels such
    // as #no are unknown.
    joinWithNames("#c", "@me alice bob");
    recordDispatch();
    fake->feed(GetParam().line);
    EXPECT_EQ(events->take(), GetParam().events);
}

// Channel names match without regard to case, so #C is reported as #c. An unknown channel gives
// nil in some events, such as those for JOIN, KICK and 332, and no event at all for others, such
// as TOPIC and 331. Some numerics lose the leading nick: 219 with me l :End arrives as l End,
// while 208 keeps it. Numbers with no meaning to the engine, such as 005 or 207, end in
// OnUnknownCommand with their text as received, and so do words in lower case. PING is the row
// that also sends a line.
INSTANTIATE_TEST_SUITE_P(
    Table, DispatchLines,
    ::testing::Values(
        LineCase{"ChannelMessage", ":bob!b@h PRIVMSG #C :hello :)", {"OnMessage bob #c hello :)"}},
        LineCase{"PrivateMessage", ":bob!b@h PRIVMSG me :psst", {"OnMessage bob nil psst"}},
        LineCase{"Notice", ":bob!b@h NOTICE #c :note", {"OnNotice bob #c note"}},
        LineCase{"ServerNotice",
                 ":irc.example.net NOTICE * :*** Looking up",
                 {"OnNotice srv:irc.example.net nil *** Looking up"}},
        LineCase{
            "LowerCaseCommandIsUnknown", ":bob!b@h privmsg #c :x", {"OnUnknownCommand bob privmsg [#c :x]"}},
        LineCase{"UnknownWord", ":bob!b@h FOO a b", {"OnUnknownCommand bob FOO [a b]"}},
        LineCase{"BareWordIsUnknown", "QUIT", {"OnUnknownCommand srv:  [QUIT]"}},
        LineCase{"JoinOther", ":carol!c@h JOIN :#c", {"OnJoin carol #c"}},
        LineCase{"JoinOtherUnknownChannel", ":carol!c@h JOIN #nowhere", {"OnJoin carol nil"}},
        LineCase{"PartOther", ":bob!b@h PART #c :see ya", {"OnPart bob #c see ya"}},
        LineCase{"PartOtherUnknownChannel", ":bob!b@h PART #nowhere", {"OnPart bob nil "}},
        LineCase{"PartSelf", ":me!u@h PART #c", {"OnParted #c 0 1"}},
        LineCase{"PartSelfUnknownChannel", ":me!u@h PART #nowhere", {}},
        LineCase{"KickOther", ":alice!a@h KICK #c bob :bye", {"OnKick alice bob #c bye"}},
        LineCase{"KickOtherUnknownChannel", ":alice!a@h KICK #no bob :bye", {"OnKick alice bob nil bye"}},
        LineCase{"KickSelf", ":alice!a@h KICK #c me :out", {"OnKicked alice #c 2"}},
        LineCase{"NickOther", ":bob!b@h NICK :robert", {"OnNickChange bob robert"}},
        LineCase{"NickSelf", ":me!u@h NICK :me2", {"OnNickChanged me me2"}},
        LineCase{"QuitOther", ":bob!b@h QUIT :Quit: gone", {"OnQuit bob Quit: gone"}},
        LineCase{"Invite", ":bob!b@h INVITE me :#secret", {"OnInvite bob #secret"}},
        LineCase{"Kill", ":oper!o@h KILL bob :flooding", {"OnKill oper bob flooding"}},
        LineCase{"Ping", "PING :irc.example.net", {"OnSend PONG :irc.example.net", "OnPingPong"}},
        LineCase{"Wallops", ":oper!o@h WALLOPS :hear ye", {"OnWallops oper hear ye"}},
        LineCase{"Topic", ":bob!b@h TOPIC #c :new", {"OnTopic bob #c #c new"}},
        LineCase{"TopicUnknownChannel", ":bob!b@h TOPIC #no :new", {}},
        LineCase{"ChannelMode", ":bob!b@h MODE #c +nt-k  x", {"OnChannelMode bob #c #c [+nt-k x]"}},
        LineCase{"ChannelModeUnknownChannel", ":bob!b@h MODE #no +m", {}},
        LineCase{"UserMode", ":me!u@h MODE me :+iw", {"OnUserMode +iw", "OnUserModeChanged"}},
        LineCase{"OtherUserModeIgnored", ":x!u@h MODE x :+i", {}},
        LineCase{"Welcome",
                 ":irc.example.net 001 me :Welcome home",
                 {"OnSystem srv:irc.example.net 1 WELCOME [me :Welcome home]"}},
        LineCase{"Map", ":s 006 me :`- s", {"OnSystem srv:s 6 MAP [`- s]"}},
        LineCase{"Trace", ":s 208 me a b", {"OnSystem srv:s 208 TRACE [me a b]"}},
        LineCase{"StatsEnd", ":s 219 me l :End", {"OnSystem srv:s 219 STATS [l End]"}},
        LineCase{"UMode", ":s 221 me +i", {"OnSystem srv:s 221 UMODE [me +i]"}},
        LineCase{"Luser", ":s 251 me :There are 3 users", {"OnSystem srv:s 251 LUSER [There are 3 users ]"}},
        LineCase{
            "Luser265", ":s 265 me :Current local users", {"OnSystem srv:s 265 LUSER [Current local users]"}},
        LineCase{"Away301", ":s 301 me bob :gone fishing", {"OnAway srv:s gone fishing"}},
        LineCase{"UserHost", ":s 302 me :bob=+b@h", {"OnSystem srv:s 302 USERHOST [bob=+b@h]"}},
        LineCase{"UnAway", ":s 305 me :You are no longer away", {"OnUnAway You are no longer away"}},
        LineCase{"NowAway", ":s 306 me :You are away", {"OnNowAway You are away"}},
        LineCase{"WhoisUser",
                 ":s 311 me bob b host * :Bob B",
                 {"OnSystem srv:s 311 WHOIS [bob is b@host * Bob B]"}},
        LineCase{"WhoisServer",
                 ":s 312 me bob irc.x :Info",
                 {"OnSystem srv:s 312 WHOIS [bob is using irc.x Info]"}},
        LineCase{
            "Whowas", ":s 314 me bob b host * :Bob", {"OnSystem srv:s 314 WHOWAS [bob was b@host * Bob]"}},
        LineCase{"WhoEnd", ":s 315 me #c :End of WHO", {"OnSystem srv:s 315 WHO [#c :End of WHO]"}},
        LineCase{"WhoisIdle",
                 ":s 317 me bob 12 1000 :secs",
                 {"OnSystem srv:s 317 WHOIS [bob has been idle 12 seconds, signed on at 1000]"}},
        LineCase{"WhoisChannels", ":s 319 me bob :@#c #d", {"OnSystem srv:s 319 WHOIS [bob is on @#c #d]"}},
        LineCase{"WhoisSecure",
                 ":s 671 me bob :is using a secure connection",
                 {"OnSystem srv:s 671 WHOIS [bob is using a secure connection]"}},
        LineCase{"ChannelModes324", ":s 324 me #c +ntl 10", {"OnChannelMode nil #c #c [+ntl 10]"}},
        LineCase{"ChannelModes324Unknown", ":s 324 me #no +nt", {"OnChannelMode nil nil #no [+nt]"}},
        LineCase{"CreationTime", ":s 329 me #c 1234", {"OnSystem srv:s 329 329 [me #c 1234]"}},
        LineCase{"NoTopic", ":s 331 me #c :No topic is set", {"OnNoTopic #c No topic is set"}},
        LineCase{"NoTopicUnknown", ":s 331 me #no :No topic is set", {}},
        LineCase{"TopicReply", ":s 332 me #c :the topic", {"OnTopic srv:s #c #c the topic"}},
        LineCase{"TopicReplyUnknown", ":s 332 me #no :the topic", {"OnTopic srv:s nil #no the topic"}},
        LineCase{"TopicWho", ":s 333 me #c bob 1234", {"OnSystem srv:s 333 WHOSETTOPIC [#c bob 1234]"}},
        LineCase{"Inviting", ":s 341 me bob #c", {"OnInviting bob #c"}},
        LineCase{"Summon", ":s 342 me bob :Summoning", {"OnSystem srv:s 342 SUMMON [bob has been summoned]"}},
        LineCase{"Version", ":s 351 me ngircd-26 s :c", {"OnSystem srv:s 351 VERSION [ngircd-26 s c]"}},
        LineCase{
            "WhoReply", ":s 352 me #c b host srv bob H :0 Bob", {"OnSystem srv:s 352 WHO [#c b host bob H]"}},
        LineCase{"Links", ":s 364 me a.net b.net :1 Some info", {"OnLinks b.net|a.net|1|Some info"}},
        LineCase{"LinksEnd", ":s 365 me * :End", {"OnSystem srv:s 365 LINKS [* End]"}},
        LineCase{"NamesEnd", ":s 366 me #c :End", {"OnSystem srv:s 366 NAMES [#c :End]", "OnNames #c"}},
        LineCase{
            "NamesEndUnknown", ":s 366 me #no :End", {"OnSystem srv:s 366 NAMES [#no :End]", "OnNames nil"}},
        LineCase{"Bans", ":s 367 me #c *!*@x", {"OnSystem srv:s 367 BANS [#c *!*@x]"}},
        LineCase{"Motd", ":s 372 me :- hi", {"OnSystem srv:s 372 MOTD [- hi]"}},
        LineCase{"Rehash", ":s 382 me f.conf :Rehashing", {"OnSystem srv:s 382 REHASH [f.conf :Rehashing]"}},
        LineCase{"TimeFromServer", ":s 391 me s :Tuesday", {"OnSystem srv:s 391 TIME [s :Tuesday]"}},
        LineCase{"TimeOtherServer", ":s 391 me t :Tuesday", {"OnSystem srv:s 391 TIME [s :t]"}},
        LineCase{"TimeSameServerAnyCase", ":s 391 me S :Tuesday", {"OnSystem srv:s 391 TIME [s :Tuesday]"}},
        LineCase{"Users", ":s 393 me :bob tty host", {"OnSystem srv:s 393 USERS [bob tty host]"}},
        LineCase{"NoSuchNick", ":s 401 me bob :No such nick", {"OnError srv:s 401 [me bob :No such nick]"}},
        LineCase{"LastErrorRow", ":s 502 me :Cant change mode", {"OnError srv:s 502 [me :Cant change mode]"}},
        LineCase{"WhoisAccount", ":s 614 me :bob", {"OnSystem srv:s 614 WHOIS [bob]"}},
        LineCase{"Numeric0", ":s 000 me x", {"OnUnknownCommand srv:s 000 [me x]"}},
        LineCase{"Numeric5", ":s 005 me CHANTYPES=#", {"OnUnknownCommand srv:s 005 [me CHANTYPES=#]"}},
        LineCase{"Numeric207", ":s 207 me x", {"OnUnknownCommand srv:s 207 [me x]"}},
        LineCase{"Numeric262", ":s 262 me x", {"OnUnknownCommand srv:s 262 [me x]"}},
        LineCase{"Numeric1000", ":s 1000 me x", {"OnUnknownCommand srv:s 1000 [me x]"}},
        LineCase{"NegativeNumber", ":s -5 me x", {"OnUnknownCommand srv:s -5 [me x]"}}),
    [](const ::testing::TestParamInfo<LineCase> &info) { return std::string(info.param.name); });

TEST_F(Dispatch, PingIsAnsweredBeforeTheEvent)
{
    connectOnline();
    // The check runs inside the handler, so it sees what had been sent when the event was raised.
    // sent, unlike takeSent, leaves the line in place for the check after the feed.
    irc.OnPingPong = [this](TIdIRC *) { EXPECT_EQ(fake->sent(), QByteArrayList{"PONG :irc.example.net"}); };
    fake->feed("PING :irc.example.net");
    EXPECT_EQ(fake->takeSent(), QByteArrayList{"PONG :irc.example.net"});
}

TEST_F(Dispatch, RawSuppressStopsEverything)
{
    joinWithNames("#c", "@me bob");
    recordDispatch();
    QByteArrayList raw;
    // Set after recordDispatch, which leaves OnRaw free. It is called before the line has any
    // effect, so suppress can stop the answer, the later events and the registry changes together.
    irc.OnRaw = [&](TIdIRC *, TIdIRCUser *u, const QByteArray &cmd, const QByteArray &content,
                    bool &suppress) {
        raw << IrcEventRecorder::userText(u) + ' ' + cmd + " [" + content + ']';
        suppress = true;
    };
    fake->feed("PING :x");
    // Handled normally, this line would raise OnQuit and take bob off the channel.
    fake->feed(":bob!b@h QUIT :bye");
    EXPECT_TRUE(fake->takeSent().isEmpty()) << "no PONG";
    EXPECT_TRUE(events->take().isEmpty());
    EXPECT_TRUE(irc.Channels().Find("#c")->Names.Contains("bob")) << "no registry update";
    EXPECT_EQ(raw, (QByteArrayList{"srv: PING [:x]", "bob QUIT [:bye]"}));
}

TEST_F(Dispatch, WelcomeSetsServerNameAndStateBeforeTheEvent)
{
    irc.Connect();
    QByteArrayList seen;
    irc.OnSystem = [&](TIdIRC *s, TIdIRCUser *, int, const QByteArray &, const QByteArray &) {
        // The handler writes down what the engine reports at the moment of the event. The state is
        // printed as its number, so the 4 depends on the order of the state enum; a new value
        // placed ahead of it would change the text.
        seen << s->ServerName() + ' ' + QByteArray::number(s->State());
    };
    fake->feed(":irc.example.net 001 me :Welcome");
    EXPECT_EQ(seen, QByteArrayList{"irc.example.net 4"});
}

TEST_F(Dispatch, OwnJoinCreatesTheChannelAndAsksForItsModes)
{
    connectOnline();
    recordDispatch();
    fake->feed(":me!u@h JOIN #new");
    // A JOIN from the engine's own nick creates the channel, asks for its modes and then raises
    // OnJoined. The blank at the end of the MODE line is part of what is sent.
    EXPECT_EQ(events->take(), (QByteArrayList{"OnSend MODE #new ", "OnJoined #new"}));
    EXPECT_EQ(fake->takeSent(), QByteArrayList{"MODE #new "});
    // The lookup ignores case. The assertion also guards the next line, which uses the pointer
    // without a test of its own.
    ASSERT_TRUE(irc.Channels().Find("#NEW"));
    EXPECT_TRUE(irc.Channels().Find("#new")->IsJoined);
    // Leaving removes the channel from the registry, so a pointer obtained earlier must not be
    // used after this.
    fake->feed(":me!u@h PART #new");
    EXPECT_EQ(irc.Channels().Find("#new"), nullptr);
}

// The flag follows the server's numerics and not any request made here: 306 sets it, 305 clears
// it.
TEST_F(Dispatch, AwayFollows305And306)
{
    connectOnline();
    fake->feed(":s 306 me :away");
    EXPECT_TRUE(irc.Away());
    fake->feed(":s 305 me :back");
    EXPECT_FALSE(irc.Away());
}

TEST_F(Dispatch, ListIsHandedOverInBatchesOf40)
{
    connectOnline();
    struct Call
    {
        qsizetype rows;
        int position;
        bool last;
        // Lets whole vectors of calls be compared with EXPECT_EQ.
        bool operator==(const Call &) const = default;
    };
    std::vector<Call> calls;
    QByteArrayList rows;
    irc.OnList = [&](TIdIRC *, const QByteArrayList &chans, int position, bool last) {
        calls.push_back({chans.size(), position, last});
        // Copied on each call, because the engine empties its own buffer once the list has ended.
        rows = chans;
    };
    fake->feed(":s 321 me Channel :Users Name");
    for (int i = 1; i <= 100; ++i)
        fake->feed(":s 322 me #c" + QByteArray::number(i) + " " + QByteArray::number(i) + " :topic " +
                   QByteArray::number(i));
    fake->feed(":s 323 me :End of LIST");
    // Each call passes all rows so far, and position is where the new batch starts. 321 gives the
    // empty first call. The next comes at 40 rows with position 0. The batch after it starts on
    // the last row already shown, 40 - 1 = 39, and is full at 39 + 40 = 79 rows. The last starts
    // at 79 - 1 = 78 and is cut short by 323 at 100 rows, with last set to true.
    EXPECT_EQ(calls, (std::vector<Call>{{0, 0, false}, {40, 0, false}, {79, 39, false}, {100, 78, true}}));
    // Row 99 is the hundredth. A row joins channel, user count and topic with blanks, and the
    // colon before the topic is gone.
    EXPECT_EQ(rows.value(99), "#c100 100 topic 100");
    EXPECT_TRUE(irc.ListBuffer().isEmpty());
}

// OnList is not set, so nobody would take the rows; keeping them would just use memory for the
// length of the list.
TEST_F(Dispatch, ListRowsAreNotKeptWithoutAHandler)
{
    connectOnline();
    fake->feed(":s 321 me Channel :Users Name");
    fake->feed(":s 322 me #c 1 :t");
    EXPECT_TRUE(irc.ListBuffer().isEmpty());
}

TEST_F(Dispatch, SenderRecordIsHeldOnlyWhileTheLineIsHandled)
{
    connectOnline();
    TIdIRCUser *during = nullptr;
    irc.OnMessage = [&](TIdIRC *, TIdIRCUser *u, TIdIRCChannel *, const QByteArray &) {
        // Kept to show that the handler was given a user. The record is released once the line is
        // done, so after the feed the pointer may be compared with null but not followed.
        during = u;
        EXPECT_EQ(u->Address, "z@host");
    };
    // zed shares no channel with the engine, so nothing but the handling of this line holds his
    // record. A sender on a joined channel, like bob in the other tests, would stay registered.
    fake->feed(":zed!z@host PRIVMSG me :hi");
    ASSERT_TRUE(during);
    EXPECT_EQ(irc.Users().Find("zed"), nullptr);
}

} // namespace

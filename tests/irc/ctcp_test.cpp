/*
 * Checks how CTCP requests, framed by \x01 bytes inside PRIVMSG and NOTICE, are taken apart,
 * answered and turned into events. The first tests call ctcp::split and ctcp::words directly. The
 * rest feed whole lines to an engine that shares #c with bob, then compare the notices sent back
 * with the events recorded. A query raises OnCTCPQuery and may get a built-in reply, while ACTION
 * and DCC go to events of their own. Dcc builds on the Ctcp fixture and wraps its requests in the
 * framing.
 */
#include "irc/ctcp.h"
#include "irc/support/ircenginetest.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace kivo::irc;
using kivo::test::IrcEngineTest;

namespace {

TEST(CtcpSplit, DropsTheFramingBytesAndSplitsAtTheFirstBlank)
{
    struct Case
    {
        QByteArray text, command, args;
    };
    // The first and last bytes go whatever they are, then the first blank divides the rest. So
    // \x01X followed by a blank loses that blank as its last byte and gives X with no arguments. A
    // text of one byte gives two empty parts.
    const Case cases[] = {
        {"\x01VERSION\x01", "VERSION", ""},
        {"\x01PING 123 456\x01", "PING", "123 456"},
        {"\x01"
         "ACTION waves",
         "ACTION", "wave"}, // no closing byte: the last byte goes anyway
        {"\x01", "", ""},
        {"\x01\x01", "", ""},
        {"\x01 x\x01", "", "x"},
        {"\x01X \x01", "X", ""},
        {"\x01X ", "X", ""},
    };
    for (const Case &c : cases) {
        const ctcp::Split s = ctcp::split(c.text);
        EXPECT_EQ(s.command, c.command) << c.text.toStdString();
        EXPECT_EQ(s.args, c.args) << c.text.toStdString();
    }
}

// A quoted word keeps its blanks, and a doubled quote inside it stands for one quote. The closing
// quote ends the word even without a blank, so "a"b gives a and b; a quote that is not closed runs
// to the end. A NUL ends the whole text, and bytes above 127 pass unchanged.
TEST(CtcpWords, ReadsDelimitedListTextWithBlanks)
{
    EXPECT_EQ(ctcp::words("SEND \"my file.txt\" 3232235777 5000 1024"),
              (QByteArrayList{"SEND", "my file.txt", "3232235777", "5000", "1024"}));
    EXPECT_EQ(ctcp::words("  a\t\tb  "), (QByteArrayList{"a", "b"}));
    EXPECT_EQ(ctcp::words("\"say \"\"hi\"\"\" x"), (QByteArrayList{"say \"hi\"", "x"}));
    EXPECT_EQ(ctcp::words("\"unterminated name"), (QByteArrayList{"unterminated name"}));
    EXPECT_EQ(ctcp::words("\"a\"b"), (QByteArrayList{"a", "b"}));
    EXPECT_EQ(ctcp::words(QByteArray("a\0b c", 5)), QByteArrayList{"a"});
    EXPECT_EQ(ctcp::words("caf\xC3\xA9 x"), (QByteArrayList{"caf\xC3\xA9", "x"}));
    EXPECT_TRUE(ctcp::words("").isEmpty());
}

class Ctcp : public IrcEngineTest
{
protected:
    void SetUp() override
    {
        // Joining comes first so that its events stay out of the recording.
        joinWithNames("#c", "@me bob");
        recordEvents();
    }
    QByteArrayList queries() const { return events->of("OnCTCPQuery"); }
};

// PING gets its arguments back, and the other replies carry fixed texts, which may be empty. The
// CLIENTINFO query was sent to #c, yet the answer goes to bob alone. The event is raised for each
// query, answered or not.
TEST_F(Ctcp, BuiltInRepliesComeFromReplies)
{
    fake->feed(":bob!b@h PRIVMSG me :\x01VERSION\x01");
    fake->feed(":bob!b@h PRIVMSG me :\x01PING 123\x01");
    fake->feed(":bob!b@h PRIVMSG me :\x01"
               "FINGER\x01");
    fake->feed(":bob!b@h PRIVMSG me :\x01USERINFO\x01");
    fake->feed(":bob!b@h PRIVMSG #c :\x01"
               "CLIENTINFO\x01");
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"NOTICE bob :\x01VERSION Kivo version 1.8.0\x01",
                                                "NOTICE bob :\x01PING 123\x01",
                                                "NOTICE bob :\x01"
                                                "FINGER \x01",
                                                "NOTICE bob :\x01USERINFO \x01",
                                                "NOTICE bob :\x01"
                                                "CLIENTINFO Kivo x86-32 private b\xC3\xA8ta build\x01"}));
    EXPECT_EQ(queries(), (QByteArrayList{"bob nil VERSION []", "bob nil PING [123]", "bob nil FINGER []",
                                         "bob nil USERINFO []", "bob #c CLIENTINFO []"}));
}

TEST_F(Ctcp, TimeReplyUsesTheLocalClock)
{
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    // A fixed clock makes the reply predictable. The expected text is built with the system locale
    // as well, so the test does not depend on the machine's date format.
    irc.Now = [when] { return when; };
    fake->feed(":bob!b@h PRIVMSG me :\x01TIME\x01");
    const QByteArray want = "NOTICE bob :\x01TIME Local time is " +
                            QLocale::system().toString(when, QLocale::ShortFormat).toUtf8() + '\x01';
    EXPECT_EQ(fake->takeSent(), QByteArrayList{want});
}

// Command names are matched with regard to case, so version is not VERSION. A lone \x01 is a query
// with an empty command. The event is still raised for all four.
TEST_F(Ctcp, UnknownOrLowerCaseCommandsGetNoReply)
{
    fake->feed(":bob!b@h PRIVMSG me :\x01version\x01");
    fake->feed(":bob!b@h PRIVMSG me :\x01SOUND ding.wav\x01");
    fake->feed(":bob!b@h PRIVMSG me :\x01"
               "ERROR x\x01");
    fake->feed(":bob!b@h PRIVMSG me :\x01");
    EXPECT_TRUE(fake->takeSent().isEmpty());
    EXPECT_EQ(queries(), (QByteArrayList{"bob nil version []", "bob nil SOUND [ding.wav]",
                                         "bob nil ERROR [x]", "bob nil  []"}));
}

TEST_F(Ctcp, AHandlerCanReplaceTheBuiltInReply)
{
    irc.OnCTCPQuery = [](TIdIRC *s, TIdIRCUser *u, TIdIRCChannel *, const QByteArray &cmd, const QByteArray &,
                         bool &suppress) {
        s->SendCtcpReply(u->Nick, cmd, "my own client");
        // Without this, the built-in reply would follow and bob would get two answers.
        suppress = true;
    };
    fake->feed(":bob!b@h PRIVMSG me :\x01VERSION\x01");
    EXPECT_EQ(fake->takeSent(), QByteArrayList{"NOTICE bob :\x01VERSION my own client\x01"});
}

TEST_F(Ctcp, AnEchoedPingCannotInjectACommand)
{
    fake->feed(":bob!b@h PRIVMSG me :\x01PING 1\rQUIT :x\x01");
    // The echoed text is cut at the CR when it is sent. The closing \x01 stood behind the CR, so
    // it is gone as well.
    EXPECT_EQ(fake->takeSent(), QByteArrayList{"NOTICE bob :\x01PING 1"});
}

TEST_F(Ctcp, AQueryWithoutASenderNickIsNotAnswered)
{
    // The prefix names a server, not nick!user@host, so there is no nick to address a notice to.
    fake->feed(":irc.example.net PRIVMSG me :\x01VERSION\x01");
    EXPECT_TRUE(fake->takeSent().isEmpty());
    EXPECT_EQ(queries().size(), 1);
}

TEST_F(Ctcp, ActionBecomesAnActionEvent)
{
    fake->feed(":bob!b@h PRIVMSG #c :\x01"
               "ACTION waves\x01");
    // Without the closing byte, the last letter of the text is dropped in its place, as in
    // ctcp::split: waves arrives as wave.
    fake->feed(":bob!b@h PRIVMSG #c :\x01"
               "ACTION waves");
    fake->feed(":bob!b@h PRIVMSG me :\x01"
               "ACTION grins at you\x01");
    EXPECT_EQ(events->of("OnAction"),
              (QByteArrayList{"bob #c waves", "bob #c wave", "bob nil grins at you"}));
    EXPECT_TRUE(queries().isEmpty());
    EXPECT_TRUE(fake->takeSent().isEmpty());
}

TEST_F(Ctcp, RepliesRaiseTheReplyEventAndDccInANoticeIsDropped)
{
    fake->feed(":bob!b@h NOTICE me :\x01VERSION other client\x01");
    fake->feed(":bob!b@h NOTICE me :\x01"
               "DCC SEND f 1 2 3\x01");
    EXPECT_EQ(events->of("OnCTCPReply"), QByteArrayList{"bob nil VERSION [other client]"});
    EXPECT_TRUE(events->of("OnDCCSend").isEmpty());
    // bob is on #c, so his record outlives the lines. A count above 1 would mean that handling a
    // notice had kept a hold on it.
    EXPECT_EQ(irc.Users().Find("bob")->HoldCount, 1) << "the decoder's hold was given back";
}

class Dcc : public Ctcp
{
protected:
    // The DCC events in the order they came.
    QByteArrayList dcc() const { return events->linesStartingWith("OnDCC"); }
    // Frames a request as bob would send it. "DCC " starts a new literal because D is a hex digit
    // and would be read into the \x01 escape.
    void offer(const QByteArray &request)
    {
        fake->feed(":bob!b@h PRIVMSG me :\x01"
                   "DCC " +
                   request + '\x01');
    }
};

// The events put address and port first, then the name: SEND with name, address, port, size and
// token becomes address, port, name, size, token. A SEND with a size but no token shows 0 for it.
// RESUME and ACCEPT carry no address.
TEST_F(Dcc, RequestsAreDecodedIntoTheirEvents)
{
    offer("SEND \"my file.txt\" 3232235777 5000 1024");
    offer("SEND file.bin 3232235777 0 1024 77");
    offer("SEND big.iso 3232235777 5001 6442450944");
    offer("CHAT chat 3232235777 5002");
    offer("RESUME file.bin 5000 512");
    offer("ACCEPT file.bin 5000 512");
    offer("SEND  spaced.txt   2130706433  5003  10"); // extra blanks between words
    const QByteArrayList got = dcc();
    EXPECT_EQ(got, (QByteArrayList{"OnDCCSend bob|3232235777|5000|my file.txt|1024|0",
                                   "OnDCCSend bob|3232235777|0|file.bin|1024|77",
                                   "OnDCCSend bob|3232235777|5001|big.iso|6442450944|0",
                                   "OnDCCChat bob|3232235777|5002", "OnDCCResume bob|5000|file.bin|512",
                                   "OnDCCAccept bob|5000|file.bin|512",
                                   "OnDCCSend bob|2130706433|5003|spaced.txt|10|0"}));
    // 6442450944 is more than 32 bits can hold, so the size must be kept in a 64-bit type. Split
    // at the bars, the size is field 4.
    EXPECT_EQ(got.value(2).split('|').value(4).toLongLong(), 6442450944LL) << "a 6 GB size arrives intact";
    EXPECT_TRUE(queries().isEmpty()) << "DCC raises no query event";
    EXPECT_TRUE(fake->takeSent().isEmpty());
}

TEST_F(Dcc, ShortRequestsNeverFail)
{
    // SEND and CHAT need words up to the port, RESUME a name and a port; anything shorter is
    // dropped. BOGUS has words enough, but no event belongs to it.
    offer("");
    offer("SEND");
    offer("SEND file.bin");
    offer("SEND file.bin 3232235777");
    offer("CHAT chat 3232235777");
    offer("RESUME file.bin");
    offer("ACCEPT");
    offer("BOGUS a b c d e");
    EXPECT_TRUE(dcc().isEmpty()) << dcc().join('\n').toStdString();
    // Enough to act on: the missing later values arrive empty.
    offer("SEND file.bin 3232235777 5000");
    offer("RESUME file.bin 5000");
    EXPECT_EQ(dcc(),
              (QByteArrayList{"OnDCCSend bob|3232235777|5000|file.bin||", "OnDCCResume bob|5000|file.bin|"}));
}

} // namespace

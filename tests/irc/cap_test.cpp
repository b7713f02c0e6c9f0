// Capability negotiation and SASL against the socketless fake server.
#include "irc/scramsha256.h"
#include "irc/support/ircenginetest.h"
#include "support/wait.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kivo::irc;
using kivo::test::IrcEngineTest;
using ::testing::HasSubstr;

namespace {

class Caps : public IrcEngineTest
{
protected:
    Caps() { irc.CapNegotiation = true; }

    // Connects and answers the LS with `offer`; returns what the client sent after the LS.
    QByteArrayList connectOffering(const QByteArray &offer)
    {
        irc.Connect();
        const QByteArrayList first = fake->takeSent();
        EXPECT_EQ(first.value(0), "CAP LS 302");
        fake->feed(":irc.example.net CAP * LS :" + offer);
        return fake->takeSent();
    }
    QByteArray b64(const QByteArray &plain) { return plain.toBase64(); }
};

// What a classic registration raises and sends, with negotiation off, and with it on against
// a server that answers CAP with 421 or not at all: the same events, the same lines after
// the one "CAP LS 302", and no CAP END.
TEST_F(Caps, AServerWithoutCapabilitiesRegistersExactlyAsWithoutNegotiation)
{
    const QByteArrayList serverLines = {
        ":irc.example.net 433 * me :Nickname already in use",
        ":irc.example.net 001 me_ :Welcome",
        ":irc.example.net 005 me_ PREFIX=(ov)@+ :are supported",
        ":irc.example.net 375 me_ :- motd",
        ":irc.example.net 376 me_ :End of MOTD",
        "PING :irc.example.net",
    };
    struct Run
    {
        QByteArrayList sent;
        QByteArrayList events;
    };
    const auto run = [&](bool negotiate, const QByteArray &capReply) {
        irc.CapNegotiation = negotiate;
        auto &recorder = recordEvents({"OnNicksInUse"});
        irc.Connect();
        if (!capReply.isEmpty())
            fake->feed(capReply);
        for (const QByteArray &line : serverLines)
            fake->feed(line);
        Run r{fake->takeSent(), recorder.take()};
        irc.Disconnect(true);
        fake->takeSent();
        return r;
    };
    run(false, {}); // from now on USER carries the server name of the last welcome
    const Run classic = run(false, {});
    ASSERT_EQ(classic.sent.value(0), "NICK me");
    for (const QByteArray &reply :
         {QByteArray(":irc.example.net 421 * CAP :Unknown command"),
          QByteArray(":irc.example.net 451 * CAP :You have not registered"), QByteArray()}) {
        SCOPED_TRACE(reply.toStdString());
        Run negotiated = run(true, reply);
        ASSERT_EQ(negotiated.sent.value(0), "CAP LS 302");
        negotiated.sent.removeFirst();
        EXPECT_EQ(negotiated.sent, classic.sent);
        EXPECT_EQ(negotiated.events.removeAll("OnSend CAP LS 302"), 1);
        EXPECT_EQ(negotiated.events, classic.events);
        EXPECT_FALSE(irc.CapNegotiating());
    }
}

TEST_F(Caps, RequestsWhatItUnderstandsFromAMultiLineListAndEndsAfterTheAck)
{
    recordEvents({"OnSend", "OnRaw", "OnStateChange", "OnConnect"});
    irc.Connect();
    EXPECT_EQ(fake->takeSent(),
              (QByteArrayList{"CAP LS 302", "NICK me", "USER username 192.0.2.10 192.0.2.10 :Real name"}));
    fake->feed(":irc.example.net CAP * LS * :multi-prefix sasl=PLAIN,EXTERNAL vendor/odd");
    EXPECT_EQ(fake->takeSent(), QByteArrayList{}); // waits for the last line of the list
    fake->feed(":irc.example.net CAP * LS :server-time sts=port=6697,duration=60 cap-notify");
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"CAP REQ :multi-prefix server-time cap-notify"}));
    EXPECT_EQ(irc.OfferedCaps().value("sasl"), "PLAIN,EXTERNAL");
    EXPECT_EQ(irc.OfferedCaps().value("sts"), "port=6697,duration=60");
    EXPECT_TRUE(irc.CapNegotiating());
    fake->feed(":irc.example.net CAP me ACK :multi-prefix server-time cap-notify");
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"CAP END"}));
    EXPECT_EQ(irc.EnabledCaps(), (QByteArrayList{"multi-prefix", "server-time", "cap-notify"}));
    EXPECT_FALSE(irc.CapNegotiating());
    fake->feed(":irc.example.net 001 me :Welcome");
    EXPECT_EQ(fake->takeSent(), QByteArrayList{}); // no second CAP END
    EXPECT_TRUE(events->has("OnCapsChanged multi-prefix server-time cap-notify"));
}

TEST_F(Caps, EndsAtOnceWhenNothingOfferedIsWantedAndAfterANak)
{
    EXPECT_EQ(connectOffering("vendor/a vendor/b"), (QByteArrayList{"CAP END"}));
    EXPECT_EQ(connectOffering("multi-prefix"), (QByteArrayList{"CAP REQ :multi-prefix"}));
    fake->feed(":irc.example.net CAP me NAK :multi-prefix");
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"CAP END"}));
    EXPECT_TRUE(irc.EnabledCaps().isEmpty());
    // An empty offer ends the negotiation as well.
    EXPECT_EQ(connectOffering(""), (QByteArrayList{"CAP END"}));
}

TEST_F(Caps, NewAndDelDuringTheSessionAskForAndDropCapabilities)
{
    connectOffering("cap-notify");
    fake->feed(":irc.example.net CAP me ACK :cap-notify");
    fake->feed(":irc.example.net 001 me :Welcome");
    fake->takeSent();
    fake->feed(":irc.example.net CAP me NEW :chghost vendor/x");
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"CAP REQ :chghost"}));
    fake->feed(":irc.example.net CAP me ACK :chghost");
    EXPECT_EQ(fake->takeSent(), QByteArrayList{}); // registered: no CAP END
    EXPECT_TRUE(irc.CapEnabled("chghost"));
    fake->feed(":irc.example.net CAP me DEL :chghost");
    EXPECT_FALSE(irc.CapEnabled("chghost"));
    EXPECT_FALSE(irc.OfferedCaps().contains("chghost"));
    // "-cap" in an ACK disables it.
    fake->feed(":irc.example.net CAP me ACK :-cap-notify");
    EXPECT_TRUE(irc.EnabledCaps().isEmpty());
}

TEST_F(Caps, AServerThatNeverAcknowledgesIsEndedByTheTimeOut)
{
    recordEvents({"OnSend", "OnRaw"});
    irc.CapTimeout = 30;
    EXPECT_EQ(connectOffering("multi-prefix"), (QByteArrayList{"CAP REQ :multi-prefix"}));
    ASSERT_TRUE(kivo::test::waitUntil([&] { return !irc.CapNegotiating(); }));
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"CAP END"}));
    EXPECT_TRUE(events->has("OnNegotiationNote Capability negotiation timed out"));
}

TEST_F(Caps, MultiPrefixAndUserhostInNamesFillTheRegistry)
{
    connectOffering("multi-prefix userhost-in-names");
    fake->feed(":irc.example.net CAP me ACK :multi-prefix userhost-in-names");
    fake->feed(":irc.example.net 001 me :Welcome");
    fake->feed(":irc.example.net 005 me PREFIX=(ohv)@%+ :are supported by this server");
    fake->feed(":me!u@h JOIN #c");
    fake->feed(
        ":irc.example.net 353 me = #c :@+bob!b@bob.host +carol!c@c.host %@dave!d@d.host erin!e@e.host");
    TIdIRCChannel *c = irc.Channels().Find("#c");
    ASSERT_NE(c, nullptr);
    // Ranks of (ohv): 1 operator, 2 half-operator, 4 voice.
    EXPECT_EQ(c->Names.FlagsOf("bob"), 1 | 4);
    EXPECT_EQ(c->Names.FlagsOf("carol"), 4);
    EXPECT_EQ(c->Names.FlagsOf("erin"), 0);
    ASSERT_NE(irc.Users().Find("bob"), nullptr);
    EXPECT_EQ(irc.Users().Find("bob")->Address, "b@bob.host");
    // Every prefix is kept, in any order the server gives them; none stays in the nick.
    EXPECT_EQ(c->Names.FlagsOf("dave"), 1 | 2);
    EXPECT_EQ(c->Names.FlagsOf("%dave"), -1);
    EXPECT_EQ(c->Prefixes().HighestSymbol(c->Names.FlagsOf("dave")), '@');
}

TEST_F(Caps, TagsReachTheHandlersAndChghostChangesTheAddress)
{
    auto &recorder = recordEvents({"OnSend", "OnRaw", "OnChannelUpdate"});
    connectOffering("message-tags chghost");
    fake->feed(":irc.example.net CAP me ACK :message-tags chghost");
    fake->feed(":irc.example.net 001 me :Welcome");
    fake->feed(":me!u@h JOIN #c");
    fake->feed(":irc.example.net 353 me = #c :me bob");
    recorder.clear();
    fake->feed("@+typing=active;msgid=x1 :bob!b@h TAGMSG #c");
    fake->feed("@msgid=x2 :bob!b@h PRIVMSG #c :hello");
    EXPECT_EQ(irc.Tags().Value("msgid"), "x2");
    fake->feed(":bob!b@h CHGHOST bee new.host");
    EXPECT_EQ(irc.Users().Find("bob") ? irc.Users().Find("bob")->Address : "gone", "bee@new.host");
    fake->feed(":bob!b@h SETNAME :New Name");
    EXPECT_EQ(
        recorder.take(),
        (QByteArrayList{"OnReceive :bob!b@h TAGMSG #c", "OnTagMessage bob #c #c +typing=active;msgid=x1",
                        "OnReceive :bob!b@h PRIVMSG #c :hello", "OnMessage bob #c hello",
                        "OnReceive :bob!b@h CHGHOST bee new.host", "OnHostChanged bob b@h bee@new.host",
                        "OnReceive :bob!b@h SETNAME :New Name", "OnRealNameChanged bob [New Name]"}));
}

TEST_F(Caps, ALineCarriesTheServersTimeWhileItIsHandled)
{
    const QDateTime now(QDate(2027, 1, 4), QTime(15, 0), Qt::UTC);
    irc.Now = [now] { return now; };
    connectOffering("server-time");
    fake->feed(":irc.example.net CAP me ACK :server-time");
    fake->feed(":irc.example.net 001 me :Welcome");
    QList<QDateTime> seen;
    irc.OnMessage = [&](TIdIRC *s, TIdIRCUser *, TIdIRCChannel *, const QByteArray &) {
        seen.append(s->LineTime());
    };
    fake->feed("@time=2027-01-04T10:11:12.345Z :bob!b@h PRIVMSG me :said earlier");
    fake->feed("@time=yesterday :bob!b@h PRIVMSG me :a time that does not read");
    fake->feed(":bob!b@h PRIVMSG me :no tags");
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].toUTC(), QDateTime(QDate(2027, 1, 4), QTime(10, 11, 12, 345), Qt::UTC));
    EXPECT_EQ(seen[1], now);
    EXPECT_EQ(seen[2], now);
    EXPECT_EQ(irc.LineTime(), now) << "outside a line: now, whatever the last line said";
}

TEST_F(Caps, BatchesNameTheirLinesAndAreNoUnknownCommands)
{
    recordEvents({"OnSend", "OnRaw", "OnReceive", "OnChannelUpdate", "OnCapsChanged"});
    connectOffering("batch");
    fake->feed(":irc.example.net CAP me ACK :batch");
    fake->feed(":irc.example.net 001 me :Welcome");
    events->clear();
    QByteArrayList types;
    irc.OnQuit = [&](TIdIRC *s, TIdIRCUser *u) { types.append(u->Nick + ':' + s->CurrentBatchType()); };
    fake->feed(":irc.example.net BATCH +ns1 netsplit hub.example leaf.example");
    fake->feed("@batch=ns1 :bob!b@h QUIT :hub.example leaf.example");
    fake->feed("@batch=ns1 :carol!c@h QUIT :hub.example leaf.example");
    fake->feed(":irc.example.net BATCH -ns1");
    fake->feed("@batch=ns1 :dave!d@h QUIT :bye");
    EXPECT_EQ(types, (QByteArrayList{"bob:netsplit", "carol:netsplit", "dave:"}));
    EXPECT_EQ(events->take(), (QByteArrayList{"OnBatch +ns1 netsplit hub.example leaf.example",
                                              "OnBatch -ns1 netsplit hub.example leaf.example"}))
        << "BATCH lines raise nothing but their own event";
}

TEST_F(Caps, AnEchoedOwnMessageIsNotRaisedAgain)
{
    auto &recorder = recordEvents({"OnSend", "OnRaw", "OnReceive", "OnChannelUpdate", "OnCapsChanged"});
    connectOffering("echo-message");
    fake->feed(":irc.example.net CAP me ACK :echo-message");
    fake->feed(":irc.example.net 001 me :Welcome");
    recorder.clear();
    fake->feed(":me!u@h PRIVMSG #c :my own line");
    fake->feed(":me!u@h NOTICE bob :my own notice");
    fake->feed(":me!u@h PRIVMSG #c :\001ACTION waves\001");
    fake->feed(":me!u@h PRIVMSG me :to myself");
    fake->feed(":bob!b@h PRIVMSG #c :from bob");
    EXPECT_EQ(recorder.take(), (QByteArrayList{"OnOwnEcho #c 0 my own line", "OnOwnEcho #c 1 waves",
                                               "OnMessage me nil to myself", "OnMessage bob nil from bob"}));
}

// FAIL, WARN and NOTE show as a numeric reply does; a server that negotiated nothing has them
// unknown, as before.
TEST_F(Caps, StandardRepliesAreShownLikeNumerics)
{
    auto &recorder = recordEvents({"OnSend", "OnRaw", "OnReceive", "OnChannelUpdate", "OnCapsChanged"});
    connectOffering("message-tags");
    fake->feed(":irc.example.net CAP me ACK :message-tags");
    fake->feed(":irc.example.net 001 me :Welcome");
    recorder.clear();
    fake->feed(":irc.example.net FAIL JOIN CHANNEL_FULL #c :Cannot join, the channel is full");
    fake->feed(":irc.example.net WARN REHASH CERTS_EXPIRED :Certificate [xyz] has expired");
    EXPECT_EQ(
        recorder.take(),
        (QByteArrayList{
            "OnSystem srv:irc.example.net 0 FAIL [FAIL JOIN CHANNEL_FULL #c Cannot join, the channel is "
            "full]",
            "OnSystem srv:irc.example.net 0 WARN [WARN REHASH CERTS_EXPIRED Certificate [xyz] has "
            "expired]"}));
    irc.CapNegotiation = false;
    irc.Connect();
    fake->feed(":irc.example.net 001 me :Welcome");
    recorder.clear();
    fake->feed(":irc.example.net FAIL JOIN CHANNEL_FULL #c :full");
    fake->feed(":irc.example.net CAP me NEW :batch");
    EXPECT_EQ(recorder.take(),
              (QByteArrayList{"OnUnknownCommand srv:irc.example.net FAIL [JOIN CHANNEL_FULL #c :full]",
                              "OnUnknownCommand srv:irc.example.net CAP [me NEW :batch]"}));
}

// ---- SASL ----

class Sasl : public Caps
{
protected:
    // Connects offering sasl and gets to the mechanism line.
    void startAuthentication(const QByteArray &mechanism, const QByteArray &offer = "sasl")
    {
        irc.SaslMechanism = mechanism;
        EXPECT_EQ(connectOffering("multi-prefix " + offer), (QByteArrayList{"CAP REQ :multi-prefix sasl"}));
        fake->feed(":irc.example.net CAP me ACK :multi-prefix sasl");
    }
};

TEST_F(Sasl, PlainLogsInBeforeCapEnd)
{
    recordEvents({"OnSend", "OnRaw", "OnReceive", "OnStateChange", "OnConnect"});
    irc.SaslAccount = "jilles";
    irc.SaslPassword = "sesame";
    startAuthentication("PLAIN", "sasl=PLAIN,EXTERNAL");
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"AUTHENTICATE PLAIN"}));
    fake->feed("AUTHENTICATE +");
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"AUTHENTICATE amlsbGVzAGppbGxlcwBzZXNhbWU="}));
    fake->feed(":irc.example.net 900 me me!u@h jilles :You are now logged in as jilles");
    fake->feed(":irc.example.net 903 me :SASL authentication successful");
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"CAP END"}));
    EXPECT_EQ(irc.Account(), "jilles");
    EXPECT_EQ(events->take(),
              (QByteArrayList{"OnCapsChanged ", "OnCapsChanged multi-prefix sasl",
                              "OnSystem srv:irc.example.net 900 SASL [You are now logged in as jilles]",
                              "OnSystem srv:irc.example.net 903 SASL [SASL authentication successful]"}));
}

TEST_F(Sasl, AWrongPasswordIsSaidOnceAndRegistrationGoesOn)
{
    recordEvents({"OnSend", "OnRaw", "OnReceive", "OnStateChange", "OnConnect", "OnCapsChanged", "OnSystem"});
    irc.SaslAccount = "jilles";
    irc.SaslPassword = "wrong";
    startAuthentication("PLAIN");
    fake->feed("AUTHENTICATE +");
    fake->takeSent();
    fake->feed(":irc.example.net 904 me :SASL authentication failed");
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"CAP END"}));
    // A server that goes on asking gets nothing more: the exchange never starts again.
    fake->feed("AUTHENTICATE +");
    fake->feed(":irc.example.net 904 me :SASL authentication failed");
    EXPECT_EQ(fake->takeSent(), QByteArrayList{});
    EXPECT_EQ(events->take(),
              (QByteArrayList{"OnNegotiationNote SASL authentication failed: SASL authentication failed"}));
    fake->feed(":irc.example.net 001 me :Welcome");
    EXPECT_EQ(irc.State(), irsOnline);
}

TEST_F(Sasl, ARequiredLoginThatFailsDisconnects)
{
    recordEvents({"OnSend", "OnRaw", "OnReceive", "OnCapsChanged", "OnSystem", "OnConnect"});
    irc.SaslRequired = true;
    startAuthentication("PLAIN");
    fake->feed(":irc.example.net 904 me :SASL authentication failed");
    EXPECT_EQ(irc.State(), irsDisconnected);
    EXPECT_TRUE(
        events->has("OnNegotiationNote SASL authentication is required for this server: disconnecting"));
    EXPECT_TRUE(events->has("OnDisconnected"));
}

TEST_F(Sasl, ExternalSendsAnEmptyResponse)
{
    startAuthentication("EXTERNAL");
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"AUTHENTICATE EXTERNAL"}));
    fake->feed("AUTHENTICATE +");
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"AUTHENTICATE +"}));
    fake->feed(":irc.example.net 903 me :SASL authentication successful");
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"CAP END"}));
}

TEST_F(Sasl, AMechanismTheServerDoesNotOfferIsNotTried)
{
    recordEvents({"OnSend", "OnRaw", "OnReceive", "OnCapsChanged", "OnSystem", "OnConnect", "OnStateChange"});
    irc.SaslMechanism = "PLAIN";
    connectOffering("sasl=EXTERNAL");
    fake->feed(":irc.example.net CAP me ACK :sasl");
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"CAP END"}));
    EXPECT_EQ(
        events->take(),
        (QByteArrayList{"OnNegotiationNote SASL: the server does not offer PLAIN (it offers EXTERNAL)"}));
}

TEST_F(Sasl, LongResponsesGoInChunksOf400)
{
    irc.SaslAccount = "a";
    // 1 + 1 + 1 + 1 + 296 bytes: base64 of 300 bytes is exactly 400 characters.
    irc.SaslPassword = QByteArray(296, 'p');
    startAuthentication("PLAIN");
    fake->takeSent();
    fake->feed("AUTHENTICATE +");
    const QByteArrayList sent = fake->takeSent();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].size(), QByteArray("AUTHENTICATE ").size() + 400);
    EXPECT_EQ(sent[1], "AUTHENTICATE +");
    irc.Connect();
    irc.SaslPassword = QByteArray(400, 'p');
    startAuthentication("PLAIN");
    fake->takeSent();
    fake->feed("AUTHENTICATE +");
    EXPECT_EQ(fake->takeSent().size(), 2); // 404 bytes: 400 and 140 characters
}

// RFC 7677's example exchange (user "user", password "pencil").
const QByteArray kNonce = "rOprNGfwEbeRWgbNEkqO";
const QByteArray kServerFirst =
    "r=rOprNGfwEbeRWgbNEkqO%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096";
const QByteArray kClientFinal = "c=biws,r=rOprNGfwEbeRWgbNEkqO%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0,p="
                                "dHzbZapWIk4jUhN+Ute9ytag9zjfMHgsqmmiz7AndVQ=";
const QByteArray kServerFinal = "v=6rriTRBi23WpRR/wtup+mMhUZUn/dB5nLTJRsjl95G4=";

TEST(ScramSha256, Rfc7677Vector)
{
    ScramSha256 scram("user", "pencil", kNonce);
    EXPECT_EQ(scram.ClientFirst(), "n,,n=user,r=rOprNGfwEbeRWgbNEkqO");
    EXPECT_EQ(scram.ClientFinal(kServerFirst), kClientFinal);
    EXPECT_TRUE(scram.VerifyServerFinal(kServerFinal));
}

TEST(ScramSha256, DishonestOrMalformedServersAreRefused)
{
    struct Case
    {
        const char *name;
        QByteArray serverFirst;
        QByteArray serverFinal; // checked only when the first step passes
        const char *error;
    };
    const Case cases[] = {
        {"nonce not continued", "r=other,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096", {}, "nonce"},
        {"nonce not extended", "r=" + kNonce + ",s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096", {}, "nonce"},
        {"no salt", "r=" + kNonce + "x,i=4096", {}, "malformed"},
        {"huge iteration count", "r=" + kNonce + "x,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=99999999", {}, "iteration"},
        {"zero iterations", "r=" + kNonce + "x,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=0", {}, "iteration"},
        {"mandatory extension", "m=ext,r=" + kNonce + "x,s=W22ZaJ0SNY7soEsUEjb6gQ==,i=1", {}, "extension"},
        {"wrong server signature", kServerFirst, "v=AAAA", "prove"},
        {"server error", kServerFirst, "e=invalid-proof", "invalid-proof"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScramSha256 scram("user", "pencil", kNonce);
        scram.ClientFirst();
        const QByteArray final = scram.ClientFinal(c.serverFirst);
        if (c.serverFinal.isEmpty()) {
            EXPECT_EQ(final, QByteArray());
        } else {
            ASSERT_FALSE(final.isEmpty());
            EXPECT_FALSE(scram.VerifyServerFinal(c.serverFinal));
        }
        EXPECT_THAT(scram.Error().toStdString(), HasSubstr(c.error));
    }
    EXPECT_EQ(ScramSha256::SaslName("a=b,c"), "a=3Db=2Cc");
}

// SASLprep (RFC 4013), its examples and the rules it names.
TEST(ScramSha256, PasswordsAreSaslPrepared)
{
    struct Row
    {
        const char *name;
        QByteArray in;
        std::optional<QByteArray> out;
    };
    const Row rows[] = {
        {"SoftHyphenMappedToNothing", "I\xC2\xADX", QByteArray("IX")},
        {"Plain", "user", QByteArray("user")},
        {"CaseKept", "USER", QByteArray("USER")},
        {"OrdinalIndicatorNfkc", "\xC2\xAA", QByteArray("a")},
        {"RomanNumeralNfkc", "\xE2\x85\xA8", QByteArray("IX")},
        {"NoBreakSpaceIsABlank",
         "a\xC2\xA0"
         "b",
         QByteArray("a b")},
        {"ControlProhibited", "\x07", std::nullopt},
        {"PrivateUseProhibited", "x\xEE\x80\x80", std::nullopt},
        {"MixedDirectionsProhibited",
         "\xD8\xA7"
         "1",
         std::nullopt},
        {"RightToLeftAlone", "\xD8\xA7\xD8\xA8", QByteArray("\xD8\xA7\xD8\xA8")},
        {"NotUtf8KeptAsIs", "\xFF\xFE", QByteArray("\xFF\xFE")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ScramSha256::SaslPrep(row.in), row.out) << row.name;
}

TEST_F(Sasl, AScramPasswordThatSaslprepRefusesIsNotTried)
{
    recordEvents({"OnSend", "OnRaw", "OnReceive", "OnCapsChanged"});
    irc.SaslPassword = "bad\x07";
    startAuthentication("SCRAM-SHA-256", "sasl=SCRAM-SHA-256");
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"CAP END"}));
    EXPECT_TRUE(
        events->has("OnNegotiationNote SASL: the password holds characters SCRAM-SHA-256 does not allow"));
}

TEST_F(Sasl, ScramSha256AgainstTheKnownExchange)
{
    irc.SaslAccount = "user";
    irc.SaslPassword = "pencil";
    irc.ScramNonce = kNonce;
    startAuthentication("SCRAM-SHA-256", "sasl=PLAIN,SCRAM-SHA-256");
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"AUTHENTICATE SCRAM-SHA-256"}));
    fake->feed("AUTHENTICATE +");
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"AUTHENTICATE " + b64("n,,n=user,r=" + kNonce)}));
    fake->feed("AUTHENTICATE " + b64(kServerFirst));
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"AUTHENTICATE " + b64(kClientFinal)}));
    fake->feed("AUTHENTICATE " + b64(kServerFinal));
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"AUTHENTICATE +"}));
    fake->feed(":irc.example.net 903 me :SASL authentication successful");
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"CAP END"}));
}

TEST_F(Sasl, ScramWithAForgedServerSignatureIsAborted)
{
    recordEvents({"OnSend", "OnRaw", "OnReceive", "OnCapsChanged", "OnSystem", "OnConnect", "OnStateChange"});
    irc.SaslAccount = "user";
    irc.SaslPassword = "pencil";
    irc.ScramNonce = kNonce;
    startAuthentication("SCRAM-SHA-256");
    fake->feed("AUTHENTICATE +");
    fake->feed("AUTHENTICATE " + b64(kServerFirst));
    fake->takeSent();
    fake->feed("AUTHENTICATE " + b64("v=AAAAAAAA"));
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"AUTHENTICATE *", "CAP END"}));
    EXPECT_EQ(
        events->take(),
        (QByteArrayList{"OnNegotiationNote SASL: the server could not prove that it knows the password"}));
}

TEST_F(Sasl, AnAbortedExchangeGoesOnUnauthenticated)
{
    startAuthentication("PLAIN");
    fake->takeSent();
    fake->feed(":irc.example.net 906 me :SASL authentication aborted");
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"CAP END"}));
    fake->feed(":irc.example.net 001 me :Welcome");
    EXPECT_EQ(irc.State(), irsOnline);
}

TEST_F(Sasl, AServerThatNeverAnswersIsAbortedByTheTimeOut)
{
    recordEvents({"OnSend", "OnRaw", "OnReceive", "OnCapsChanged", "OnSystem", "OnConnect", "OnStateChange"});
    irc.CapTimeout = 30;
    startAuthentication("PLAIN");
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"AUTHENTICATE PLAIN"}));
    ASSERT_TRUE(kivo::test::waitUntil([&] { return !irc.CapNegotiating(); }));
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"AUTHENTICATE *", "CAP END"}));
    EXPECT_EQ(events->take(), (QByteArrayList{"OnNegotiationNote SASL authentication timed out"}));
}

TEST_F(Sasl, AnOversizedServerMessageIsRefused)
{
    startAuthentication("SCRAM-SHA-256");
    fake->takeSent();
    const QByteArray chunk = "AUTHENTICATE " + QByteArray(400, 'A');
    for (int i = 0; i < 30; ++i)
        fake->feed(chunk);
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"AUTHENTICATE *", "CAP END"}));
}

} // namespace

// The capability extensions against the socketless fake server: what they tell of users,
// MONITOR, own echoes, labeled replies, batches and STS.
#include "irc/support/ircenginetest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kivo::irc;
using kivo::test::IrcEngineTest;

namespace {

class Extensions : public IrcEngineTest
{
protected:
    Extensions() { irc.CapNegotiation = true; }

    // Registers with `caps` offered and acknowledged, in #c with bob.
    void online(const QByteArray &caps, const QByteArray &isupport = {})
    {
        irc.Connect();
        fake->feed(":irc.example.net CAP * LS :" + caps);
        fake->feed(":irc.example.net CAP me ACK :" + caps);
        fake->feed(":irc.example.net 001 me :Welcome");
        if (!isupport.isEmpty())
            fake->feed(":irc.example.net 005 me " + isupport + " :are supported by this server");
        fake->feed(":me!u@h JOIN #c");
        fake->feed(":irc.example.net 353 me = #c :me bob");
        fake->takeSent();
    }
};

struct IdentityRow
{
    const char *name;
    const char *line;
    QByteArrayList events;
    const char *bobAfter; // "account|real name|away(0/1)|address"
};

class Identity : public Extensions, public ::testing::WithParamInterface<IdentityRow>
{
};

TEST_P(Identity, LinesUpdateTheUserAndRaiseTheirEvent)
{
    const IdentityRow &row = GetParam();
    online("away-notify account-notify account-tag extended-join chghost setname invite-notify message-tags");
    auto &recorder = recordEvents({"OnSend", "OnRaw", "OnReceive", "OnChannelUpdate"});
    fake->feed(row.line);
    EXPECT_EQ(recorder.take(), row.events);
    TIdIRCUser *bob = irc.Users().Find("bob");
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->Account() + '|' + bob->RealName() + '|' + (bob->IsAway ? '1' : '0') + '|' + bob->Address,
              row.bobAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Identity,
    ::testing::Values(
        IdentityRow{
            "AwayWithText", ":bob!b@h AWAY :gone fishing", {"OnAwayChanged bob 1 [gone fishing]"}, "||1|b@h"},
        IdentityRow{"Back", ":bob!b@h AWAY", {"OnAwayChanged bob 0 []"}, "||0|b@h"},
        IdentityRow{
            "AccountLogin", ":bob!b@h ACCOUNT bobby", {"OnAccountChanged bob [bobby]"}, "bobby||0|b@h"},
        IdentityRow{"AccountLogout", ":bob!b@h ACCOUNT *", {}, "||0|b@h"},
        IdentityRow{"AccountTag",
                    "@account=bobby :bob!b@h PRIVMSG #c :hi",
                    {"OnAccountChanged bob [bobby]", "OnMessage bob #c hi"},
                    "bobby||0|b@h"},
        IdentityRow{"Chghost",
                    ":bob!b@h CHGHOST bee new.host",
                    {"OnHostChanged bob b@h bee@new.host"},
                    "||0|bee@new.host"},
        IdentityRow{
            "Setname", ":bob!b@h SETNAME :Robert B", {"OnRealNameChanged bob [Robert B]"}, "|Robert B|0|b@h"},
        IdentityRow{"WhoSaysAway",
                    ":irc.example.net 352 me #c b h irc.example.net bob G :0 Robert",
                    {"OnAwayChanged bob 1 []", "OnSystem srv:irc.example.net 352 WHO [#c b h bob G]"},
                    "|Robert|1|"},
        IdentityRow{
            "InviteOfAnother", ":bob!b@h INVITE carol #c", {"OnInviteNotify bob carol #c"}, "||0|b@h"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Extensions, ExtendedJoinCarriesAccountAndRealName)
{
    online("extended-join");
    auto &recorder = recordEvents({"OnSend", "OnRaw", "OnReceive", "OnChannelUpdate", "OnJoin"});
    QByteArrayList joined;
    irc.OnJoin = [&](TIdIRC *, TIdIRCUser *u, TIdIRCChannel *) {
        joined.append(u->Nick + '|' + u->Account() + '|' + u->RealName());
    };
    fake->feed(":carol!c@h JOIN #c carolacct :Carol C");
    fake->feed(":dave!d@h JOIN #c * :Dave D");
    EXPECT_EQ(recorder.take(), (QByteArrayList{"OnAccountChanged carol [carolacct]"}));
    EXPECT_EQ(joined, (QByteArrayList{"carol|carolacct|Carol C", "dave||Dave D"}));
}

// Without invite-notify, and for our own invitation, INVITE is the classic event.
TEST_F(Extensions, OnlyAnInvitationOfOursIsOne)
{
    online("message-tags");
    auto &recorder = recordEvents({"OnSend", "OnRaw", "OnReceive", "OnChannelUpdate"});
    fake->feed(":bob!b@h INVITE me #d");
    fake->feed(":bob!b@h INVITE carol #c");
    EXPECT_EQ(recorder.take(), (QByteArrayList{"OnInvite bob #d"}));
}

TEST_F(Extensions, MonitorWatchesTheNicksWithinTheServersLimit)
{
    irc.SetMonitorNicks({"alice", "bob", "ALICE", "carol"});
    EXPECT_EQ(irc.MonitorNicks(), (QByteArrayList{"alice", "bob", "carol"}));
    irc.Connect();
    fake->feed(":irc.example.net CAP * LS :multi-prefix");
    fake->feed(":irc.example.net CAP me ACK :multi-prefix");
    fake->feed(":irc.example.net 001 me :Welcome");
    fake->takeSent();
    fake->feed(":irc.example.net 005 me MONITOR=2 :are supported by this server");
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"MONITOR + alice,bob"}));
    EXPECT_EQ(irc.MonitorLimit(), 2);
    irc.SetMonitorNicks({"bob", "dave"});
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"MONITOR - alice,carol", "MONITOR + dave"}));

    auto &recorder = recordEvents({"OnSend", "OnRaw", "OnReceive"});
    fake->feed(":irc.example.net 730 me :bob!b@h.example,dave!d@h");
    fake->feed(":irc.example.net 731 me :dave");
    fake->feed(":irc.example.net 734 me 2 erin :Monitor list is full.");
    EXPECT_EQ(recorder.take(),
              (QByteArrayList{"OnMonitor bob b@h.example 1", "OnMonitor dave d@h 1", "OnMonitor dave  0",
                              "OnSystem srv:irc.example.net 734 MONITOR [erin Monitor list is full.]"}));
}

TEST_F(Extensions, MonitorIsNotSentWithoutNegotiation)
{
    irc.CapNegotiation = false;
    irc.SetMonitorNicks({"alice"});
    connectOnline();
    fake->feed(":irc.example.net 005 me MONITOR=100 :are supported by this server");
    EXPECT_EQ(fake->takeSent(), QByteArrayList{});
}

TEST_F(Extensions, OwnEchoesAreToldAsEchoesOnly)
{
    online("echo-message");
    auto &recorder = recordEvents({"OnSend", "OnRaw", "OnReceive", "OnChannelUpdate"});
    fake->feed(":me!u@h PRIVMSG #c :my own line");
    fake->feed(":me!u@h PRIVMSG bob :\001ACTION waves\001");
    fake->feed(":me!u@h PRIVMSG bob :\001VERSION\001");
    EXPECT_EQ(recorder.take(), (QByteArrayList{"OnOwnEcho #c 0 my own line", "OnOwnEcho bob 1 waves"}));
    EXPECT_EQ(fake->takeSent(), QByteArrayList{}) << "our own query is not answered";
}

TEST_F(Extensions, LabeledRepliesAreTiedToTheLineThatAsked)
{
    online("labeled-response batch message-tags");
    const QByteArray label = irc.SendLabeled("WHOIS bob");
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"@label=" + label + " WHOIS bob"}));
    EXPECT_EQ(irc.LabeledRequest(label), "WHOIS bob");
    QByteArrayList seen;
    irc.OnSystem = [&](TIdIRC *s, TIdIRCUser *, int, const QByteArray &, const QByteArray &) {
        seen.append(s->CurrentLabel() + '>' + s->LabeledRequest(s->CurrentLabel()));
    };
    fake->feed("@label=" + label + " :irc.example.net BATCH +w1 labeled-response");
    fake->feed("@batch=w1 :irc.example.net 311 me bob b h * :Bob");
    fake->feed("@batch=w1 :irc.example.net 318 me bob :End of /WHOIS list.");
    fake->feed(":irc.example.net 372 me :- not a reply");
    fake->feed(":irc.example.net BATCH -w1");
    EXPECT_EQ(seen, (QByteArrayList{label + ">WHOIS bob", label + ">WHOIS bob", ">"}));
    EXPECT_EQ(irc.LabeledRequest(label), "") << "the batch ended the reply";

    // One line as the whole reply, and an ACK.
    const QByteArray second = irc.SendLabeled("MODE #c");
    const QByteArray third = irc.SendLabeled("PONG x");
    fake->takeSent();
    fake->feed("@label=" + second + " :irc.example.net 324 me #c +nt");
    fake->feed("@label=" + third + " :irc.example.net ACK");
    EXPECT_EQ(irc.LabeledRequest(second), "");
    EXPECT_EQ(irc.LabeledRequest(third), "");

    // Without the capability the line goes out as it is.
    fake->feed(":irc.example.net CAP me ACK :-labeled-response");
    EXPECT_EQ(irc.SendLabeled("WHOIS bob"), "");
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"WHOIS bob"}));
}

TEST_F(Extensions, BatchesAreToldWhenTheyOpenAndClose)
{
    online("batch");
    auto &recorder = recordEvents({"OnSend", "OnRaw", "OnReceive", "OnChannelUpdate"});
    fake->feed(":irc.example.net BATCH +j1 netjoin hub.example leaf.example");
    fake->feed("@batch=j1 :erin!e@h JOIN #c");
    fake->feed(":irc.example.net BATCH -j1");
    fake->feed(":irc.example.net BATCH -j1");
    EXPECT_EQ(recorder.take(),
              (QByteArrayList{"OnBatch +j1 netjoin hub.example leaf.example", "OnJoin erin #c",
                              "OnBatch -j1 netjoin hub.example leaf.example"}));
}

TEST_F(Extensions, AnStsUpgradeStopsTheNegotiation)
{
    QByteArrayList policies;
    irc.OnStsPolicy = [&](TIdIRC *, int port, qint64 duration, bool &upgrade) {
        policies.append(QByteArray::number(port) + ' ' + QByteArray::number(duration));
        upgrade = port > 0;
    };
    irc.Connect();
    fake->takeSent();
    fake->feed(":irc.example.net CAP * LS :multi-prefix sts=port=6697,duration=300");
    EXPECT_EQ(fake->takeSent(), QByteArrayList{}) << "no REQ, no END";
    EXPECT_FALSE(irc.CapNegotiating());
    EXPECT_EQ(policies, QByteArrayList{"6697 300"});
    // Without a port (a TLS connection's policy), the negotiation goes on.
    irc.Connect();
    fake->takeSent();
    fake->feed(":irc.example.net CAP * LS :multi-prefix sts=duration=60");
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"CAP REQ :multi-prefix"}));
}

TEST(StsPolicy, ValuesAreReadAsFarAsTheyMakeSense)
{
    struct Row
    {
        const char *value;
        int port;
        qint64 duration;
    };
    for (const Row &row :
         {Row{"port=6697,duration=300", 6697, 300}, Row{"duration=0", 0, 0},
          Row{"PORT=7000,preload,duration=x", 7000, -1}, Row{"port=70000,duration=-5", 0, -1}, Row{"", 0, -1},
          Row{"port=,=5,duration=99999999999999", 0, -1}}) {
        int port = -2;
        qint64 duration = -2;
        TIdIRC::ParseStsPolicy(row.value, port, duration);
        EXPECT_EQ(port, row.port) << row.value;
        EXPECT_EQ(duration, row.duration) << row.value;
    }
}

} // namespace

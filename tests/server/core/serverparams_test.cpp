// Reply 005 pairs, nick-prefix ranks and the network name of the welcome.
#include "server/core/serverparams.h"

#include "support/qtprinters.h"

#include <gtest/gtest.h>

using namespace kivo::server;

namespace {

TEST(ServerParams, ReadsPairsAndPrefixFromA005)
{
    ServerParamList params;
    PrefixRanks ranks;
    const bool prefix = ReadServerParams(
        "me CHANTYPES=# EXCEPTS PREFIX=(qaohv)~&@%+ NETWORK=Example :are supported by this server", params,
        ranks);
    EXPECT_TRUE(prefix);
    EXPECT_EQ(params.Get("CHANTYPES"), "#");
    EXPECT_EQ(params.Get("prefix"), "(qaohv)~&@%+");
    EXPECT_EQ(params.Get("Network"), "Example");
    EXPECT_EQ(params.Get("EXCEPTS"), "");
    EXPECT_EQ(ranks.modes, "qaohv");
    EXPECT_EQ(ranks.symbols, "~&@%+");
    EXPECT_EQ(params.Get("*_PREFIXM"), "qaohv");
    EXPECT_EQ(params.Get("*_PREFIXC"), "~&@%+");
}

TEST(ServerParams, KeepsArrivalOrderAndUpperCasedNames)
{
    ServerParamList params;
    PrefixRanks ranks;
    ReadServerParams("me chantypes=# network=A :are supported", params, ranks);
    ReadServerParams("me NETWORK=B :are supported", params, ranks);
    QList<QByteArray> names;
    for (const auto &e : params.Entries())
        names.append(e.first);
    EXPECT_EQ(names, (QList<QByteArray>{"CHANTYPES", "*_PREFIXM", "*_PREFIXC", "NETWORK"}));
    EXPECT_EQ(params.Get("network"), "B");
}

TEST(ServerParams, AWordWithoutEqualsFirstStillLetsLaterPairsIn)
{
    ServerParamList params;
    PrefixRanks ranks;
    EXPECT_FALSE(ReadServerParams("me WHOX SAFELIST MODES=4 :are supported", params, ranks));
    EXPECT_EQ(params.Get("MODES"), "4");
    EXPECT_EQ(ranks.modes, "qohv"); // untouched without PREFIX
}

TEST(ServerParams, StopsAtTheFirstTextWithoutEquals)
{
    ServerParamList params;
    PrefixRanks ranks;
    ReadServerParams("me A=1 :trailing words", params, ranks);
    EXPECT_EQ(params.Get("A"), "1");
    EXPECT_EQ(params.Entries().size(), 3); // A and the two prefix entries
}

TEST(ServerParams, LastPairWithoutBlankAfterIt)
{
    ServerParamList params;
    PrefixRanks ranks;
    ReadServerParams("me TOPICLEN=390", params, ranks);
    EXPECT_EQ(params.Get("TOPICLEN"), "390");
}

TEST(ServerParams, HoldsAtMostMaxEntriesNamesButStillUpdatesKnownOnes)
{
    ServerParamList params;
    PrefixRanks ranks;
    bool full = false;
    ReadServerParams("me KNOWN=1", params, ranks, &full);
    EXPECT_FALSE(full);
    for (int i = 0; !full && i < 2 * ServerParamList::MaxEntries; ++i)
        ReadServerParams("me P" + QByteArray::number(i) + "=x :are supported", params, ranks, &full);
    EXPECT_TRUE(full);
    EXPECT_EQ(params.Entries().size(), ServerParamList::MaxEntries);
    EXPECT_FALSE(params.Set("ANOTHER", "y"));
    EXPECT_EQ(params.Get("ANOTHER"), "");
    EXPECT_TRUE(params.Set("known", "2"));
    EXPECT_EQ(params.Get("Known"), "2");
}

TEST(ServerParams, ALongLineOfSkippedWordsIsReadToItsEnd)
{
    ServerParamList params;
    PrefixRanks ranks;
    QByteArray line = "me";
    for (int i = 0; i < 2000; ++i)
        line += " WORD";
    line += " LAST=1";
    ReadServerParams(line, params, ranks);
    EXPECT_EQ(params.Get("LAST"), "1");
}

TEST(PrefixRanks, SymbolForALetter)
{
    PrefixRanks ranks;
    EXPECT_EQ(ranks.SymbolFor('o'), "@");
    EXPECT_EQ(ranks.SymbolFor('v'), "+");
    EXPECT_EQ(ranks.SymbolFor('x'), "");
    ranks.modes = "ov";
    ranks.symbols = "@"; // a server that gave fewer symbols than letters
    EXPECT_EQ(ranks.SymbolFor('v'), "");
}

struct WelcomeRow
{
    const char *name;
    const char *content;
    bool found;
    const char *network;
};

class WelcomeTest : public ::testing::TestWithParam<WelcomeRow>
{
};

TEST_P(WelcomeTest, NetworkName)
{
    bool found = false;
    EXPECT_EQ(NetworkNameFromWelcome(GetParam().content, &found), QByteArray(GetParam().network));
    EXPECT_EQ(found, GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WelcomeTest,
    ::testing::Values(WelcomeRow{"TwoWords", "me :Welcome to the Example IRC Network, nick", true,
                                 "Example IRC"},
                      WelcomeRow{"AnyCase", "me :WELCOME TO THE libera NETWORK me", true, "libera"},
                      WelcomeRow{"NoNetworkWord", "me :Welcome to the Internet Relay Chat me", false, ""},
                      WelcomeRow{"NoWelcome", "me :Hello", false, ""},
                      WelcomeRow{"NetworkRightAway", "me :Welcome to the Network", true, ""}),
    [](const ::testing::TestParamInfo<WelcomeRow> &info) { return std::string(info.param.name); });

} // namespace

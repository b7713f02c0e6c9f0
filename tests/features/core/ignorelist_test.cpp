#include "features/core/ignorelist.h"

#include "support/text.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kivo {
namespace {

using kivo::test::fileBytes;

struct MatchCase
{
    const char *name;
    const char *nick;
    const char *address;
    bool ignored;
};

class IgnoreMatch : public ::testing::TestWithParam<MatchCase>
{
};

TEST_P(IgnoreMatch, FollowsTheRules)
{
    QTemporaryDir dir;
    IgnoreList list(dir.path());
    list.addMask("example.org");
    list.add("bob", "bobuser@bob.host");
    const MatchCase &c = GetParam();
    EXPECT_EQ(list.IsIgnored(c.nick, c.address), c.ignored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IgnoreMatch,
    ::testing::Values(MatchCase{"MaskInsideAddressAnyCase", "carol", "c@Mail.EXAMPLE.Org", true},
                      MatchCase{"MaskEqualsAddress", "carol", "example.org", true},
                      MatchCase{"NickAnyCase", "BOB", "x@elsewhere", true},
                      MatchCase{"OtherNickWithNickRuleMask", "robert", "BOBUSER@bob.host", true},
                      MatchCase{"NickOnlyCheckOfMaskRule", "carol", "", false},
                      MatchCase{"NickOnlyCheckOfNickRule", "Bob", "", true},
                      MatchCase{"NobodyElse", "dave", "d@example.net", false},
                      MatchCase{"MaskMarkerIsNoNick", ">maskonly", "m@other.net", false},
                      MatchCase{"ALineWithoutSenderIsNoMatchOfAMaskRule", "", "", false},
                      MatchCase{"AServerWithoutAddressIsNoMatchOfAMaskRule", "irc.example.org", "", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(IgnoreList, EmptyListIgnoresNobody)
{
    QTemporaryDir dir;
    IgnoreList list(dir.path());
    EXPECT_TRUE(list.load());
    EXPECT_FALSE(list.IsIgnored("bob", "b@host"));
    EXPECT_FALSE(list.IsIgnored("", ""));
}

TEST(IgnoreList, EditsAreWrittenAtOnceAndReadBack)
{
    QTemporaryDir dir;
    // This subfolder does not exist yet, so the first edit has to create it.
    IgnoreList list(dir.path() + QStringLiteral("/new"));
    ASSERT_TRUE(list.add("bob", "u@h"));
    ASSERT_TRUE(list.addMask("example.org"));
    ASSERT_TRUE(list.add("carol", "c@h"));
    EXPECT_EQ(fileBytes(list.filePath()), "bob\r\nu@h\r\n>maskonly\r\nexample.org\r\ncarol\r\nc@h\r\n");

    // With three rules the valid indexes are 0 to 2; a refused index must leave list and file
    // alone.
    EXPECT_FALSE(list.remove(3));
    EXPECT_FALSE(list.remove(-1));
    ASSERT_TRUE(list.remove(0));
    const QList<IgnoreRule> expected{{">maskonly", "example.org"}, {"carol", "c@h"}};
    EXPECT_EQ(list.rules(), expected);

    IgnoreList again(dir.path() + QStringLiteral("/new"));
    EXPECT_TRUE(again.load());
    EXPECT_EQ(again.rules(), expected);
    EXPECT_FALSE(again.IsIgnored("bob", "u@h"));

    // Removing from the end keeps index 0 valid for the second call.
    ASSERT_TRUE(again.remove(1));
    ASSERT_TRUE(again.remove(0));
    EXPECT_EQ(fileBytes(again.filePath()), "");
}

TEST(IgnoreList, RefusesRulesThatCouldNotBeReadBack)
{
    QTemporaryDir dir;
    IgnoreList list(dir.path());
    // An empty mask would be contained in any address and so ignore everybody.
    EXPECT_FALSE(list.addMask(""));
    EXPECT_FALSE(list.add("bob", "has blank"));
    EXPECT_FALSE(list.add("", "u@h"));
    EXPECT_TRUE(list.rules().isEmpty());
    EXPECT_FALSE(list.IsIgnored("anyone", "any@host"));
}

} // namespace
} // namespace kivo

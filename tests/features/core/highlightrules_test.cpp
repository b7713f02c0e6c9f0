/*
 * Parses stored rule lines of the form word,where,colour and checks how a loaded set of them
 * judges a message. The match tests call reload first and then ask MatchHighlight about one nick
 * and text; the parse tests use fromText and toText without a rule set. A where of 0 covers nick
 * and message, 1 the nick, 2 the message.
 */
#include "features/core/highlightrules.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

struct MatchCase
{
    const char *name;
    QByteArray nick;
    QByteArray text;
    // Kept apart from the colour because 0 is also the colour of a real hit, as for the bob rule.
    bool found;
    int colour;
    const char *word;
};

class HighlightMatch : public ::testing::TestWithParam<MatchCase>
{
};

TEST_P(HighlightMatch, FirstMatchingRuleDecides)
{
    HighlightRules rules;
    // The order matters: the text Hello contains both ell and hello, and gives colour 5 because
    // ell comes first. As a nick, HeLLo passes over that message-only rule and gets 12.
    rules.reload({QStringLiteral("bob,1,0"), QStringLiteral("ell,2,5"), QStringLiteral("hello,0,12"),
                  QStringLiteral("zoë,2,3")});
    const MatchCase &c = GetParam();
    const HighlightHit hit = rules.MatchHighlight(c.nick, c.text);
    EXPECT_EQ(hit.found, c.found);
    EXPECT_EQ(hit.colour, c.colour);
    EXPECT_EQ(hit.word, QByteArray(c.word));
}

// The byte 0xCB before a space is not valid UTF-8, so that text matches zoë only when it is read
// as Windows-1252, where the byte is Ë.
INSTANTIATE_TEST_SUITE_P(
    Cases, HighlightMatch,
    ::testing::Values(MatchCase{"NickOnlyRuleOnSender", "BOB", "hi all", true, 0, "bob"},
                      MatchCase{"NickOnlyRuleNotOnMention", "carol", "talking about bob", false, 0, ""},
                      MatchCase{"MessageSubstringAnyCase", "carol", "Hello", true, 5, "ell"},
                      MatchCase{"MessageOnlyRuleNotOnNick", "ell", "nothing", false, 0, ""},
                      MatchCase{"NickAndMessageRuleOnNick", "HeLLo", "x", true, 12, "hello"},
                      MatchCase{"Utf8Word", "carol", "ZOË rocks", true, 3, "zoë"},
                      MatchCase{"Windows1252Text", "carol", "ZO\xcb rocks", true, 3, "zoë"},
                      MatchCase{"NoRuleMatches", "dave", "good morning", false, 0, ""}),
    [](const auto &info) { return std::string(info.param.name); });

struct ParseCase
{
    const char *name;
    const char *text;
    HighlightRule rule;
};

class HighlightParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(HighlightParse, ReadsStoredForm)
{
    EXPECT_EQ(HighlightRule::fromText(QString::fromUtf8(GetParam().text)), GetParam().rule);
}

// A bad number becomes 0 and the word is kept. Colour 16 is accepted and 17 is not; where 2 is
// accepted and 3 is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, HighlightParse,
    ::testing::Values(ParseCase{"Plain", "hello,0,5", {QStringLiteral("hello"), 0, 5}},
                      ParseCase{"QuotedWord", "\"good night\",2,16", {QStringLiteral("good night"), 2, 16}},
                      ParseCase{"NotNumbers", "x,abc,zz", {QStringLiteral("x"), 0, 0}},
                      ParseCase{"OutOfRange", "x,3,17", {QStringLiteral("x"), 0, 0}},
                      ParseCase{"Negative", "x,-1,-4", {QStringLiteral("x"), 0, 0}},
                      ParseCase{"WordOnly", "x", {QStringLiteral("x"), 0, 0}},
                      ParseCase{"Empty", "", {QString(), 0, 0}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HighlightRules, StoredFormRoundTrips)
{
    const HighlightRule rule{QStringLiteral("a, \"b\""), 1, 9};
    EXPECT_EQ(HighlightRule::fromText(rule.toText()), rule);
    EXPECT_EQ(HighlightRule({QStringLiteral("hello"), 0, 5}).toText(), QStringLiteral("hello,0,5"));
}

// Any text contains the empty string, so a plain substring test would highlight whatever is said.
// Nicks are compared whole, which leaves the empty nick as a match.
TEST(HighlightRules, EmptyWordMatchesOnlyAnEmptyNick)
{
    HighlightRules rules;
    rules.reload({QStringLiteral(",0,2")});
    EXPECT_FALSE(rules.MatchHighlight("bob", "anything").found);
    EXPECT_TRUE(rules.MatchHighlight("", "anything").found);
}

TEST(HighlightRules, RulesAfterTheLimitAreNotLoaded)
{
    QStringList texts;
    for (int i = 0; i < HighlightRules::maxRules; ++i)
        texts.append(QStringLiteral("word%1,2,0").arg(i));
    // One entry past the limit. The text queried below contains this word and no wordN, so a hit
    // would mean it had been loaded.
    texts.append(QStringLiteral("last,2,0"));
    HighlightRules rules;
    rules.reload(texts);
    EXPECT_EQ(rules.rules().size(), HighlightRules::maxRules);
    EXPECT_FALSE(rules.MatchHighlight("bob", "the last one").found);
    EXPECT_TRUE(rules.MatchHighlight("bob", "WORD255").found);
}

} // namespace
} // namespace kivo

// Message tags: the tags part is split off in front of the classic tokenizer and unescaped.
#include "irc/ircline.h"
#include "irc/irctags.h"
#include "irc/vectors/msgsplit_tags.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

using namespace kivo::irc;

namespace {

IrcLine tokenized(const QByteArray &text)
{
    IrcLine line;
    line.SetLine(text.constData(), text.size());
    line.Tokenize();
    return line;
}

// Every vector with tags: the tags, the source, the verb and the parameters. A verb that ends
// the line comes out as the classic tokenizer gives a command without a blank after it: an
// empty Command with the word in slot 2.
TEST(MessageTags, IrcdocsSplitVectorsWithTags)
{
    for (const auto &c : kivo::test::vectors::kMsgSplitTagCases) {
        SCOPED_TRACE(c.input);
        const IrcLine line = tokenized(c.input);
        ASSERT_EQ(line.Tags.Count(), static_cast<int>(c.tags.size()));
        int i = 0;
        for (const auto &[key, value] : c.tags) {
            EXPECT_EQ(line.Tags.Items()[i].first, QByteArray(key));
            EXPECT_EQ(line.Tags.Value(key), QByteArray(value)) << key;
            EXPECT_TRUE(line.Tags.Has(key));
            ++i;
        }
        EXPECT_EQ(line.Params[0], QByteArray(c.source ? c.source : ""));
        const bool verbLast = line.Command.isEmpty();
        EXPECT_EQ(verbLast ? line.Params[2] : line.Command, QByteArray(c.verb));
        int slot = verbLast ? 3 : 2;
        for (const char *param : c.params)
            EXPECT_EQ(line.Params[slot++], QByteArray(param));
        EXPECT_EQ(line.Params[slot], QByteArray());
    }
}

TEST(MessageTags, TheLineWithoutItsTagsIsWhatTheClassicTokenizerSees)
{
    const IrcLine line = tokenized("@time=2027-01-04T12:00:00.000Z;msgid=abc  :bob!b@h PRIVMSG #c :hi there");
    EXPECT_EQ(line.CurrentLine, ":bob!b@h PRIVMSG #c :hi there");
    EXPECT_EQ(line.RawTags, "time=2027-01-04T12:00:00.000Z;msgid=abc");
    EXPECT_EQ(line.SenderNick, "bob");
    EXPECT_EQ(line.Command, "PRIVMSG");
    EXPECT_EQ(line.RawParams, "#c :hi there");
    EXPECT_EQ(line.Tags.Value("msgid"), "abc");
}

TEST(MessageTags, ALineWithoutTagsForgetsThoseOfThePreviousLine)
{
    IrcLine line;
    const QByteArray first = "@a=1 PING :x";
    line.SetLine(first.constData(), first.size());
    EXPECT_TRUE(line.Tags.Has("a"));
    const QByteArray second = "PING :y";
    line.SetLine(second.constData(), second.size());
    EXPECT_TRUE(line.Tags.IsEmpty());
    EXPECT_EQ(line.RawTags, "");
    EXPECT_EQ(line.CurrentLine, "PING :y");
}

TEST(MessageTags, BoundsDropTagsNeverTheLine)
{
    QByteArray many;
    for (int i = 0; i < 200; ++i)
        many += "k" + QByteArray::number(i) + "=v;";
    const IrcTags tags = IrcTags::Parse(many);
    EXPECT_EQ(tags.Count(), IrcTags::kMaxTags);
    EXPECT_EQ(tags.Value("k0"), "v");
    const IrcTags huge = IrcTags::Parse("a=" + QByteArray(20000, 'x'));
    EXPECT_EQ(huge.Value("a").size(), IrcTags::kMaxTagsBytes - 2);
    // Empty keys and a lone '@' are no tags.
    EXPECT_TRUE(IrcTags::Parse(";;=x;").IsEmpty());
    const IrcLine onlyAt = tokenized("@ PING :z");
    EXPECT_TRUE(onlyAt.Tags.IsEmpty());
    EXPECT_EQ(onlyAt.Command, "PING");
}

TEST(MessageTags, EscapeIsTheInverseOfUnescape)
{
    const QByteArray value("a;b c\\d\r\ne");
    EXPECT_EQ(IrcTags::Escape(value), "a\\:b\\sc\\\\d\\r\\ne");
    EXPECT_EQ(IrcTags::Unescape(IrcTags::Escape(value)), value);
    IrcTags tags;
    tags.Set("+typing", "active");
    tags.Set("label", "x y");
    EXPECT_EQ(tags.ToText(), "+typing=active;label=x\\sy");
}

} // namespace

namespace {

TEST(MessageTags, ValueIsComparesWithoutCopying)
{
    const kivo::irc::IrcTags tags = kivo::irc::IrcTags::Parse("account=bob;note=a\\sb;flag");
    EXPECT_TRUE(tags.ValueIs("account", "bob"));
    EXPECT_FALSE(tags.ValueIs("account", "bo"));
    EXPECT_TRUE(tags.ValueIs("note", "a b")) << "unescaped first";
    EXPECT_TRUE(tags.ValueIs("flag", ""));
    EXPECT_TRUE(tags.ValueIs("missing", ""));
    EXPECT_FALSE(tags.ValueIs("missing", "x"));
    kivo::irc::IrcTags changed = tags;
    changed.Set("account", "carol");
    EXPECT_TRUE(changed.ValueIs("account", "carol")) << "after a change the list answers";
}

} // namespace

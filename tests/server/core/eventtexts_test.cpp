// The lines of engine events: templates with their placeholders, colour roles, encoding.
#include "server/core/eventtexts.h"

#include "settings/settings.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

using namespace kivo;
using kivo::server::EventTexts;

namespace {

class EventTextsTest : public ::testing::Test
{
protected:
    settings s;
    ColorRoles roles = defaultColorRoles();
    EventTexts texts{s, roles};
    QByteArray c(ColorRole role) { return "\003" + QByteArray::number(roles[role]); }
};

TEST_F(EventTextsTest, DefaultTemplatesInTheirColours)
{
    const QByteArray setter = "op";
    struct Row
    {
        const char *name;
        QByteArray line;
        QByteArray expected;
    } rows[] = {
        {"join", texts.Join("bob", "#c"), c(cJoin) + "* bob has joined #c"},
        {"part", texts.Part("bob", "#c", "bye"), c(cPart) + "* bob has left #c (bye)"},
        {"quit", texts.Quit("bob", "gone"), c(cQuit) + "bob has quit IRC (gone)"},
        {"kick", texts.Kick("bob", "op", "out"), c(cKick) + "* bob has been kicked by op (out)"},
        {"kill", texts.Kill("bob", "spam", "oper"), c(cKick) + "* bob has been killed by oper (spam)"},
        {"nick", texts.Nick("bob", "rob"), c(cNick) + "* bob is now known as rob"},
        {"mode with setter", texts.ChannelMode("#c", "+nt", &setter, "o@h"),
         c(cMode) + "Channelmode for #c is +nt, set by op (o@h)"},
        {"mode without setter", texts.ChannelMode("#c", "+nt", nullptr, {}),
         c(cMode) + "Channelmode for #c is +nt"},
        {"topic", texts.TopicIs("hello"), c(cTopic) + "Topic: 'hello'"},
        {"topic by nick", texts.TopicSetBy("bob", "b@h"), c(cTopic) + "Topic set by bob"},
        {"topic by server", texts.TopicSetBy("", "irc.example.net"),
         c(cTopic) + "Topic set by irc.example.net"},
        {"no topic", texts.NoTopic(), c(cTopic) + "* No topic is set in this channel"},
        {"user mode", texts.UserMode("me", "+i"), c(cMode) + "* me sets mode +i"},
        {"notice", texts.Notice("bob", "hi"), c(cNotice) + "- bob -: hi"},
        {"ctcp reply", texts.CtcpReply("bob", "VERSION", "x 1"), c(cNotice) + "- bob - CTCP [VERSION]: x 1"},
        {"kicked", texts.Kicked("#c", "op", "bye"), c(cKick) + "* You are kicked from #c by op (bye)"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.line, row.expected) << row.name;
}

TEST_F(EventTextsTest, APlaceholderTwiceIsReplacedTwiceAndUnknownOnesStay)
{
    s._joinmsg = QStringLiteral("%nick% (%nick%) joined %channel% %foo%");
    EXPECT_EQ(texts.Join("bob", "#c"), c(cJoin) + "bob (bob) joined #c %foo%");
}

TEST_F(EventTextsTest, AValueHoldingAPlaceholderIsNotExpandedAgain)
{
    EXPECT_EQ(texts.Quit("bob", "%nick%"), c(cQuit) + "bob has quit IRC (%nick%)");
}

TEST_F(EventTextsTest, TemplatesBecomeDisplayBytes)
{
    s._joinmsg = QStringLiteral("\u00bb %nick%");
    s.parseutf8 = false;
    EXPECT_EQ(texts.Join("bob", "#c"), c(cJoin) + "\xbb bob");
    s.parseutf8 = true;
    EXPECT_EQ(texts.Join("bob", "#c"), c(cJoin) + "\xc2\xbb bob");
}

TEST_F(EventTextsTest, FollowsTheColourScheme)
{
    roles[cJoin] = 12;
    EXPECT_EQ(texts.Join("a", "#b"), "\00312* a has joined #b");
}

} // namespace

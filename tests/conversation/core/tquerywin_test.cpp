// Query window: input, pasted lines, caption and lines.
#include "conversation/core/tquerywin.h"
#include "conversation/support/conversationtest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kivo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class QueryWindow : public ConversationTest
{
protected:
    TQueryWin &query()
    {
        if (!irc.Connected())
            connectOnline();
        return *link.openQueryWindow("bob", "b@host");
    }
};

TEST_F(QueryWindow, EnterSends)
{
    const struct
    {
        const char *name;
        QString typed;
        QByteArrayList sent;
        QByteArray shown;
        QStringList commands;
    } cases[] = {
        {"message", QStringLiteral("hello"), {"PRIVMSG bob :hello"}, "<me> hello", {}},
        {"me_any_case",
         QStringLiteral("/ME hi"),
         {"PRIVMSG bob :\x01"
          "ACTION hi\x01"},
         "> me hi",
         {}},
        {"me_without_blank_is_a_command", QStringLiteral("/me"), {"me"}, "", {QStringLiteral("me")}},
        {"handled_command", QStringLiteral("/whois bob"), {}, "", {QStringLiteral("whois bob")}},
        {"declined_command_raw", QStringLiteral("/quote x"), {"quote x"}, "", {QStringLiteral("quote x")}},
        {"no_alias_expansion_here", QStringLiteral("/kb joe"), {"kb joe"}, "", {QStringLiteral("kb joe")}},
        {"empty", QString(), {}, "", {}},
    };
    for (const auto &c : cases) {
        TQueryWin &q = query();
        link.handles = [](const QString &text) { return text.startsWith(u"whois"); };
        link.commands.clear();
        const qsizetype before = q.Lines().Count();
        type(q, c.typed);
        EXPECT_EQ(fake->takeSent(), c.sent) << c.name;
        if (c.shown.isEmpty()) {
            EXPECT_EQ(q.Lines().Count(), before) << c.name;
        } else {
            EXPECT_EQ(lastShown(q), c.shown) << c.name;
        }
        EXPECT_EQ(link.commands, c.commands) << c.name;
        EXPECT_TRUE(q.CMDInp.Text.isEmpty()) << c.name;
    }
    // No script events of its own.
    EXPECT_THAT(link.recordedScripts.calls, IsEmpty());
}

TEST_F(QueryWindow, PastedBlockWithEmptyLine)
{
    TQueryWin &q = query();
    type(q, QStringLiteral("one\n\nthree\n"));
    type(q, QStringLiteral("typed"));
    EXPECT_THAT(fake->takeSent(), IsEmpty());
    QByteArrayList sent;
    for (int tick = 0; tick < 6; ++tick) {
        q.multiLineTimer();
        const QByteArrayList now = fake->takeSent();
        EXPECT_LE(now.size(), 1);
        sent += now;
    }
    EXPECT_EQ(sent, (QByteArrayList{"PRIVMSG bob :one", "PRIVMSG bob :", "PRIVMSG bob :three",
                                    "PRIVMSG bob :typed"}));
}

TEST_F(QueryWindow, Utf8)
{
    link.prefs.parseutf8 = true;
    TQueryWin &q = query();
    type(q, QStringLiteral("\u4F60\u597D"));
    type(q, QStringLiteral("/me caf\u00E9"));
    type(q, QStringLiteral("a\n\u00E9"));
    q.multiLineTimer();
    q.multiLineTimer();
    EXPECT_EQ(fake->takeSent(), (QByteArrayList{"PRIVMSG bob :\xE4\xBD\xA0\xE5\xA5\xBD",
                                                "PRIVMSG bob :\x01"
                                                "ACTION caf\xC3\xA9\x01",
                                                "PRIVMSG bob :a", "PRIVMSG bob :\xC3\xA9"}));
    // Recalled as typed.
    q.upPressed();
    q.upPressed();
    q.upPressed();
    EXPECT_EQ(q.CMDInp.Text, QStringLiteral("\u4F60\u597D"));
}

TEST_F(QueryWindow, CaptionAndLines)
{
    link.roles[cOwnNick] = 12;
    link.roles[cOthNick] = 2;
    link.roles[cOwnMsg] = 4;
    link.roles[cMsg] = 1;
    TQueryWin &q = query();
    EXPECT_EQ(q.Caption(), QStringLiteral("Query from bob (b@host)"));
    EXPECT_EQ(q.NodeText(), QStringLiteral("q: bob"));
    EXPECT_EQ(q.WindowKind(), ChildWindow::Kind::Query);
    EXPECT_EQ(q.View().LogFileName, QByteArray("bob.log"));

    q.Nick = "bobby";
    q.Address = "caf\xC3\xA9@host";
    link.prefs.parseutf8 = true;
    q.UpdateCaption();
    EXPECT_EQ(q.Caption(), QStringLiteral("Query from bobby (caf\u00E9@host)"));
    EXPECT_EQ(q.NodeText(), QStringLiteral("q: bobby"));
    q.setNodeText(QStringLiteral("* q: bobby"));
    q.Activate();
    EXPECT_EQ(q.NodeText(), QStringLiteral("q: bobby"));

    // Own lines in the own colours; no marks in a query.
    type(q, QStringLiteral("mine"));
    q.AddMessageLine("bobby", "theirs");
    q.AddActionLine("bobby", "waves");
    const QList<QByteArray> &lines = q.Lines().Lines();
    EXPECT_EQ(lines[lines.size() - 3], QByteArray("\x03"
                                                  "12<me>\x03"
                                                  "4 mine"));
    EXPECT_EQ(lines[lines.size() - 2], QByteArray("\x03"
                                                  "2<bobby>\x03"
                                                  "1 theirs"));
    EXPECT_EQ(lines[lines.size() - 1], QByteArray("\x03"
                                                  "13> bobby waves"));
    EXPECT_EQ(q.Lines().MarkLine, -1);
    EXPECT_EQ(q.Lines().Mark2Line, -1);

    fake->takeSent();
    q.RequestClose();
    EXPECT_THAT(fake->takeSent(), IsEmpty());
    EXPECT_THAT(link.closed, ElementsAre(&q));
}

} // namespace
} // namespace kivo::test

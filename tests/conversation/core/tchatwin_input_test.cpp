// Channel window: what typed input sends, shows and raises.
#include "conversation/core/tchatwin.h"
#include "conversation/support/conversationtest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kivo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ChatInput : public ConversationTest
{
};

TEST_F(ChatInput, EnterSendsShowsAndRaises)
{
    const struct
    {
        const char *name;
        QString typed;
        bool altEnter;
        QByteArrayList sent;
        QByteArray shown; // newest line without codes; empty: nothing new shown
        QStringList events;
        QStringList commands;
        int modeEditors;
    } cases[] = {
        {"message",
         QStringLiteral("hello there"),
         false,
         {"PRIVMSG #chat :hello there"},
         "<me> hello there",
         {QStringLiteral("onMessage(1|#chat|me|hello there)")},
         {},
         0},
        {"me_action",
         QStringLiteral("/me waves"),
         false,
         {"PRIVMSG #chat :\x01"
          "ACTION waves\x01"},
         "> me waves",
         {QStringLiteral("onAction(1|#chat|me|waves)")},
         {},
         0},
        {"me_any_case",
         QStringLiteral("/ME hi"),
         false,
         {"PRIVMSG #chat :\x01"
          "ACTION hi\x01"},
         "> me hi",
         {QStringLiteral("onAction(1|#chat|me|hi)")},
         {},
         0},
        {"me_without_blank_is_a_command",
         QStringLiteral("/me"),
         false,
         {"me"},
         "",
         {},
         {QStringLiteral("me")},
         0},
        {"declined_command_sent_raw",
         QStringLiteral("/quote WHO x"),
         false,
         {"quote WHO x"},
         "",
         {},
         {QStringLiteral("quote WHO x")},
         0},
        {"handled_command_not_sent",
         QStringLiteral("/join #other"),
         false,
         {},
         "",
         {},
         {QStringLiteral("join #other")},
         0},
        {"alt_enter_sends_command_as_text",
         QStringLiteral("/help"),
         true,
         {"PRIVMSG #chat :/help"},
         "<me> /help",
         {QStringLiteral("onMessage(1|#chat|me|/help)")},
         {},
         0},
        {"cmode_opens_mode_editor", QStringLiteral("/cmode"), false, {}, "", {}, {}, 1},
        {"cmodex_any_case_too", QStringLiteral("/CMODEX"), false, {}, "", {}, {}, 1},
        {"empty_input_does_nothing", QString(), false, {}, "", {}, {}, 0},
    };
    for (const auto &c : cases) {
        auto win = channelWindow();
        link.handles = [](const QString &text) { return text.startsWith(u"join"); };
        link.recordedScripts.calls.clear();
        link.commands.clear();
        link.modeEditors = 0;
        const qsizetype before = win->Lines().Count();
        win->CMDInp.SetText(c.typed);
        if (c.altEnter)
            win->altEnterPressed();
        else
            win->enterPressed();
        EXPECT_EQ(fake->takeSent(), c.sent) << c.name;
        if (c.shown.isEmpty()) {
            EXPECT_EQ(win->Lines().Count(), before) << c.name;
        } else {
            EXPECT_EQ(lastShown(*win), c.shown) << c.name;
        }
        EXPECT_EQ(link.recordedScripts.calls, c.events) << c.name;
        EXPECT_EQ(link.commands, c.commands) << c.name;
        EXPECT_EQ(link.modeEditors, c.modeEditors) << c.name;
        EXPECT_TRUE(win->CMDInp.Text.isEmpty()) << c.name;
        EXPECT_FALSE(win->SendAsText) << c.name;
        // Leave the channel so the next row joins afresh.
        fake->feed(":me!u@h PART #chat");
        fake->takeSent();
    }
}

TEST_F(ChatInput, OwnLinesUseTemplatesAndOwnColours)
{
    link.prefs._nickform = QStringLiteral("[%nick%]");
    link.prefs._actform = QStringLiteral("* %nick%");
    link.roles[cOwnNick] = 12;
    link.roles[cOwnMsg] = 4;
    link.roles[cOthNick] = 2;
    link.roles[cMsg] = 1;
    link.roles[cAction] = 6;
    auto win = channelWindow();
    type(*win, QStringLiteral("hi"));
    win->AddMessageLine("bob", "yo");
    type(*win, QStringLiteral("/me waves"));
    const QList<QByteArray> &lines = win->Lines().Lines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[lines.size() - 3], QByteArray("\x03"
                                                  "12[me]\x03"
                                                  "4 hi"));
    EXPECT_EQ(lines[lines.size() - 2], QByteArray("\x03"
                                                  "2[bob]\x03"
                                                  "1 yo"));
    EXPECT_EQ(lines[lines.size() - 1], QByteArray("\x03"
                                                  "6* me waves"));
}

TEST_F(ChatInput, TextEncoding)
{
    link.prefs.parseutf8 = false;
    auto win = channelWindow();
    type(*win, QStringLiteral("caf\u00E9 \u20AC"));
    EXPECT_THAT(fake->takeSent(), ElementsAre(QByteArray("PRIVMSG #chat :caf\xE9 \x80")));
    link.prefs.parseutf8 = true;
    type(*win, QStringLiteral("caf\u00E9 \u20AC"));
    EXPECT_THAT(fake->takeSent(), ElementsAre(QByteArray("PRIVMSG #chat :caf\xC3\xA9 \xE2\x82\xAC")));
    // Commands with UTF-8 on are cut to 999 bytes, never inside a character.
    type(*win, QStringLiteral("/x ") + QString(600, QChar(0xE9)));
    const QByteArrayList sent = fake->takeSent();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].size(), 2 + 996);
    EXPECT_TRUE(sent[0].endsWith("\xC3\xA9"));
}

TEST_F(ChatInput, ColonCompletion)
{
    const struct
    {
        const char *name;
        bool on;
        QString form;
        QString typed;
        int choice; // ChooseNick's answer
        QByteArray sent;
    } cases[] = {
        {"single_candidate", true, QStringLiteral("%nick%:%msg%"), QStringLiteral("bo: hi"), -2,
         "PRIVMSG #chat :bob: hi"},
        {"case_ignored", true, QStringLiteral("%nick%:%msg%"), QStringLiteral("BO: hi"), -2,
         "PRIVMSG #chat :bob: hi"},
        {"own_form", true, QStringLiteral("%nick%,%msg% (to %nick%)"), QStringLiteral("bo: hi"), -2,
         "PRIVMSG #chat :bob, hi (to bob)"},
        {"switched_off", false, QStringLiteral("%nick%:%msg%"), QStringLiteral("bo: hi"), -2,
         "PRIVMSG #chat :bo: hi"},
        {"no_candidate", true, QStringLiteral("%nick%:%msg%"), QStringLiteral("zz: hi"), -2,
         "PRIVMSG #chat :zz: hi"},
        {"colon_first_is_no_completion", true, QStringLiteral("%nick%:%msg%"), QStringLiteral(":bo: hi"), -2,
         "PRIVMSG #chat ::bo: hi"},
        {"several_chosen", true, QStringLiteral("%nick%:%msg%"), QStringLiteral("ca: yo"), 1,
         "PRIVMSG #chat :cat: yo"},
        {"several_cancelled", true, QStringLiteral("%nick%:%msg%"), QStringLiteral("ca: yo"), -1,
         "PRIVMSG #chat :ca: yo"},
    };
    for (const auto &c : cases) {
        auto win = channelWindow("@carl +cat bob me");
        link.prefs._nickcomplete = c.on;
        link.prefs._completeform = c.form;
        QStringList offered;
        win->ChooseNick = [&](const QStringList &candidates) {
            offered = candidates;
            return c.choice;
        };
        type(*win, c.typed);
        EXPECT_THAT(fake->takeSent(), ElementsAre(c.sent)) << c.name;
        if (c.choice != -2) {
            EXPECT_EQ(offered, (QStringList{QStringLiteral("carl"), QStringLiteral("cat")})) << c.name;
        }
        fake->feed(":me!u@h PART #chat");
        fake->takeSent();
    }
}

TEST_F(ChatInput, TabCompletionCycles)
{
    const struct
    {
        const char *name;
        QByteArray names;
        QString input;
        int caret;
        QStringList afterEachTab;
    } cases[] = {
        {"cycles_then_rests_then_starts_over",
         "@carl +cat dave",
         QStringLiteral("ca"),
         2,
         {QStringLiteral("carl"), QStringLiteral("cat"), QStringLiteral("cat"), QStringLiteral("carl")}},
        {"two_matches_alternate",
         "@carl +cat",
         QStringLiteral("ca"),
         2,
         {QStringLiteral("carl"), QStringLiteral("cat"), QStringLiteral("carl"), QStringLiteral("cat")}},
        {"empty_list_changes_nothing",
         "",
         QStringLiteral("ca"),
         2,
         {QStringLiteral("ca"), QStringLiteral("ca")}},
        {"text_after_the_caret_dropped",
         "henry",
         QStringLiteral("say he there"),
         6,
         {QStringLiteral("say henry")}},
        {"case_ignored", "Harold", QStringLiteral("HA"), 2, {QStringLiteral("Harold")}},
    };
    for (const auto &c : cases) {
        auto win = channelWindow(c.names);
        win->CMDInp.Text = c.input;
        win->CMDInp.Caret = c.caret;
        QStringList seen;
        for (int i = 0; i < int(c.afterEachTab.size()); ++i) {
            win->tabPressed();
            seen.append(win->CMDInp.Text);
        }
        EXPECT_EQ(seen, c.afterEachTab) << c.name;
        EXPECT_EQ(win->CMDInp.Caret, win->CMDInp.Text.size()) << c.name;
        fake->feed(":me!u@h PART #chat");
        fake->takeSent();
    }
}

TEST_F(ChatInput, OtherKeyEndsTheTabCycle)
{
    auto win = channelWindow("@carl +cat dave");
    win->CMDInp.SetText(QStringLiteral("ca"));
    win->tabPressed();
    win->tabPressed();
    EXPECT_EQ(win->CMDInp.Text, QStringLiteral("cat"));
    win->otherKeyPressed();
    EXPECT_TRUE(win->CompletionWord.isEmpty());
    EXPECT_EQ(win->CompletionIndex, 0);
    win->CMDInp.SetText(QStringLiteral("hi da"));
    win->tabPressed();
    EXPECT_EQ(win->CMDInp.Text, QStringLiteral("hi dave"));
}

TEST_F(ChatInput, PastedLinesLeaveOnePerTick)
{
    auto win = channelWindow();
    type(*win, QStringLiteral("one\r\n\r\ntwo\nthree\n"));
    EXPECT_THAT(fake->takeSent(), IsEmpty());
    EXPECT_EQ(win->PendingLines, (QByteArrayList{"one", "two", "three"}));
    // Typed while lines are pending: queued behind them.
    type(*win, QStringLiteral("typed"));
    EXPECT_THAT(fake->takeSent(), IsEmpty());

    QByteArrayList sent;
    QByteArrayList shown;
    for (int tick = 0; tick < 5; ++tick) {
        win->multiLineTimer();
        const QByteArrayList now = fake->takeSent();
        EXPECT_LE(now.size(), 1) << "tick " << tick;
        sent += now;
        if (!now.isEmpty())
            shown.append(lastShown(*win));
    }
    EXPECT_EQ(sent, (QByteArrayList{"PRIVMSG #chat :one", "PRIVMSG #chat :two", "PRIVMSG #chat :three",
                                    "PRIVMSG #chat :typed"}));
    EXPECT_EQ(shown, (QByteArrayList{"<me> one", "<me> two", "<me> three", "<me> typed"}));
    EXPECT_THAT(link.recordedScripts.calls, IsEmpty());
}

TEST_F(ChatInput, History)
{
    auto win = channelWindow();
    type(*win, QStringLiteral("a"));
    type(*win, QStringLiteral("b"));
    QStringList seen;
    auto key = [&](void (ConversationWindow::*press)()) {
        (win.get()->*press)();
        seen.append(win->CMDInp.Text);
    };
    key(&ConversationWindow::upPressed);
    key(&ConversationWindow::upPressed);
    key(&ConversationWindow::upPressed);
    key(&ConversationWindow::downPressed);
    key(&ConversationWindow::downPressed);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("a"),
                                 QStringLiteral("b"), QString()}));
    // Recalling a line keeps its characters, whatever the code page.
    type(*win, QStringLiteral("\u4F60\u597D"));
    win->upPressed();
    EXPECT_EQ(win->CMDInp.Text, QStringLiteral("\u4F60\u597D"));
    // Sending an entry recalled from the middle does not add it again.
    win->upPressed();
    EXPECT_EQ(win->CMDInp.Text, QStringLiteral("b"));
    win->enterPressed();
    EXPECT_EQ(win->History.Entries(), (QByteArrayList{"a", "b", "\xE4\xBD\xA0\xE5\xA5\xBD"}));
}

TEST_F(ChatInput, FormatCodesAndButtons)
{
    auto win = channelWindow();
    win->CMDInp.Text = QStringLiteral("ab");
    win->CMDInp.Caret = 1;
    win->insertCode(0x02);
    win->ColorSelected(4);
    EXPECT_EQ(win->CMDInp.Text, QStringLiteral("a\x02\x03"
                                               "4b"));
    EXPECT_EQ(win->CMDInp.Caret, 4);

    win->CMDInp.SetText(QStringLiteral("waves"));
    win->ActionButton();
    EXPECT_EQ(win->CMDInp.Text, QStringLiteral("/me waves"));
    EXPECT_EQ(win->CMDInp.Caret, 9);

    win->PartChannelSelected();
    win->ReloadTopicSelected();
    win->ChannelModesSelected();
    EXPECT_EQ(fake->takeSent(),
              (QByteArrayList{"PART #chat :User selected part channel option", "TOPIC #chat"}));
    EXPECT_EQ(link.modeEditors, 1);
}

class FakeAliases : public AliasSource
{
public:
    QStringList AliasNames() const override
    {
        return {QStringLiteral("j"), QStringLiteral("kb"), QStringLiteral("x")};
    }
    bool AliasLines(const QString &name, QStringList &lines) const override
    {
        if (name.compare(u"kb", Qt::CaseInsensitive) == 0)
            lines = {QStringLiteral("/mode %channel% +b %1"), QStringLiteral("/kick %channel% %1 :%2")};
        else if (name == u"j")
            lines = {QStringLiteral("/join %1 %2")};
        else if (name == u"x")
            lines = {QStringLiteral("/kb %mynick%"), QStringLiteral("said by %mynick%")};
        else
            return false;
        return true;
    }
};

TEST_F(ChatInput, Aliases)
{
    FakeAliases aliases;
    link.userChecks.aliases = &aliases;
    const struct
    {
        const char *name;
        QString typed;
        QStringList commands;
        QByteArrayList sent;
    } cases[] = {
        {"each_line_as_typed",
         QStringLiteral("/kb joe spam"),
         {QStringLiteral("mode #chat +b joe"), QStringLiteral("kick #chat joe :spam")},
         {"mode #chat +b joe", "kick #chat joe :spam"}},
        {"parameters_split_at_blanks",
         QStringLiteral("/kb joe you are banned"),
         {QStringLiteral("mode #chat +b joe"), QStringLiteral("kick #chat joe :you")},
         {"mode #chat +b joe", "kick #chat joe :you"}},
        {"quotes_group_a_parameter",
         QStringLiteral("/KB joe \"you are banned\""),
         {QStringLiteral("mode #chat +b joe"), QStringLiteral("kick #chat joe :you are banned")},
         {"mode #chat +b joe", "kick #chat joe :you are banned"}},
        {"missing_parameter_stays",
         QStringLiteral("/j #chan"),
         {QStringLiteral("join #chan %2")},
         {"join #chan %2"}},
        {"name_must_end_at_a_blank", QStringLiteral("/kbx joe"), {QStringLiteral("kbx joe")}, {"kbx joe"}},
        {"aliases_do_not_call_aliases",
         QStringLiteral("/x"),
         {QStringLiteral("kb me")},
         {"kb me", "PRIVMSG #chat :said by me"}},
    };
    for (const auto &c : cases) {
        auto win = channelWindow();
        link.commands.clear();
        type(*win, c.typed);
        EXPECT_EQ(link.commands, c.commands) << c.name;
        EXPECT_EQ(fake->takeSent(), c.sent) << c.name;
        EXPECT_FALSE(win->ExpandingAlias) << c.name;
        EXPECT_TRUE(win->CMDInp.Text.isEmpty()) << c.name;
        fake->feed(":me!u@h PART #chat");
        fake->takeSent();
    }
}

} // namespace
} // namespace kivo::test

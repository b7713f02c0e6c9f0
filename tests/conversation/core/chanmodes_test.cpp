// The channel mode editor without its dialogs: the mode change that one MODE line carries,
// the +f parameter, and what opening, OK and "&Remove" send.
#include "conversation/core/chanmodesmodel.h"
#include "conversation/core/channelmodechange.h"
#include "conversation/core/floodrules.h"
#include "conversation/support/conversationtest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kivo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A mode state from its letters, key, limit and flood rule.
ChannelModeState modes(QByteArrayView letters, const QByteArray &key = {}, int limit = 0,
                       const QByteArray &flood = {})
{
    ChannelModeState s;
    // Flags are set from the letters alone, independent of the values, so a row can have a key
    // without k or k without a known key.
    for (char c : letters)
        s.SetFlag(c, true);
    s.Key = key;
    s.Limit = limit;
    s.FloodRule = flood;
    return s;
}

// A change reads as the removals after a minus, then a plus that is there even when nothing is
// added, then the parameters in the order of their letters. Letters follow a fixed order, not the
// order they were ticked in: m, t, i, s, n give +tnims. An empty result means that no MODE line is
// needed.
TEST(ChannelModeChange, OneLineWithTheChangesOnly)
{
    ChannelModeState banned = modes("nt");
    // One ban is dropped, one stays in another position and one is new, so only the first and last
    // may appear in the change; the order of the list is no change. The new invite entry follows
    // under its own letter, giving -b+bI with three parameters.
    banned.Bans = {"*!*@old", "*!*@kept"};
    ChannelModeState rebanned = banned;
    rebanned.Bans = {"*!*@kept", "*!*@new"};
    rebanned.Invites = {"*!*@friend"};
    // Removing a key and an exception in one line shows the order of removal parameters: the key
    // comes first, then the list entry.
    ChannelModeState exceptedWithKey = modes("ntk", "secret");
    exceptedWithKey.Exceptions = {"*!*@ex"};

    const struct
    {
        const char *name;
        // The channel's present state and the wanted one. For a removed key, the channel's own key
        // is the parameter, and the text in want is used only when the channel's key is unknown.
        ChannelModeState have, want;
        QByteArray change;
    } cases[] = {
        {"nothing_changed", modes("ntk", "key", 0), modes("ntk", "key", 0), ""},
        {"nothing_at_all", modes(""), modes(""), ""},
        {"one_add", modes("nt"), modes("ntm"), "+m"},
        {"remove_and_add", modes("t"), modes("m"), "-t+m"},
        {"removal_only_keeps_the_plus", modes("nt"), modes("n"), "-t+"},
        {"adds_in_letter_order", modes(""), modes("mtisn"), "+tnims"},
        {"key_added", modes("nt"), modes("ntk", "secret"), "+k secret"},
        {"key_changed", modes("k", "old"), modes("k", "new"), "+k new"},
        {"key_removed_takes_the_channels_key", modes("k", "old"), modes("", "edited"), "-k+ old"},
        {"key_removed_unknown_key_uses_the_text", modes("k"), modes("", "typed"), "-k+ typed"},
        {"empty_key_not_sent", modes(""), modes("k", ""), ""},
        {"key_with_blank_not_sent", modes("m"), modes("mlk", "two words", 5), "+l 5"},
        {"limit_added", modes(""), modes("l", {}, 25), "+l 25"},
        {"limit_changed", modes("l", {}, 25), modes("l", {}, 30), "+l 30"},
        {"limit_removed_has_no_parameter", modes("l", {}, 25), modes("", {}, 25), "-l+"},
        {"params_in_letter_order", modes("t"), modes("mkl", "pw", 9), "-t+mkl pw 9"},
        {"private_to_secret", modes("p"), modes("s"), "-p+s"},
        {"flood_added", modes(""), modes("f", {}, 0, "[5j#R10]:20"), "+f [5j#R10]:20"},
        {"flood_unchanged_not_resent", modes("f", {}, 0, "[5j#R10]:20"), modes("f", {}, 0, "[5j#R10]:20"),
         ""},
        {"flood_changed", modes("f", {}, 0, "[5j#R10]:20"), modes("f", {}, 0, "[6j#R10]:20"),
         "+f [6j#R10]:20"},
        {"flood_removed", modes("f", {}, 0, "[5j#R10]:20"), modes(""), "-f+"},
        {"advanced_letters", modes("RC"), modes("COMN"), "-R+OMN"},
        {"key_then_flood_params", modes(""), modes("kf", "pw", 0, "[1j#i1]:2"), "+kf pw [1j#i1]:2"},
        {"list_entries_removed_and_added", banned, rebanned, "-b+bI *!*@old *!*@new *!*@friend"},
        {"removed_key_before_removed_entry", exceptedWithKey, modes("nt"), "-ke+ secret *!*@ex"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChannelModeChange(c.have, c.want), c.change) << c.name;
}

// Each row is read into fresh rules and written back. Text that was complete comes back unchanged,
// while gaps are filled with defaults: [4m] becomes [4m#m1], action 0 and 1 minute. An unknown
// action letter also falls back to action 0 but keeps its minutes, so x7 becomes m7. A rule of an
// unknown type is left out.
TEST(FloodRules, ReadsAndComposesTheParameter)
{
    const struct
    {
        const char *name;
        QByteArray parameter;
        QByteArray composed; // Compose() after Read()
        // Taken from the number after the colon. Without a colon Read() still succeeds but changes
        // nothing, so the default of 30 remains and no rule is enabled. The row with empty
        // brackets takes its 12 even though it holds no rule.
        int seconds;
    } cases[] = {
        {"two_rules", "[10j#i5,10c#C5]:30", "[10j#i5,10c#C5]:30", 30},
        {"actions_by_letter", "[1j#R2,3c#M4,5m#M6,7n#N8,9t#b]:15", "[1j#R2,3c#M4,5m#M6,7n#N8,9t#b]:15", 15},
        {"no_action_gives_action_0_minutes_1", "[4m]:10", "[4m#m1]:10", 10},
        {"unknown_action_letter_keeps_0", "[4m#x7]:10", "[4m#m7]:10", 10},
        {"unknown_type_ignored", "[4z#i2,2j#i3]:10", "[2j#i3]:10", 10},
        {"text_rule_has_no_minutes", "[3t#k9]:5", "[3t#k]:5", 5},
        {"no_colon_changes_nothing", "[3t#k]", "", 30},
        {"empty_rule_skipped", "[]:12", "", 12},
    };
    for (const auto &c : cases) {
        FloodRules rules;
        EXPECT_TRUE(rules.Read(c.parameter)) << c.name;
        EXPECT_EQ(rules.Compose(), c.composed) << c.name;
        EXPECT_EQ(rules.FloodSeconds, c.seconds) << c.name;
    }
}

// The values of a rule are count, action index, minutes and whether it is enabled. "10j#R5" gives
// 10, action 1, 5 minutes; "3t#b" has no minutes, so the default of 1 stays.
TEST(FloodRules, OpeningShowsTheStoredRules)
{
    FloodRules rules;
    ASSERT_TRUE(rules.Read("[10j#R5,3t#b]:15"));
    EXPECT_EQ(rules.Rules[FloodRules::Joins], (FloodRule{10, 1, 5, true}));
    EXPECT_EQ(rules.Rules[FloodRules::Texts], (FloodRule{3, 1, 1, true}));
    EXPECT_EQ(rules.Rules[FloodRules::Ctcps], FloodRule{}) << "unmentioned rules keep their defaults";
    EXPECT_EQ(rules.FloodSeconds, 15);
    EXPECT_EQ(FloodRules::ActionCaptions(FloodRules::Ctcps),
              (QList<QString>{"no ctcp", "moderate", "regmoderate"}));
}

// The three texts fail in different places: the seconds, the count and the minutes. Reading is all
// or nothing, so a failure leaves the rules untouched even when other parts were fine, and the
// text that failed is handed back for the error message.
TEST(FloodRules, NumbersThatAreNotIntegersFail)
{
    for (const QByteArray bad : {"[10j#i5]:soon", "[xj#i5]:30", "[10j#ifive]:30"}) {
        FloodRules rules;
        QByteArray number;
        EXPECT_FALSE(rules.Read(bad, &number)) << bad.constData();
        EXPECT_FALSE(number.isEmpty()) << bad.constData();
        EXPECT_EQ(rules, FloodRules{}) << "left as they were: " << bad.constData();
    }
}

// The model is declared after the window it edits and so is destroyed first. Tests that open the
// editor drain the sent lines before they act, because opening already sends three list requests.
class ModeEditor : public ConversationTest
{
protected:
    // A channel window with +nt, a key and a limit, and an open editor.
    void open(const QByteArray &floodRule = {})
    {
        // When a test opens a second time, this assignment destroys the old window while the old
        // model is still alive. That works because the model copes with its window going first, as
        // the last test checks.
        win = channelWindow();
        win->SetModeFlag('n', true);
        win->SetModeFlag('t', true);
        win->SetModeFlag('k', true);
        win->SetModeFlag('l', true);
        win->ChannelKey = "sesame";
        win->UserLimit = 50;
        win->FloodRule = floodRule;
        // Letter f and the stored rule have to agree: with the default empty rule the flag is off
        // and the editor starts without flood protection.
        win->SetModeFlag('f', !floodRule.isEmpty());
        // Two topics in a row make a history, so tests can tell the current topic, Welcome, from
        // an older one.
        win->SetTopicText("first");
        win->SetTopicText("Welcome");
        model = std::make_unique<ChanModesModel>(*win);
        // A failed assertion here ends only this helper, not the test that called it; the text
        // from Error then tells why.
        ASSERT_TRUE(model->Open()) << model->Error.toStdString();
    }

    std::unique_ptr<Tchatwin> win;
    std::unique_ptr<ChanModesModel> model;
};

// Opening copies the window's state into editable fields and requests the ban, exception and
// invite lists. Window and model know each other while the editor is open, and destroying the
// model must clear the window's pointer, or it would be left pointing at freed memory.
TEST_F(ModeEditor, OpeningFillsTheFieldsAndAsksForTheLists)
{
    open("[10j#R5,3t#b]:15");
    EXPECT_THAT(fake->takeSent(), ElementsAre("MODE #chat +b", "MODE #chat +e", "MODE #chat +I"));
    EXPECT_EQ(lastShown(*win), "Getting lists for #chat");
    EXPECT_EQ(model->Caption(), "Channel Modes [#chat]");
    EXPECT_EQ(win->ModeEditor, model.get());
    EXPECT_TRUE(model->Checked('n') && model->Checked('t') && model->Checked('k') && model->Checked('f'));
    EXPECT_FALSE(model->Checked('m'));
    EXPECT_EQ(model->KeyStr, "sesame");
    EXPECT_EQ(model->Limit, "50");
    EXPECT_EQ(model->Topics, (QStringList{"first", "Welcome"}));
    EXPECT_EQ(model->TopicText, "Welcome");
    EXPECT_EQ(model->Flood.Rules[FloodRules::Joins], (FloodRule{10, 1, 5, true}));

    model.reset();
    EXPECT_EQ(win->ModeEditor, nullptr);
}

// The count "x" can't be read as a number. The rule is parsed before anything else happens, so no
// list request goes out and the window does not take the model for an open editor.
TEST_F(ModeEditor, AStoredFloodRuleWithoutNumbersStopsTheOpening)
{
    win = channelWindow();
    win->FloodRule = "[xj#i5]:30";
    model = std::make_unique<ChanModesModel>(*win);
    EXPECT_FALSE(model->Open());
    EXPECT_EQ(model->Error, "'x' is not a valid integer value");
    EXPECT_THAT(fake->takeSent(), IsEmpty());
    EXPECT_EQ(win->ModeEditor, nullptr);
}

TEST_F(ModeEditor, OkSendsOneModeLineWithTheChanges)
{
    const struct
    {
        const char *name;
        // The edit a user would make in the dialog, applied to a newly opened model.
        std::function<void(ChanModesModel &)> edit;
        // What OK sends, in order: at most one MODE line, then the TOPIC line. Picking an older
        // topic also counts as a change, since it is compared with the current one.
        QByteArrayList sent;
    } cases[] = {
        {"nothing_changed", [](ChanModesModel &) {}, {}},
        {"untick_t_tick_m",
         [](ChanModesModel &m) {
             m.SetChecked('t', false);
             m.SetChecked('m', true);
         },
         {"MODE #chat -t+m"}},
        {"key_text_changed",
         [](ChanModesModel &m) { m.KeyStr = QStringLiteral("open"); },
         {"MODE #chat +k open"}},
        {"key_unticked_sends_the_old_key",
         [](ChanModesModel &m) { m.SetChecked('k', false); },
         {"MODE #chat -k+ sesame"}},
        {"limit_changed", [](ChanModesModel &m) { m.Limit = QStringLiteral("60"); }, {"MODE #chat +l 60"}},
        {"limit_text_ignored_while_unticked",
         [](ChanModesModel &m) {
             // With l off, the limit text is never parsed, so "lots" does no harm here, whereas
             // the same kind of text with l on stops OK altogether.
             m.SetChecked('l', false);
             m.Limit = QStringLiteral("lots");
         },
         {"MODE #chat -l+"}},
        {"topic_changed",
         [](ChanModesModel &m) { m.TopicText = QStringLiteral("New topic"); },
         {"TOPIC #chat :New topic"}},
        {"modes_and_topic",
         [](ChanModesModel &m) {
             m.SetChecked('s', true);
             m.TopicText = QStringLiteral("first");
         },
         {"MODE #chat +s", "TOPIC #chat :first"}},
        {"flood_with_join_rule",
         [](ChanModesModel &m) {
             // Ticking f is not enough: without an enabled rule the composed parameter is empty
             // and nothing is sent. With 5 joins, action 1 and 10 minutes within 20 seconds it
             // becomes [5j#R10]:20.
             m.SetChecked('f', true);
             m.Flood.Rules[FloodRules::Joins] = FloodRule{5, 1, 10, true};
             m.Flood.FloodSeconds = 20;
         },
         {"MODE #chat +f [5j#R10]:20"}},
        {"flood_without_rule_sends_nothing", [](ChanModesModel &m) { m.SetChecked('f', true); }, {}},
        {"ctcp_rule_takes_its_own_count",
         [](ChanModesModel &m) {
             // The seconds are left alone here, so the default 30 ends the parameter.
             m.SetChecked('f', true);
             m.Flood.Rules[FloodRules::Ctcps] = FloodRule{7, 2, 3, true};
         },
         {"MODE #chat +f [7c#M3]:30"}},
    };
    for (const auto &c : cases) {
        open();
        // Drops the three list requests sent by opening, so the comparison sees only what OK
        // sends.
        fake->takeSent();
        c.edit(*model);
        EXPECT_TRUE(model->Apply()) << c.name;
        EXPECT_EQ(fake->takeSent(), c.sent) << c.name;
        // In the row that unticks t the window still has the flag after OK. The window changes
        // once the server confirms, so a refused change leaves it showing the true modes.
        EXPECT_TRUE(win->ModeFlag('t')) << "flags follow the server's reply, not OK: " << c.name;
    }
}

// Unlike the mode letters, the window's flood rule is replaced by Apply() itself, with no wait for
// the server. Disabling the only rule composes to nothing, which is sent as a removal and stored
// as an empty rule.
TEST_F(ModeEditor, FloodRuleIsRewrittenAtOnce)
{
    open("[10j#i5]:30");
    fake->takeSent();
    model->Flood.Rules[FloodRules::Joins].Enabled = false;
    ASSERT_TRUE(model->Apply());
    EXPECT_THAT(fake->takeSent(), ElementsAre("MODE #chat -f+"));
    EXPECT_EQ(win->FloodRule, "");

    open("[10j#i5]:30");
    fake->takeSent();
    // Action 0 for nick changes is written as N, so the new part reads 2n#N4 and follows the join
    // rule that was already there.
    model->Flood.Rules[FloodRules::Nicks] = FloodRule{2, 0, 4, true};
    ASSERT_TRUE(model->Apply());
    EXPECT_THAT(fake->takeSent(), ElementsAre("MODE #chat +f [10j#i5,2n#N4]:30"));
    EXPECT_EQ(win->FloodRule, "[10j#i5,2n#N4]:30");
}

// The limit is checked before anything is sent. Valid edits made together with it, here +m and a
// new topic, are held back as well, so OK is never carried out by half.
TEST_F(ModeEditor, ALimitThatIsNotANumberSendsNothing)
{
    open();
    fake->takeSent();
    model->Limit = QStringLiteral("many");
    model->SetChecked('m', true);
    model->TopicText = QStringLiteral("changed");
    EXPECT_FALSE(model->Apply());
    EXPECT_EQ(model->Error, "'many' is not a valid integer value");
    EXPECT_THAT(fake->takeSent(), IsEmpty());
}

// Ticking either of the two clears the other, whichever came first. Unticking has no such effect,
// so a channel can end up with neither.
TEST_F(ModeEditor, PrivateAndSecretExcludeEachOther)
{
    open();
    model->SetChecked('p', true);
    model->SetChecked('s', true);
    EXPECT_FALSE(model->Checked('p'));
    model->SetChecked('p', true);
    EXPECT_FALSE(model->Checked('s'));
    model->SetChecked('p', false);
    EXPECT_FALSE(model->Checked('s')) << "unchecking one leaves the other alone";
}

// Entries arrive one at a time and the end marker completes a list. Each of these steps emits
// listChanged with the list's letter, except for x, which names no list and is ignored: three
// entries and one end give b, b, e, b.
TEST_F(ModeEditor, ListsFillAndRemoveFetchesAgain)
{
    open();
    fake->takeSent();
    QList<char> changed;
    QObject::connect(model.get(), &ChanModesModel::listChanged, [&](char list) { changed.append(list); });
    model->AddListEntry('b', "*!*@host");
    model->AddListEntry('b', "*!*@other");
    model->AddListEntry('e', "*!*@ex");
    model->AddListEntry('x', "ignored");
    model->EndList('b');
    EXPECT_EQ(model->List('b'), (QByteArrayList{"*!*@host", "*!*@other"}));
    EXPECT_EQ(model->List('e'), QByteArrayList{"*!*@ex"});
    EXPECT_TRUE(model->ListComplete('b'));
    EXPECT_FALSE(model->ListComplete('I'));
    EXPECT_EQ(changed, (QList<char>{'b', 'b', 'e', 'b'}));

    // The list has two entries, so index 5 lies outside it and counts as no selection.
    model->RemoveEntry('b', 5);
    EXPECT_THAT(fake->takeSent(), IsEmpty()) << "no selection, nothing happens";
    // A removal goes out at once, not with OK, and the whole list is then requested again. Until
    // the answer arrives the local list is empty and incomplete, so what is shown comes from the
    // server and not from a guess.
    model->RemoveEntry('b', 0);
    EXPECT_THAT(fake->takeSent(), ElementsAre("MODE #chat -b *!*@host", "MODE #chat +b"));
    EXPECT_THAT(model->List('b'), IsEmpty());
    EXPECT_FALSE(model->ListComplete('b'));
    model->RemoveEntry('e', 0);
    EXPECT_THAT(fake->takeSent(), ElementsAre("MODE #chat -e *!*@ex", "MODE #chat +e"));

    model->AddListEntry('I', "*!*@inv");
    ASSERT_TRUE(model->Apply());
    EXPECT_THAT(fake->takeSent(), IsEmpty()) << "list entries are no change of OK";
}

// A channel window can close under an open editor. The model must notice: Apply() fails, and
// neither call touches the window or sends a line.
TEST_F(ModeEditor, TheChannelWindowMayGoFirst)
{
    open();
    fake->takeSent();
    win.reset();
    EXPECT_FALSE(model->Apply());
    model->RemoveEntry('b', 0);
    EXPECT_THAT(fake->takeSent(), IsEmpty());
}

} // namespace
} // namespace kivo::test

#include "base/inifile.h"
#include "settings/settingsstore.h"

#include "settings/support/tempsettings.h"
#include "support/qtprinters.h"
#include "support/text.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kivo::test::s;

class OptionTest : public ::testing::Test, protected kivo::test::TempSettingsFolders
{
protected:
    OptionTest()
    {
        store->setApplyStep(kivo::SettingsStore::ApplyStep::CompactToolbar, [this] { ++applied; });
    }

    std::unique_ptr<kivo::SettingsStore> store = loadedStore();
    int applied = 0;
};

TEST_F(OptionTest, TableHoldsTheKeywordsInOrder)
{
    const QString expected =
        s("FULLNAME,EMAIL,NICKANAME,ALTNICKNAME,INVISIBLE,UPDATESERVERS,SILENTUPDATE,SMILEY,SMILEYPACK,TMSG,"
          "TSMSG,"
          "BEEP,ADVANCEDSCRIPT,CONFIRMADVANCED,UTF8,ISO2022JP,NONVOLATILECHATS,SHOWPANEL,SHOWTOOLBAR,AERO,"
          "IDENT,"
          "IDENTNAME,IDENTOS,SHOWJOIN,SHOWPART,SHOWQUIT,SHOWMODE,SHOWMISC,AUTOREJOIN,LEAVEOPEN,PERFORMWHO,"
          "MARKLASTLINE,MARKLASTLINEHL,INVITE,SESSION,DCCPATH,ACCEPTDCC,RESUMEDCC,AUTOIP,USEIP,DCCPORT,"
          "DISABLEDCC,"
          "LOGENABLE,LOGSERVER,LOGCHANNEL,LOGCONSOLE,LOGDCCCHAT,ENABLEHIGHLIGHT,BEEPHIGHLIGHT,TRAYBALLOONHL,"
          "TRAYBALLOONHIDE,FONTFACE,FONTSIZE,FONTBOLD,FONTITALIC,FONTUNDERLINE,TRANSENABLE,TRANSLEVEL,"
          "COLORSCHEME,"
          "NICKFORMAT,ACTIONFORMAT,COMPLETEFORMAT,NICKCOMPLETE,TIMEFORMAT,USESMOOTHSCROLLING,AUDIODEVICE,"
          "AUDIOUNICODEFILENAME,AUDIOEVENTS,AUD_EVENT_JOIN,AUD_EVENT_PART,AUD_EVENT_QUIT,AUD_EVENT_CONNECT,"
          "AUD_EVENT_DISCONNECT,AUD_EVENT_VOICE,AUD_EVENT_OPS,AUD_EVENT_DEVOICE,AUD_EVENT_DEOPS,SCRIPTSTEPS");
    EXPECT_EQ(store->options().list(), expected);
    EXPECT_EQ(store->options().keywords().size(), 78);
}

TEST_F(OptionTest, TableOperations)
{
    kivo::TParAbstract table;
    bool flag = false;
    int number = 3;
    QString text = s("t");
    table.registerOption(u"flag", &flag, nullptr, kivo::TParAbstract::Boolean);
    table.registerOption(u"Num", &number, nullptr, kivo::TParAbstract::Integer);
    table.registerOption(u"txt", &text, nullptr, kivo::TParAbstract::Text);
    table.registerOption(
        u"proc", {}, [](const QString &) {}, kivo::TParAbstract::Procedure);
    EXPECT_EQ(table.list(), s("FLAG,NUM,TXT,PROC"));
    EXPECT_EQ(table.get(u"flag"), s("OFF"));
    EXPECT_EQ(table.get(u"NUM"), s("3"));
    EXPECT_EQ(table.get(u"proc"), s("INVALID"));
    EXPECT_EQ(table.get(u"none"), s(""));
    EXPECT_TRUE(table.exists(u"Txt"));
    EXPECT_FALSE(table.exists(u""));
    EXPECT_EQ(table.set(u"num", s("x12")), kivo::TParAbstract::SetResult::NotANumber);
    EXPECT_EQ(number, 3);
    EXPECT_EQ(table.set(u"nosuch", s("1")), kivo::TParAbstract::SetResult::UnknownKeyword);
    // The table is full at 100 entries; more registrations do nothing.
    for (int i = 0; i < 120; ++i)
        table.registerOption(QString(s("K") + QString::number(i)), &flag, nullptr,
                             kivo::TParAbstract::Boolean);
    EXPECT_EQ(table.keywords().size(), kivo::TParAbstract::capacity);
    EXPECT_FALSE(table.exists(u"K96"));
}

TEST_F(OptionTest, ListingShowsEveryKeyword)
{
    const QStringList lines = store->optionCommand(QString());
    ASSERT_EQ(lines.size(), 79);
    EXPECT_EQ(lines[0], s("/OPTION < current options set >"));
    EXPECT_EQ(lines[1], s("    [FULLNAME] = John Doe"));
    EXPECT_EQ(lines[5], s("    [INVISIBLE] = OFF"));
    EXPECT_EQ(lines[34], s("    [INVITE] = 0"));
    EXPECT_EQ(lines[41], s("    [DCCPORT] = 12000"));
    EXPECT_EQ(lines[78], s("    [SCRIPTSTEPS] = 50000000"));
    EXPECT_EQ(applied, 0);
}

struct OptionCase
{
    const char *name;
    const char *arguments;
    const char *line; // the one console line, or "" for none
    std::function<void(const kivo::settings &)> check;
    bool applies;
};

TEST_F(OptionTest, SetCases)
{
    const OptionCase cases[] = {
        {"nick_changes", "NICKANAME bob", "/OPTION SET: [NICKANAME] = johndoe ==>> [NICKANAME] = bob",
         [](const kivo::settings &r) { EXPECT_EQ(r.nick, s("bob")); }, true},
        {"keyword_any_case", "nickaname carol", "/OPTION SET: [nickaname] = bob ==>> [nickaname] = carol",
         [](const kivo::settings &r) { EXPECT_EQ(r.nick, s("carol")); }, true},
        {"words_joined_with_comma", "FULLNAME John Smith",
         "/OPTION SET: [FULLNAME] = John Doe ==>> [FULLNAME] = John,Smith",
         [](const kivo::settings &r) { EXPECT_EQ(r.fullname, s("John,Smith")); }, true},
        {"quoted_words_keep_blank", "FULLNAME \"John Smith\"",
         "/OPTION SET: [FULLNAME] = John,Smith ==>> [FULLNAME] = John Smith",
         [](const kivo::settings &r) { EXPECT_EQ(r.fullname, s("John Smith")); }, true},
        {"boolean_only_on", "TMSG on", "/OPTION SET: [TMSG] = OFF ==>> [TMSG] = ON",
         [](const kivo::settings &r) { EXPECT_TRUE(r.add_time_before_messages); }, true},
        {"boolean_yes_is_off", "TMSG yes", "/OPTION SET: [TMSG] = ON ==>> [TMSG] = OFF",
         [](const kivo::settings &r) { EXPECT_FALSE(r.add_time_before_messages); }, true},
        {"script_steps_none", "SCRIPTSTEPS 0", "/OPTION SET: [SCRIPTSTEPS] = 50000000 ==>> [SCRIPTSTEPS] = 0",
         [](const kivo::settings &r) { EXPECT_EQ(r.scriptsteplimit, 0); }, true},
        {"session_query", "SESSION QUERY", "/OPTION SET: [SESSION] = 0 ==>> [SESSION] = 1",
         [](const kivo::settings &r) { EXPECT_EQ(r.sessionmanager, 1); }, true},
        {"session_on", "session On", "/OPTION SET: [session] = 1 ==>> [session] = 2",
         [](const kivo::settings &r) { EXPECT_EQ(r.sessionmanager, 2); }, true},
        {"invite_off", "INVITE OFF", "/OPTION SET: [INVITE] = 0 ==>> [INVITE] = 2",
         [](const kivo::settings &r) { EXPECT_EQ(r.invitation, 2); }, true},
        {"invite_query", "INVITE QUERY", "/OPTION SET: [INVITE] = 2 ==>> [INVITE] = 0",
         [](const kivo::settings &r) { EXPECT_EQ(r.invitation, 0); }, true},
        {"procedure_other_word_unchanged", "ACCEPTDCC maybe",
         "/OPTION SET: [ACCEPTDCC] = 0 ==>> [ACCEPTDCC] = 0",
         [](const kivo::settings &r) { EXPECT_EQ(r.dccaccept, 0); }, true},
        {"integer", "DCCPORT 5000", "/OPTION SET: [DCCPORT] = 12000 ==>> [DCCPORT] = 5000",
         [](const kivo::settings &r) { EXPECT_EQ(r.dcc_port, 5000); }, true},
        {"integer_not_a_number_kept", "DCCPORT lots",
         "/OPTION ERROR: [DCCPORT] needs a number, \"lots\" is none; kept 5000",
         [](const kivo::settings &r) { EXPECT_EQ(r.dcc_port, 5000); }, false},
        {"unknown_keyword", "NOSUCH x", "/OPTION ERROR: NOSUCH invalid parameter",
         [](const kivo::settings &r) { EXPECT_EQ(r.nick, s("carol")); }, false},
        {"one_item_does_nothing", "FULLNAME", "",
         [](const kivo::settings &r) { EXPECT_EQ(r.fullname, s("John Smith")); }, false},
        {"quotes_removed", "NICKFORMAT <%nick%>\"",
         "/OPTION SET: [NICKFORMAT] = <%nick%> ==>> [NICKFORMAT] = <%nick%>",
         [](const kivo::settings &r) { EXPECT_EQ(r._nickform, s("<%nick%>")); }, true},
        {"runtime_field", "USESMOOTHSCROLLING ON",
         "/OPTION SET: [USESMOOTHSCROLLING] = OFF ==>> [USESMOOTHSCROLLING] = ON",
         [](const kivo::settings &r) { EXPECT_TRUE(r.smoothScrolling); }, true},
        {"translevel_lasts", "TRANSLEVEL 200", "/OPTION SET: [TRANSLEVEL] = 0 ==>> [TRANSLEVEL] = 200",
         [](const kivo::settings &r) { EXPECT_EQ(r.transparency_level, 200); }, true},
    };
    for (const OptionCase &c : cases) {
        const int before = applied;
        const QStringList lines = store->optionCommand(s(c.arguments));
        if (*c.line)
            EXPECT_EQ(lines, QStringList{s(c.line)}) << c.name;
        else
            EXPECT_TRUE(lines.isEmpty()) << c.name;
        c.check(store->record());
        EXPECT_EQ(applied - before, c.applies ? 1 : 0) << c.name;
    }
    // Each successful change went through ApplySettings, which saved it.
    kivo::SettingsStore fresh(folders);
    fresh.LoadSettings();
    EXPECT_EQ(fresh.record().nick, s("carol"));
    EXPECT_EQ(fresh.record().fullname, s("John Smith"));
    EXPECT_EQ(fresh.record().dcc_port, 5000);
    EXPECT_EQ(fresh.record().transparency_level, 200);
    EXPECT_FALSE(fresh.record().smoothScrolling);
}

} // namespace

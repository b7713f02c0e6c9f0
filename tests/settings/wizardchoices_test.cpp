#include "base/inifile.h"
#include "settings/settingsstore.h"
#include "settings/wizardchoices.h"

#include "settings/support/tempsettings.h"
#include "support/qtprinters.h"
#include "support/text.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace kivo {
namespace {

using kivo::test::s;

WizardChoices filledIn()
{
    WizardChoices c;
    c.fullname = s("Jane Roe");
    c.email = s("jane@example.org");
    c.nick = s("jane");
    c.altnick = s("jane_");
    return c;
}

struct IncompleteCase
{
    const char *name;
    std::function<void(WizardChoices &)> change;
    const char *expected; // nullptr: complete
    WizardField field;
};

TEST(WizardChoices, RequiredFieldsAreCheckedInOrder)
{
    const std::vector<IncompleteCase> cases = {
        {"all empty: full name first", [](WizardChoices &c) { c = WizardChoices(); },
         "You have to fill in your full name", WizardField::FullName},
        {"only full name", [](WizardChoices &c) { c.email = c.nick = c.altnick = QString(); },
         "You have to fill in your email address", WizardField::Email},
        {"no nick and no alternative", [](WizardChoices &c) { c.nick = c.altnick = QString(); },
         "You have to fill in your internet alias name", WizardField::Nick},
        {"no alternative nick", [](WizardChoices &c) { c.altnick = QString(); },
         "You have to fill in your alternate internet alias name", WizardField::AltNick},
        {"blanks alone are empty", [](WizardChoices &c) { c.email = s("  \t"); },
         "You have to fill in your email address", WizardField::Email},
        {"everything filled in", [](WizardChoices &) {}, nullptr, WizardField::FullName},
    };
    for (const IncompleteCase &row : cases) {
        SCOPED_TRACE(row.name);
        WizardChoices c = filledIn();
        row.change(c);
        const std::optional<WizardIncomplete> result = validateWizardChoices(c);
        if (!row.expected) {
            EXPECT_FALSE(result.has_value());
            continue;
        }
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->title, s("Incomplete"));
        EXPECT_EQ(result->text, s(row.expected));
        EXPECT_EQ(result->field, row.field);
        EXPECT_EQ(result->page, WizardPage::Identity);
    }
}

// The record's field `name` as text ("1"/"0" for booleans), by the field table.
QString fieldText(const settings &r, const char *name)
{
    const SettingsField *f = findSettingsField(QString::fromLatin1(name));
    if (!f)
        return s("<no such field>");
    return std::visit(
        [&](auto member) -> QString {
            const auto &value = r.*member;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, QString>)
                return value;
            else if constexpr (std::is_same_v<T, bool>)
                return value ? s("1") : s("0");
            else
                return QString::number(value);
        },
        f->member);
}

struct ApplyCase
{
    const char *name;
    std::function<void(WizardChoices &)> change;
    std::vector<std::pair<const char *, const char *>> fields;
};

TEST(WizardChoices, ChoicesAreWrittenAsListed)
{
    // A record whose values differ from what the wizard writes, so every write shows.
    settings before = defaultSettings(s("/data"));
    before.invisible = false;
    before.IDENTD_OS = s("Linux");
    before.LOGGING_Console = true;
    before.LOGGING_Enable = true;
    before.showmodemsg = false;
    before.showmiscmsg = false;
    before.dcc_port = 4000;
    before.WIZARD_executed = false;

    const std::vector<ApplyCase> cases = {
        {"identity, trimmed",
         [](WizardChoices &c) { c.fullname = s(" Jane Roe "); },
         {{"fullname", "Jane Roe"}, {"email", "jane@example.org"}, {"nick", "jane"}, {"altnick", "jane_"}}},
        {"always: invisible, mode and misc lines, wizard executed",
         [](WizardChoices &) {},
         {{"invisible", "1"}, {"showmodemsg", "1"}, {"showmiscmsg", "1"}, {"WIZARD_executed", "1"}}},
        {"ident on reports KivoUser on UNIX",
         [](WizardChoices &c) { c.identEnabled = true; },
         {{"IDENTD_enable", "1"}, {"IDENTD_username", "KivoUser"}, {"IDENTD_OS", "UNIX"}}},
        {"ident reflecting the identity reports the nick",
         [](WizardChoices &c) { c.identReflectsNick = true; },
         {{"IDENTD_username", "jane"}}},
        {"ident off", [](WizardChoices &c) { c.identEnabled = false; }, {{"IDENTD_enable", "0"}}},
        {"time stamps set both switches",
         [](WizardChoices &c) { c.timeStamps = true; },
         {{"add_time_before_messages", "1"}, {"add_time_before_servermessages", "1"}}},
        {"no time stamps",
         [](WizardChoices &c) { c.timeStamps = false; },
         {{"add_time_before_messages", "0"}, {"add_time_before_servermessages", "0"}}},
        {"behaviour switches on",
         [](WizardChoices &c) {
             c.beepOnMessage = c.advancedScripting = c.leaveChannelWindowsOpen = c.autoRejoin = c.parseUtf8 =
                 true;
         },
         {{"beep_on_msg", "1"},
          {"advancedscript", "1"},
          {"leave_cw_open", "1"},
          {"autorejoin", "1"},
          {"parseutf8", "1"}}},
        {"behaviour switches off",
         [](WizardChoices &c) {
             c.beepOnMessage = c.advancedScripting = c.leaveChannelWindowsOpen = c.autoRejoin = c.parseUtf8 =
                 false;
         },
         {{"beep_on_msg", "0"},
          {"advancedscript", "0"},
          {"leave_cw_open", "0"},
          {"autorejoin", "0"},
          {"parseutf8", "0"}}},
        {"no logging switches all five off",
         [](WizardChoices &c) { c.logMessages = c.logDccChats = false; },
         {{"LOGGING_Enable", "0"},
          {"LOGGING_Channel", "0"},
          {"LOGGING_DCCChats", "0"},
          {"LOGGING_Server", "0"},
          {"LOGGING_Console", "0"}}},
        {"logging messages",
         [](WizardChoices &c) { c.logMessages = true; },
         {{"LOGGING_Enable", "1"},
          {"LOGGING_Channel", "1"},
          {"LOGGING_Server", "1"},
          {"LOGGING_DCCChats", "0"},
          {"LOGGING_Console", "0"}}},
        {"logging DCC chats",
         [](WizardChoices &c) { c.logDccChats = true; },
         {{"LOGGING_Enable", "1"},
          {"LOGGING_DCCChats", "1"},
          {"LOGGING_Channel", "0"},
          {"LOGGING_Server", "0"},
          {"LOGGING_Console", "0"}}},
        {"status messages shown",
         [](WizardChoices &c) { c.showStatusMessages = true; },
         {{"showjoinmsg", "1"}, {"showpartmsg", "1"}, {"showquitmsg", "1"}}},
        {"status messages hidden",
         [](WizardChoices &c) { c.showStatusMessages = false; },
         {{"showjoinmsg", "0"}, {"showpartmsg", "0"}, {"showquitmsg", "0"}, {"showmodemsg", "1"}}},
        {"DCC on, ask, port 12000, detect address",
         [](WizardChoices &c) {
             c.dccEnabled = c.dccReceive = c.dccAutodetectIp = true;
             c.dccAutoAccept = c.dccServerEmulation = false;
         },
         {{"dcc_disabled", "0"}, {"dccaccept", "0"}, {"dcc_port", "12000"}, {"dcc_autodetectip", "1"}}},
        {"DCC off", [](WizardChoices &c) { c.dccEnabled = false; }, {{"dcc_disabled", "1"}}},
        {"receiving with auto-accept",
         [](WizardChoices &c) { c.dccReceive = c.dccAutoAccept = true; },
         {{"dccaccept", "1"}}},
        {"receiving refused wins over auto-accept",
         [](WizardChoices &c) {
             c.dccReceive = false;
             c.dccAutoAccept = true;
         },
         {{"dccaccept", "2"}}},
        {"DCC file-server emulation listens on 59",
         [](WizardChoices &c) { c.dccServerEmulation = true; },
         {{"dcc_port", "59"}}},
        {"address given by hand",
         [](WizardChoices &c) { c.dccAutodetectIp = false; },
         {{"dcc_autodetectip", "0"}}},
    };
    for (const ApplyCase &row : cases) {
        SCOPED_TRACE(row.name);
        WizardChoices c = filledIn();
        row.change(c);
        settings r = before;
        applyWizardChoices(c, r);
        for (const auto &[field, value] : row.fields)
            EXPECT_EQ(fieldText(r, field), s(value)) << field;
    }
}

TEST(WizardChoices, StartsBlankOnFirstRunAndFromTheRecordAfterwards)
{
    settings r = defaultSettings(s("/data"));
    WizardChoices first = wizardChoicesFrom(r);
    EXPECT_EQ(first.fullname, QString());
    EXPECT_EQ(first.nick, QString());
    EXPECT_TRUE(first.dccReceive);
    EXPECT_FALSE(first.dccServerEmulation);

    // What the wizard wrote comes back when it runs again.
    WizardChoices chosen = filledIn();
    chosen.identReflectsNick = true;
    chosen.logDccChats = true;
    chosen.dccAutoAccept = true;
    chosen.dccServerEmulation = true;
    chosen.timeStamps = true;
    applyWizardChoices(chosen, r);
    EXPECT_EQ(wizardChoicesFrom(r), chosen);
}

TEST(WizardChoices, FinishSavesTheSettings)
{
    test::TempSettings temp;
    SettingsStore &store = temp.store;
    WizardChoices c = filledIn();
    c.dccServerEmulation = true;
    ASSERT_TRUE(finishWizard(c, store));
    const IniFile ini(store.iniPath());
    EXPECT_EQ(ini.readString(u"general", u"nick"), s("jane"));
    EXPECT_EQ(ini.readInteger(u"DCC", u"dcc_port", 0), 59);
    EXPECT_TRUE(ini.readBool(u"WIZARD", u"executed", false));
    EXPECT_EQ(ini.readString(u"IDENTD", u"username"), s("KivoUser"));
}

} // namespace
} // namespace kivo

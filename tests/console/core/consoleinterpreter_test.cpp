#include "console/core/consoleinterpreter.h"

#include "console/core/support/consolefixture.h"
#include "support/qtprinters.h"
#include "support/text.h"

#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using kivo::CommandResult;
using kivo::ConsoleInterpreter;
using enum kivo::CommandResult;
using kivo::TCon;
using ::testing::HasSubstr;

using kivo::test::s;

QStringList list(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *item : items)
        out.append(s(item));
    return out;
}

// Neighbouring literals without a comma between them join, so these eight literals make six
// console lines. The spelling is compared as it stands.
const QStringList threadedScriptUsage = list({
    "Usage: /THREADEDSCRIPT ENABLE/DISABLE",
    "This is the option for making the script-engine run as much in different threads as",
    "possible.. This really helps multicore/cpu systems alot. Since the multiple CPU are being",
    "used to handle scripts. Also on single cpu systems Kivo will NOT wait until a script procedure is "
    "completed.",
    "unless Kivo expects a return value. And most events DO NOT expect a return value.. This is highly "
    "EXPERMINTAL!",
    "thus enabling this is on your own risk.. I cannot garantee stable operation using this.",
});

const QStringList policyUsage = list({
    "USAGE: /POLICY",
    "/POLICY RELOAD (reloads policy (GPO) from registry)",
    "/POLICY REAPPLY (reapplies policy (GPO))",
    "/POLICY UPDATE (reloads/reapplies policy (GPO))",
});

const QStringList rconUsage = ConsoleInterpreter::rconUsageLines();
const QStringList langModuleUsage = ConsoleInterpreter::langModuleUsageLines();

struct CommandCase
{
    const char *name;
    const char *line;
    QStringList scriptFunctions; // what the loaded script has
    CommandResult result;
    QStringList console; // lines written after the banner
    QStringList calls;   // script calls made
};

class ConsoleCommands : public ::testing::TestWithParam<CommandCase>
{
protected:
    kivo::test::ConsoleFixture f;
};

TEST_P(ConsoleCommands, RunAsTheTableSays)
{
    const CommandCase &c = GetParam();
    // The fake script answers true only for names in this set but records the call either way, so
    // calls may be filled while the result is false. The names are in capitals because the
    // interpreter passes the command word on in capitals.
    for (const QString &function : c.scriptFunctions)
        f.script.functions.insert(function);
    EXPECT_EQ(f.interpreter.ExecuteConsoleCommand(s(c.line)), c.result);
    EXPECT_EQ(f.linesAfterBanner(), c.console);
    EXPECT_EQ(f.script.calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleCommands,
    ::testing::Values(
        CommandCase{"HelpWithoutScriptFunctionFails",
                    "/help",
                    {},
                    PassOn,
                    ConsoleInterpreter::helpLines(),
                    list({"HELP()"})},
        CommandCase{"HelpTakenByScript", "/HELP", list({"HELP"}), Handled, ConsoleInterpreter::helpLines(),
                    list({"HELP()"})},
        CommandCase{"UnknownWordCallsScriptWithWholeArgumentText",
                    "/mycommand one two",
                    list({"MYCOMMAND"}),
                    Handled,
                    {},
                    list({"MYCOMMAND(one two)"})},
        CommandCase{"UnknownWordWithoutFunctionFails", "/nosuch x", {}, PassOn, {}, list({"NOSUCH(x)"})},
        CommandCase{
            "WordWithoutBlankHasEmptyArgument", "/MyCmd", list({"MYCMD"}), Handled, {}, list({"MYCMD()"})},
        CommandCase{"ArgumentTextKeepsItsBlanks",
                    "/echo  a  b ",
                    list({"ECHO"}),
                    Handled,
                    {},
                    list({"ECHO( a  b )"})},
        CommandCase{"LineWithoutSlashIsIgnored", "hello /help", list({"HELP"}), Handled, {}, {}},
        CommandCase{"EmptyLineIsIgnored", "", {}, Handled, {}, {}},
        CommandCase{"ProcDebugOn",
                    "/procdebug on",
                    list({"PROCDEBUG"}),
                    Handled,
                    list({"Script Process Debugger: ON"}),
                    {}},
        CommandCase{
            "ProcDebugOff", "/PROCDEBUG Off", {}, Handled, list({"Script Process Debugger: OFF"}), {}},
        CommandCase{
            "ProcDebugUsage", "/PROCDEBUG maybe", {}, Handled, list({"Usage: /PROCDEBUG <ON>/<OFF>"}), {}},
        CommandCase{"ProcDebugWithoutArgument",
                    "/PROCDEBUG",
                    {},
                    Handled,
                    list({"Usage: /PROCDEBUG <ON>/<OFF>"}),
                    {}},
        CommandCase{"ThreadedScriptEnable",
                    "/threadedscript Enable",
                    {},
                    Handled,
                    list({"Expermintal Script Threading Engine ENABLED"}),
                    {}},
        CommandCase{"ThreadedScriptDisable",
                    "/THREADEDSCRIPT disable",
                    {},
                    Handled,
                    list({"Expermintal Script Threading Engine DISABLED (default)"}),
                    {}},
        CommandCase{"ThreadedScriptUsage", "/THREADEDSCRIPT", {}, Handled, threadedScriptUsage, {}},
        CommandCase{"OptionWithOneWordDoesNothing", "/OPTION FULLNAME", list({"OPTION"}), Handled, {}, {}},
        CommandCase{"OptionUnknownKeyword",
                    "/OPTION NOSUCH x",
                    {},
                    Handled,
                    list({"/OPTION ERROR: NOSUCH invalid parameter"}),
                    {}},
        CommandCase{"PolicyWithoutWordsShowsUsage", "/POLICY", list({"POLICY"}), Handled, policyUsage, {}},
        CommandCase{"PolicyWordGoesOnToTheScript",
                    "/policy reload",
                    {},
                    PassOn,
                    list({"Reloading policy (GPO) settings.."}),
                    list({"POLICY(reload)"})},
        CommandCase{"OptionsDialogGoesOnToTheScript", "/OPTIONS", {}, PassOn, {}, list({"OPTIONS()"})},
        CommandCase{
            "ColorsDialogGoesOnToTheScript", "/colors", list({"COLORS"}), Handled, {}, list({"COLORS()"})},
        CommandCase{"SlashAloneCallsNoNamedFunction", "/", {}, PassOn, {}, list({"()"})},
        // Every RCON line stops: none may reach a server as a raw line.
        CommandCase{"RconWithoutWordsShowsUsage", "/RCON", list({"RCON"}), Handled, rconUsage, {}},
        CommandCase{"RconDisable", "/rcon disable", {}, Handled, list({"RCON: disabled."}), {}},
        CommandCase{"RconEnableWithoutTheServiceFails",
                    "/RCON enable alice secret",
                    {},
                    Handled,
                    list({"RCON: unable to enable.. serviceport '23' in use."}),
                    {}},
        CommandCase{"RconEnableWithTwoWordsIsASyntaxError",
                    "/RCON ENABLE alice",
                    {},
                    Handled,
                    list({"RCON: Syntax error."}),
                    {}},
        CommandCase{"RconEnableWithFourWordsIsASyntaxError",
                    "/RCON ENABLE alice pass word",
                    {},
                    Handled,
                    list({"RCON: Syntax error."}),
                    {}},
        CommandCase{"RconEnableWithAnEmptyPasswordIsASyntaxError",
                    "/RCON ENABLE alice \"\"",
                    {},
                    Handled,
                    list({"RCON: Syntax error."}),
                    {}},
        CommandCase{
            "RconUnknownWordIsASyntaxError", "/RCON status", {}, Handled, list({"RCON: Syntax error."}), {}},
        CommandCase{"LangModuleWithoutWordsShowsUsage",
                    "/LANGMODULE",
                    list({"LANGMODULE"}),
                    Handled,
                    langModuleUsage,
                    {}},
        CommandCase{"LangModuleWordsGoOnToTheScript",
                    "/langmodule enable",
                    {},
                    PassOn,
                    {},
                    list({"LANGMODULE(enable)"})}),
    [](const auto &info) { return std::string(info.param.name); });

// The description starts after sixteen characters: /RCON has 5 and gets 11 blanks, /LISTCHANNELS
// has 13 and gets 3.
TEST(ConsoleHelp, CommandColumnIsSixteenWide)
{
    const QStringList expected = list({
        "Kivo x86-32 console help",
        "",
        "COMMAND         Function",
        "/CLEARCON       Clears console screen",
        "/RUNSCRIPT      Runs a script (no file = boot)",
        "/COMPILE        Compiles a script but doesn't do userinit",
        "/RUN            Executes userinit part",
        "/OPTIONS        Spawn option dialog",
        "/COLORS         Spawn colors dialog",
        "/FONT           Spawn font dialog",
        "/HELP           Show help (this)",
        "/POLICY         Kivo policy options",
        "/RCON           Kivo remote console (telnet)",
        "/LANGMODULE     Kivo in-app translation (GUI only)",
        "/PROCDEBUG      Enable procedure debugging",
        "/OPTION         Change an option",
        "/URLCONNECT     Uniform Resource Locator connection pass-thru command",
        "/SERVER         Spawn a new server window",
        "/SSLSERVER      Spawn a new server window with SSL option enabled",
        "/LISTCHANNELS   Lists open channel windows",
        "/LINKCHANNEL    Link conversation of channel to the console",
        "/SAY            Add something to the conversation",
        "/PLAYSTREAM     Plays an audio file, many formats supported.",
        "/FREESTREAMS    Uninitailizes all BASS streams. even the ones who are playing.",
    });
    EXPECT_EQ(ConsoleInterpreter::helpLines(), expected);
}

class Interpreter : public ::testing::Test
{
protected:
    kivo::test::ConsoleFixture f;
};

TEST_F(Interpreter, NoScriptMeansScriptCallsFail)
{
    f.interpreter.setScriptCalls(nullptr);
    EXPECT_EQ(f.interpreter.ExecuteConsoleCommand(s("/help")), PassOn);
    EXPECT_EQ(f.linesAfterBanner(), ConsoleInterpreter::helpLines());
    EXPECT_EQ(f.interpreter.ExecuteConsoleCommand(s("/CLEARCON")), Handled);
}

// RUNSCRIPT loads (the boot script without a name) and runs what compiled; COMPILE only loads;
// RUN only runs. None of them goes on to the script as a call.
TEST_F(Interpreter, ScriptWordsLoadAndRunTheScript)
{
    f.script.scripts = {s("boot"), s("test")};
    struct Case
    {
        const char *line;
        QStringList calls;
    };
    const Case cases[] = {
        {"/RUNSCRIPT", list({"LoadScript(boot)", "RunUserInit()"})},
        {"/runscript test", list({"LoadScript(test)", "RunUserInit()"})},
        {"/RUNSCRIPT broken", list({"LoadScript(broken)"})},
        {"/COMPILE test", list({"LoadScript(test)"})},
        {"/COMPILE", list({"LoadScript(boot)"})},
        {"/RUN", list({"RunUserInit()"})},
    };
    for (const Case &c : cases) {
        f.script.calls.clear();
        EXPECT_EQ(f.interpreter.ExecuteConsoleCommand(s(c.line)), Handled) << c.line;
        EXPECT_EQ(f.script.calls, c.calls) << c.line;
    }
}

TEST_F(Interpreter, ClearConLeavesOnlyTheBanner)
{
    f.console.WriteLine(s("some text"));
    f.interpreter.ExecuteConsoleCommand(s("/help"));
    EXPECT_EQ(f.interpreter.ExecuteConsoleCommand(s("/clearcon")), Handled);
    EXPECT_EQ(f.console.Lines(), TCon::VersionBanner());
    EXPECT_EQ(f.script.calls, list({"HELP()"}));
}

TEST_F(Interpreter, OptionSetsTheNickAndWritesKivoIni)
{
    EXPECT_EQ(f.interpreter.ExecuteConsoleCommand(s("/OPTION NICKANAME alice")), Handled);
    EXPECT_EQ(f.linesAfterBanner(), list({"/OPTION SET: [NICKANAME] = johndoe ==>> [NICKANAME] = alice"}));
    EXPECT_EQ(f.store.record().nick, s("alice"));
    EXPECT_THAT(f.dataDir.readFile(s("Kivo.ini")).toStdString(), HasSubstr("nick=alice"));
    EXPECT_TRUE(f.script.calls.isEmpty());
}

TEST_F(Interpreter, OptionSetLineComesBeforeWhatTheApplyStepsWrite)
{
    // This step writes a line of its own when the store applies settings. The interpreter must
    // therefore write its SET line before the steps run, or the two come out in the wrong order.
    // The step runs although only the nick changed.
    f.store.setApplyStep(kivo::SettingsStore::ApplyStep::DccServer,
                         [&] { f.console.WriteLine(s("[DCC Server]: Enabled.")); });
    f.interpreter.ExecuteConsoleCommand(s("/OPTION NICKANAME alice"));
    EXPECT_EQ(f.linesAfterBanner(), list({"/OPTION SET: [NICKANAME] = johndoe ==>> [NICKANAME] = alice",
                                          "[DCC Server]: Enabled."}));
}

TEST_F(Interpreter, OptionWithoutWordsListsTheOptions)
{
    EXPECT_EQ(f.interpreter.ExecuteConsoleCommand(s("/OPTION")), Handled);
    const QStringList lines = f.linesAfterBanner();
    ASSERT_EQ(lines.size(), 1 + f.store.options().keywords().size());
    EXPECT_EQ(lines.front(), s("/OPTION < current options set >"));
    EXPECT_EQ(lines.at(3), s("    [NICKANAME] = johndoe"));
}

TEST_F(Interpreter, ProcDebugKeepsTheFlagAndTellsOfChanges)
{
    QList<bool> changes;
    f.interpreter.OnProcDebugChanged = [&](bool on) { changes.append(on); };
    EXPECT_FALSE(f.interpreter.ProcDebug());
    f.interpreter.ExecuteConsoleCommand(s("/PROCDEBUG ON"));
    EXPECT_TRUE(f.interpreter.ProcDebug());
    // A word that is neither ON nor OFF must keep the flag and not call the hook, so changes ends
    // with two entries, not three.
    f.interpreter.ExecuteConsoleCommand(s("/PROCDEBUG nonsense"));
    EXPECT_TRUE(f.interpreter.ProcDebug());
    f.interpreter.ExecuteConsoleCommand(s("/PROCDEBUG off"));
    EXPECT_FALSE(f.interpreter.ProcDebug());
    EXPECT_EQ(changes, (QList<bool>{true, false}));
}

TEST_F(Interpreter, ThreadedScriptSwitchesTheRuntimeSetting)
{
    f.interpreter.ExecuteConsoleCommand(s("/THREADEDSCRIPT ENABLE"));
    EXPECT_TRUE(f.store.record().threadedScripts);
    // An unknown word must leave the setting as the line above made it, not reset it to the
    // default.
    f.interpreter.ExecuteConsoleCommand(s("/THREADEDSCRIPT what"));
    EXPECT_TRUE(f.store.record().threadedScripts);
    f.interpreter.ExecuteConsoleCommand(s("/THREADEDSCRIPT disable"));
    EXPECT_FALSE(f.store.record().threadedScripts);
    // A runtime field: never written to the file.
    EXPECT_THAT(f.dataDir.readFile(s("Kivo.ini")).toStdString(), ::testing::Not(HasSubstr("threaded")));
}

TEST_F(Interpreter, DialogHooksRunWhenSet)
{
    EXPECT_EQ(f.interpreter.ExecuteConsoleCommand(s("/FONT")), PassOn); // unset: skipped
    QStringList opened;
    f.interpreter.OnOptionsDialog = [&] { opened.append(s("options")); };
    f.interpreter.OnColorsDialog = [&] { opened.append(s("colors")); };
    f.interpreter.OnFontDialog = [&] { opened.append(s("font")); };
    f.interpreter.ExecuteConsoleCommand(s("/options"));
    f.interpreter.ExecuteConsoleCommand(s("/COLORS"));
    f.interpreter.ExecuteConsoleCommand(s("/Font x"));
    EXPECT_EQ(opened, list({"options", "colors", "font"}));
    EXPECT_EQ(f.script.calls, list({"FONT()", "OPTIONS()", "COLORS()", "FONT(x)"}));
}

TEST_F(Interpreter, RconEnableSetsTheCredentialsAndStartsTheRemoteConsole)
{
    QStringList seen;
    bool listens = true;
    f.interpreter.OnRconEnable = [&](QStringList &notes) {
        if (!listens)
            notes << s("why it failed");
        seen.append(s("enable ") + f.store.record().rconUser + u' ' + f.store.record().rconPassword);
        return listens;
    };
    f.interpreter.OnRconDisable = [&] { seen.append(s("disable")); };
    f.interpreter.RconPort = [] { return 2323; };
    EXPECT_EQ(f.interpreter.ExecuteConsoleCommand(s("/RCON ENABLE alice \"s3cret pass\"")), Handled);
    EXPECT_EQ(f.interpreter.ExecuteConsoleCommand(s("/RCON DISABLE")), Handled);
    listens = false;
    EXPECT_EQ(f.interpreter.ExecuteConsoleCommand(s("/RCON Enable bob pw")), Handled);
    EXPECT_EQ(seen, list({"enable alice s3cret pass", "disable", "enable bob pw"}));
    EXPECT_EQ(f.linesAfterBanner(),
              list({"RCON: enabled and credentials set.", "RCON: disabled.",
                    "RCON: unable to enable.. serviceport '2323' in use.", "why it failed"}));
    EXPECT_TRUE(f.script.calls.isEmpty());
    // Runtime fields: never written to the file.
    ASSERT_TRUE(f.store.SaveSettings());
    EXPECT_THAT(f.dataDir.readFile(s("Kivo.ini")).toStdString(), ::testing::Not(HasSubstr("s3cret")));
}

TEST_F(Interpreter, LangModuleWordsGoToTheLanguageModule)
{
    QList<QStringList> seen;
    f.interpreter.OnLangModule = [&](const QStringList &words) { seen.append(words); };
    f.interpreter.ExecuteConsoleCommand(s("/LANGMODULE LOADMODULE deutsch"));
    f.interpreter.ExecuteConsoleCommand(s("/LANGMODULE"));
    EXPECT_EQ(seen, QList<QStringList>{list({"LOADMODULE", "deutsch"})});
}

TEST_F(Interpreter, AddedRowsStopOrGoOnToTheScript)
{
    QStringList seen;
    f.interpreter.addCommand(s("listchannels"), [&](const QString &arguments) {
        seen.append(arguments);
        return Handled;
    });
    f.interpreter.addCommand(s("Say"), [&](const QString &arguments) {
        seen.append(arguments);
        return PassOn;
    });
    EXPECT_TRUE(f.interpreter.hasCommand(s("LISTCHANNELS")));
    EXPECT_EQ(f.interpreter.ExecuteConsoleCommand(s("/LISTCHANNELS")), Handled);
    EXPECT_EQ(f.interpreter.ExecuteConsoleCommand(s("/say hello there")), PassOn);
    EXPECT_EQ(seen, list({"", "hello there"}));
    EXPECT_EQ(f.script.calls, list({"SAY(hello there)"}));
}

TEST_F(Interpreter, ARowCanBeReplaced)
{
    int runs = 0;
    f.interpreter.addCommand(s("HELP"), [&](const QString &) {
        ++runs;
        return Handled;
    });
    EXPECT_EQ(f.interpreter.ExecuteConsoleCommand(s("/help")), Handled);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(f.linesAfterBanner().isEmpty());
}

TEST_F(Interpreter, ConsoleInputRunsTheInterpreter)
{
    // Goes in through the console's own input and reaches the interpreter by the CommandHandler
    // that the fixture sets. Only the reply appears in the console, not the typed line.
    EXPECT_TRUE(f.console.inputEnter(s("/procdebug on")));
    EXPECT_TRUE(f.interpreter.ProcDebug());
    EXPECT_EQ(f.linesAfterBanner(), list({"Script Process Debugger: ON"}));
}

TEST(ConsoleWords, CommasAndBlanksSeparateQuotesGroup)
{
    // Empty or blank text gives no words at all, not one empty word.
    EXPECT_EQ(ConsoleInterpreter::words(s("")), QStringList());
    EXPECT_EQ(ConsoleInterpreter::words(s("   ")), QStringList());
    EXPECT_EQ(ConsoleInterpreter::words(s("a b,c")), list({"a", "b", "c"}));
    // The quotes hold john doe together and are dropped themselves, which leaves three words
    // rather than four.
    EXPECT_EQ(ConsoleInterpreter::words(s("ENABLE \"john doe\" pw")), list({"ENABLE", "john doe", "pw"}));
}

} // namespace

// The script host in a headless process: the boot script runs at start, its routines answer
// console words, and the script words load and run other scripts, all as console lines.
#include "app/core/headlessrunner.h"
#include "app/core/scriptruntime.h"
#include "app/core/serverconnections.h"
#include "conversation/core/tchatwin.h"
#include "features/core/highlightrules.h"
#include "mainformfixture.h"
#include "script/host/esimodules.h"
#include "support/qtprinters.h"

#include <QDir>
#include <QFile>

#include <gmock/gmock.h>

namespace kivo {
namespace {

using ::testing::Contains;

using ScriptRuntimeHeadlessTest = test::MainFormFixture;

// A brand-new user: an empty data folder beside a program folder that holds only the shipped
// servers.ini. The template is copied without a word, the missing boot script is no error,
// UTF-8 is on, and the highlight engine starts with one rule for the user's own nick, which
// follows the nick the user sets.
TEST_F(ScriptRuntimeHeadlessTest, AFirstStartIsQuietWithUtf8AndTheOwnNickHighlighted)
{
    writeProgramFile(QStringLiteral("servers.ini"), "[SERVERS]\n0=Example,irc.example.net,6667,Example\n");
    auto form = makeForm();
    QStringList out;
    QStringList err;
    HeadlessRunner runner(
        *form, [&](const QString &line) { out.append(line); },
        [&](const QString &line) { err.append(line); });
    ServerConnections sessions(*form);
    ASSERT_TRUE(runner.Start());
    EXPECT_TRUE(QFile::exists(form->Folders().dataFile(u"servers.ini")));
    EXPECT_THAT(err, ::testing::IsEmpty());
    const QString console = out.join(u'\n');
    EXPECT_FALSE(console.contains(QStringLiteral("error"))) << console.toStdString();
    EXPECT_FALSE(console.contains(QStringLiteral("Loading script file"))) << console.toStdString();
    EXPECT_TRUE(form->Settings().parseutf8);
    EXPECT_TRUE(form->Settings().highlights_enable);
    EXPECT_EQ(form->Store().kept().highlights, QStringList{QStringLiteral("johndoe,2,5")});
    EXPECT_TRUE(sessions.highlights().MatchHighlight("bob", "hi JohnDoe").found);

    runner.Input(QStringLiteral("/OPTION NICKANAME alice"));
    EXPECT_EQ(form->Store().kept().highlights, QStringList{QStringLiteral("alice,2,5")});
    EXPECT_TRUE(sessions.highlights().MatchHighlight("bob", "alice: look").found);
    EXPECT_FALSE(sessions.highlights().MatchHighlight("bob", "hi johndoe").found);
    runner.EndOfInput();

    // The next start reads them back; rules the user changed are left alone.
    auto again = makeForm();
    ASSERT_TRUE(again->Create());
    EXPECT_TRUE(again->Settings().highlights_enable);
    EXPECT_EQ(again->Store().kept().highlights, QStringList{QStringLiteral("alice,2,5")});
    ASSERT_TRUE(again->Store().saveHighlights({QStringLiteral("alice,0,3")}));
    again->Settings().nick = QStringLiteral("carol");
    ASSERT_TRUE(again->Store().SaveSettings());
    EXPECT_EQ(again->Store().kept().highlights, QStringList{QStringLiteral("alice,0,3")});
}

// Kivo.ini without the parseutf8 key reads it as on; a file that says 0 keeps 0.
TEST_F(ScriptRuntimeHeadlessTest, Utf8IsOnUnlessKivoIniSaysOff)
{
    const struct
    {
        const char *name;
        QByteArray ini;
        bool utf8;
    } rows[] = {
        {"NoKey", "[general]\nnick=bob\n", true},
        {"SaysOn", "[general]\nparseutf8=1\n", true},
        {"SaysOff", "[general]\nparseutf8=0\n", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        data.writeFile(QStringLiteral("Kivo.ini"), row.ini);
        auto form = makeForm();
        ASSERT_TRUE(form->Create());
        EXPECT_EQ(form->Settings().parseutf8, row.utf8);
        EXPECT_EQ(form->CurrentDisplaySettings().parseutf8, row.utf8);
        // An existing file gets no highlight rule of its own.
        EXPECT_THAT(form->Store().kept().highlights, ::testing::IsEmpty());
    }
}

TEST_F(ScriptRuntimeHeadlessTest, BootScriptRunsAndAnswersConsoleWords)
{
    writeScript(QStringLiteral("boot.ps"), "procedure HELLO(Param: string);\n"
                                           "begin writecon('hello ' + Param); end;\n"
                                           "begin writecon('boot ran'); end.\n");
    writeScript(QStringLiteral("other.ps"), "begin writecon('other ran'); end.\n");
    auto form = makeForm();
    QStringList out;
    HeadlessRunner runner(
        *form, [&](const QString &line) { out.append(line); }, [](const QString &) {});
    ServerConnections sessions(*form);
    ASSERT_TRUE(runner.Start());
    EXPECT_THAT(out, Contains(QStringLiteral("boot ran")));
    EXPECT_THAT(out, Contains(QStringLiteral("script user init execution completed..")));
    EXPECT_EQ(form->StatusText(TMainForm::CompilerPanel), QStringLiteral("Compiler: running events.."));

    out.clear();
    runner.Input(QStringLiteral("/hello one two"));
    EXPECT_EQ(out, QStringList{QStringLiteral("hello one two")});

    out.clear();
    runner.Input(QStringLiteral("/COMPILE other"));
    EXPECT_THAT(out, Contains(QStringLiteral("compilation successfull")));
    EXPECT_THAT(out, ::testing::Not(Contains(QStringLiteral("other ran"))));
    out.clear();
    runner.Input(QStringLiteral("/RUN"));
    EXPECT_THAT(out, Contains(QStringLiteral("other ran")));
    out.clear();
    runner.Input(QStringLiteral("/hello again")); // the boot script is gone
    EXPECT_EQ(out, QStringList());
    runner.Input(QStringLiteral("/RUNSCRIPT"));
    EXPECT_THAT(out, Contains(QStringLiteral("boot ran")));
    runner.EndOfInput();
}

TEST_F(ScriptRuntimeHeadlessTest, TheScriptHostsHeartbeatStopsBesideAnotherSubsystemsTimers)
{
    const QString policy = data.dataFolder() + QStringLiteral("/policy.ini");
    QFile file(policy);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Policy]\nProhibitKivo=1\n");
    file.close();
    auto form = makeForm();
    form->Store().setPolicyFile(policy);
    bool otherStopped = false;
    form->Services.StopSubsystemTimers.Add([&] { otherStopped = true; }); // added before the script's
    {
        ScriptRuntime scripts(*form);
        scripts.Host().Heartbeat().start();
        EXPECT_FALSE(form->Create());
        EXPECT_TRUE(otherStopped);
        EXPECT_FALSE(scripts.Host().Heartbeat().isActive());
    }
    // The session took its step away with it; the other subsystem's stays.
    otherStopped = false;
    form->Services.StopSubsystemTimers.Run();
    EXPECT_TRUE(otherStopped);
}

TEST_F(ScriptRuntimeHeadlessTest, ChosenLibrariesAreKeptAndReachTheHost)
{
    const QString library = data.dataFolder() + QStringLiteral("/libchosen.so");
    QDir().mkpath(data.dataFolder());
    QFile file(library);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const std::string name = QFile::encodeName(library).toStdString();
    {
        auto form = makeForm();
        HeadlessRunner runner(
            *form, [](const QString &) {}, [](const QString &) {});
        ServerConnections sessions(*form);
        ASSERT_TRUE(runner.Start());
        script::EsiModules &modules = sessions.scripts().Host().Modules();
        EXPECT_EQ(modules.ResolveLibrary(name), std::nullopt); // outside the program folder

        sessions.scripts().SetChosenLibraries({library});
        EXPECT_EQ(modules.ResolveLibrary(name), std::optional<std::string>(name));
        EXPECT_EQ(sessions.scripts().ChosenLibraries(), QStringList{library});
        runner.EndOfInput();
    }
    // The next start reads the choice from Kivo.ini and hands it to the host.
    auto form = makeForm();
    HeadlessRunner runner(
        *form, [](const QString &) {}, [](const QString &) {});
    ServerConnections sessions(*form);
    ASSERT_TRUE(runner.Start());
    EXPECT_EQ(sessions.scripts().ChosenLibraries(), QStringList{library});
    EXPECT_EQ(sessions.scripts().Host().Modules().ResolveLibrary(name), std::optional<std::string>(name));

    sessions.scripts().SetChosenLibraries({});
    EXPECT_EQ(sessions.scripts().Host().Modules().ResolveLibrary(name), std::nullopt);
    runner.EndOfInput();
}

// The window list is not refreshed while the main block runs (the pre-script window is up).
TEST_F(ScriptRuntimeHeadlessTest, PreScriptWindowIsUpOnlyWhileTheMainBlockRuns)
{
    writeScript(QStringLiteral("boot.ps"), "begin SendCMD('CHECK'); end.\n");
    auto form = makeForm();
    HeadlessRunner runner(
        *form, [](const QString &) {}, [](const QString &) {});
    ServerConnections sessions(*form);
    QStringList seen;
    form->Interpreter().addCommand(QStringLiteral("CHECK"), [&](const QString &) {
        seen << (form->Scripts.PreScriptVisible && form->Scripts.PreScriptVisible()
                     ? QStringLiteral("visible")
                     : QStringLiteral("hidden"));
        return kivo::CommandResult::Handled;
    });
    ASSERT_TRUE(runner.Start());
    EXPECT_EQ(seen, QStringList{QStringLiteral("visible")});
    ASSERT_TRUE(form->Scripts.PreScriptVisible);
    EXPECT_FALSE(form->Scripts.PreScriptVisible());
    EXPECT_EQ(sessions.scripts().Host().PreScript().Lines(), QStringList());
    runner.EndOfInput();
}

// The calls that reach the windowed client go through the main window's hooks; without a hook
// (headless) the conversion question counts as refused.
TEST_F(ScriptRuntimeHeadlessTest, HintTimesAndConversionQuestionsGoThroughTheHooks)
{
    writeScript(QStringLiteral("boot.ps"),
                "begin\n"
                "  ModifyToolTipWait(300); ModifyToolTipHideWait(6000);\n"
                "  if ObjectConvert(GetMainMenu) = nil then writecon('refused')\n"
                "  else writecon('converted ' + TMenuItem(ObjectConvert(GetMainMenu)).Caption);\n"
                "end.\n");
    auto form = makeForm();
    QStringList hooks;
    form->Layout.SetHintWait = [&](int msec) {
        hooks.append(QStringLiteral("wait ") + QString::number(msec));
    };
    form->Layout.SetHintHideWait = [&](int msec) {
        hooks.append(QStringLiteral("hide ") + QString::number(msec));
    };
    QStringList out;
    HeadlessRunner runner(
        *form, [&](const QString &line) { out.append(line); }, [](const QString &) {});
    ServerConnections sessions(*form);
    ASSERT_TRUE(runner.Start());
    EXPECT_EQ(hooks, (QStringList{QStringLiteral("wait 300"), QStringLiteral("hide 6000")}));
    EXPECT_THAT(out, Contains(QStringLiteral(
                         "[ObjectConvert]: Requires Advanced Scripting Functions to be enabled.")));

    form->Settings().advancedscript = true;
    out.clear();
    runner.Input(QStringLiteral("/RUNSCRIPT"));
    EXPECT_THAT(out, Contains(QStringLiteral(
                         "[ObjectConvert]: Requires Advanced Scripting Functions to be confirmed.")));
    EXPECT_THAT(out, Contains(QStringLiteral("refused")));

    form->Prompts.ConfirmObjectConversion = [&](std::uint32_t, const QString &typeName, bool *makeDefault) {
        hooks.append(typeName);
        *makeDefault = true;
        return true;
    };
    out.clear();
    runner.Input(QStringLiteral("/RUNSCRIPT"));
    EXPECT_THAT(out, Contains(QStringLiteral("converted Script&menu")));
    EXPECT_EQ(hooks.count(QStringLiteral("TMenuItem")), 1); // the second conversion is the remembered choice
    runner.EndOfInput();
}

} // namespace
} // namespace kivo

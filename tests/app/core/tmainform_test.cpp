#include "app/core/tmainform.h"

#include "app/core/headlessrunner.h"
#include "app/core/transparency.h"
#include "app/core/unhandledexception.h"
#include "features/core/smileypack.h"
#include "mainformfixture.h"

#include "support/qtprinters.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kivo {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A server, channel or other window that records what the main window asks of it.
class FakeWindow : public ChildWindow
{
public:
    FakeWindow(Kind kind, QString caption, QStringList &events)
        : m_kind(kind), m_caption(std::move(caption)), m_events(events)
    {}
    Kind WindowKind() const override { return m_kind; }
    QString Caption() const override { return m_caption; }
    bool IsConnected() const override { return connected; }
    void RequestClose() override
    {
        m_events.append(QStringLiteral("close:") + m_caption);
        if (registry)
            registry->remove(this);
    }
    // As a conversation window does: it takes the display settings again from their source.
    void SettingsChanged() override
    {
        if (source)
            display = source();
        ++applied;
    }

    // May stay null; a close request is then only recorded.
    WindowRegistry *registry = nullptr;
    std::function<DisplaySettings()> source;
    bool connected = false;
    DisplaySettings display;
    int applied = 0;

private:
    Kind m_kind;
    QString m_caption;
    QStringList &m_events;
};

class TMainFormTest : public test::MainFormFixture
{
protected:
    std::unique_ptr<TMainForm> startedForm(QStringList arguments = {})
    {
        auto form = makeForm(std::move(arguments));
        EXPECT_TRUE(form->Create());
        form->FirstShown();
        return form;
    }
    std::unique_ptr<FakeWindow> addWindow(TMainForm &form, ChildWindow::Kind kind, const char *caption)
    {
        auto window = std::make_unique<FakeWindow>(kind, QString::fromUtf8(caption), events);
        window->registry = &form.Windows();
        window->source = [&form] { return form.CurrentDisplaySettings(); };
        form.Windows().add(window.get());
        return window;
    }
};

TEST_F(TMainFormTest, ShutdownRunsItsStepsInOrder)
{
    auto form = startedForm();
    events.clear();
    form->Services.SaveUserLists = [this] { events.append(QStringLiteral("save lists")); };
    form->Services.StoreSession = [this] { events.append(QStringLiteral("store session")); };
    form->Layout.LeftDockWidth = [] { return 240; };
    form->Layout.TransferDockHeight = [] { return 300; };
    form->Services.QuitServer = [this](ChildWindow *server, const QString &reason) {
        events.append(QStringLiteral("quit:") + server->Caption() + QStringLiteral(" (") + reason +
                      QStringLiteral(")"));
    };
    auto first = addWindow(*form, ChildWindow::Kind::Server, "first");
    auto channel = addWindow(*form, ChildWindow::Kind::Channel, "#chat");
    auto second = addWindow(*form, ChildWindow::Kind::Server, "second");
    form->HandleUnhandledError(QStringLiteral("boom"));

    form->Shutdown();
    const QString reason = TMainForm::QuitReason();
    EXPECT_THAT(events, ElementsAre(QStringLiteral("save lists"), QStringLiteral("store session"),
                                    QStringLiteral("quit:second (") + reason + QStringLiteral(")"),
                                    QStringLiteral("close:second"),
                                    QStringLiteral("quit:first (") + reason + QStringLiteral(")"),
                                    QStringLiteral("close:first"), QStringLiteral("close:#chat"),
                                    QStringLiteral("report:1")));
    EXPECT_TRUE(reason.startsWith(QStringLiteral("Kivo! ")));
    EXPECT_FALSE(form->RefreshTimer().isActive());
    const QString ini = QString::fromUtf8(data.readFile(QStringLiteral("Kivo.ini")));
    EXPECT_THAT(ini.toStdString(), HasSubstr("leftdocksize=240"));
    EXPECT_THAT(ini.toStdString(), HasSubstr("dccdocksize=300"));
    form->Shutdown(); // once only
    EXPECT_EQ(events.size(), 8);
}

TEST_F(TMainFormTest, AFailingQuitSkipsTheRemainingServerWindows)
{
    auto form = startedForm();
    events.clear();
    form->Services.QuitServer = [this](ChildWindow *server, const QString &) {
        events.append(QStringLiteral("quit:") + server->Caption());
        throw std::runtime_error("socket gone");
    };
    auto first = addWindow(*form, ChildWindow::Kind::Server, "first");
    auto second = addWindow(*form, ChildWindow::Kind::Server, "second");
    form->Shutdown();
    EXPECT_THAT(events, ElementsAre(QStringLiteral("quit:second")));
    EXPECT_EQ(form->Console().Lines().last(),
              QStringLiteral("Exception occurred destroying connection window."));
}

TEST_F(TMainFormTest, TransparencyChoicesStoreLevelAndSwitchAtOnce)
{
    auto form = startedForm();
    double opacity = -1;
    form->Layout.SetOpacity = [&](double value) { opacity = value; };
    form->ChooseTransparency(3); // 30%
    EXPECT_DOUBLE_EQ(opacity, 200 / 255.0);
    std::string ini = data.readFile(QStringLiteral("Kivo.ini")).toStdString();
    EXPECT_THAT(ini, HasSubstr("[transparency]\nlevel=200\nenabled=1"));
    form->ChooseTransparency(0); // 0%: off, the level stays
    EXPECT_DOUBLE_EQ(opacity, 1.0);
    ini = data.readFile(QStringLiteral("Kivo.ini")).toStdString();
    EXPECT_THAT(ini, HasSubstr("level=200\nenabled=0"));
}

// A line from the toolbar goes through the same commands as the console, and it is stored exactly
// as typed. Up then brings back the newest entry.
TEST_F(TMainFormTest, ToolbarCommandLineRunsTheLineAndRemembersIt)
{
    auto form = startedForm();
    form->ToolbarCommandEntered(QStringLiteral("/OPTION NICKANAME bob"));
    EXPECT_EQ(form->Settings().nick, QStringLiteral("bob"));
    EXPECT_THAT(form->ToolbarHistory().Entries(), ElementsAre(QStringLiteral("/OPTION NICKANAME bob")));
    EXPECT_EQ(form->ToolbarHistory().Up(), QStringLiteral("/OPTION NICKANAME bob"));
}

TEST_F(TMainFormTest, SettingsReachEveryOpenViewWhenTheyChange)
{
    auto form = startedForm();
    auto server = addWindow(*form, ChildWindow::Kind::Server, "irc.example");
    EXPECT_EQ(server->applied, 0);
    DisplaySettings kept;
    form->Services.DisplaySettingsChanged = [&](const DisplaySettings &display) { kept = display; };

    form->ExecuteConsoleCommand(QStringLiteral("/OPTION UTF8 ON"));
    EXPECT_GE(server->applied, 1);
    EXPECT_TRUE(server->display.parseutf8);
    EXPECT_TRUE(kept.parseutf8);
    form->ExecuteConsoleCommand(QStringLiteral("/OPTION TIMEFORMAT [hh:mm:ss]"));
    EXPECT_EQ(server->display.conversation._timeform, QByteArray("[hh:mm:ss]"));
    form->ExecuteConsoleCommand(QStringLiteral("/OPTION FONTSIZE 14"));
    EXPECT_EQ(server->display.fontsize, 14);
}

TEST_F(TMainFormTest, TheFontDialogsChoiceIsSavedAndApplied)
{
    auto form = startedForm();
    auto channel = addWindow(*form, ChildWindow::Kind::Channel, "#chat");
    int fontApplied = 0;
    form->Layout.ApplyFont = [&] { ++fontApplied; };
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSize(12);
    font.setBold(true);
    form->ApplyFontChoice(font);
    EXPECT_EQ(fontApplied, 1);
    EXPECT_EQ(channel->display.fontsize, 12);
    EXPECT_TRUE(channel->display.font_bold);
    const std::string ini = data.readFile(QStringLiteral("Kivo.ini")).toStdString();
    EXPECT_THAT(ini, HasSubstr("font=DejaVu Sans Mono"));
    EXPECT_THAT(ini, HasSubstr("fontsize=12"));
}

TEST_F(TMainFormTest, ConsoleDialogCommandsWithoutADialogSaySo)
{
    auto form = startedForm();
    form->ExecuteConsoleCommand(QStringLiteral("/FONT"));
    // Without a font hook the command still leaves a message as the last console line instead of
    // failing silently.
    EXPECT_THAT(form->Console().Lines().last().toStdString(), HasSubstr("font dialog is not available"));
    events.clear();
    form->ExecuteConsoleCommand(QStringLiteral("/OPTIONS"));
    // The options hook is set by the base fixture and records "options", so here the dialog counts
    // as available.
    EXPECT_THAT(events, ElementsAre(QStringLiteral("options")));
}

TEST_F(TMainFormTest, ScriptCommandsWithoutTheScriptHostSaySo)
{
    auto form = startedForm();
    const QString notThere = QStringLiteral("The script host is not available in this client yet.");
    const struct
    {
        const char *name;
        void (TMainForm::*command)();
    } cases[] = {
        {"Compile only", &TMainForm::CompileOnly},
        {"Compile/Execute script", &TMainForm::CompileExecuteScript},
        {"Execute script", &TMainForm::ExecuteScript},
        {"Execute function", &TMainForm::ExecuteFunction},
        {"Save encrypted source", &TMainForm::SaveEncryptedSource},
        {"CRC32 of a file", &TMainForm::ComputeCrc32OfFile},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = form->Console().Lines().count(notThere);
        (form.get()->*c.command)();
        EXPECT_EQ(form->Console().Lines().count(notThere), before + 1);
    }
}

TEST_F(TMainFormTest, APolicyThatForbidsRunningStopsTheTimersOfEverySubsystem)
{
    const QString policy = data.dataFolder() + QStringLiteral("/policy.ini");
    QFile file(policy);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Policy]\nProhibitKivo=1\n");
    file.close();
    auto form = makeForm();
    form->Store().setPolicyFile(policy);
    QStringList stopped;
    form->Services.StopSubsystemTimers.Add([&] { stopped << QStringLiteral("scripts"); });
    const int gone = form->Services.StopSubsystemTimers.Add([&] { stopped << QStringLiteral("gone"); });
    form->Services.StopSubsystemTimers.Add([&] { stopped << QStringLiteral("dcc"); });
    form->Services.StopSubsystemTimers.Remove(gone);

    EXPECT_FALSE(form->Create());
    EXPECT_THAT(stopped, ElementsAre(QStringLiteral("scripts"), QStringLiteral("dcc")));
    EXPECT_FALSE(form->RefreshTimer().isActive());
}

TEST_F(TMainFormTest, RefreshCountsConnectionsAndTransferSpeeds)
{
    auto form = startedForm();
    auto up = addWindow(*form, ChildWindow::Kind::Server, "up");
    auto down = addWindow(*form, ChildWindow::Kind::Server, "down");
    up->connected = true;
    form->Services.CurrentTransferRates = [] {
        TransferRates rates;
        rates.incoming = {2047, 2048}; // 1 + 2 kB/s, each rounded down
        rates.outgoing = 4096;
        return rates;
    };
    form->RefreshTimerTick();
    EXPECT_EQ(form->StatusText(TMainForm::ConnectionsPanel), QStringLiteral("1 connection(s)"));
    EXPECT_EQ(form->StatusText(TMainForm::TransferPanel), QStringLiteral("Down: 3 kBs | Up: 4 kBs"));
    EXPECT_EQ(form->StatusText(TMainForm::VersionPanel), QStringLiteral("x86-32 1.8.0"));
    EXPECT_EQ(form->StatusText(TMainForm::CompilerPanel), QStringLiteral("Compiler: Ready"));
}

TEST_F(TMainFormTest, ArgumentsRunAfterTheWindowListAndRunWizardEndsTheStart)
{
    // The arguments are taken in order. The first sets the nick to "carol", "/runwizard" ends the
    // start with an exit request, and the third must not run, or the nick would be "never".
    auto form = makeForm({QStringLiteral("/OPTION NICKANAME carol"), QStringLiteral("/runwizard"),
                          QStringLiteral("/OPTION NICKANAME never")});
    // The spy is connected before Create and FirstShown, because a signal sent during the start
    // would otherwise be missed.
    QSignalSpy exit(form.get(), &TMainForm::exitRequested);
    ASSERT_TRUE(form->Create());
    form->FirstShown();
    EXPECT_EQ(form->Settings().nick, QStringLiteral("carol"));
    EXPECT_THAT(events, ElementsAre(QStringLiteral("wizard")));
    ASSERT_EQ(exit.size(), 1);
    // Ending through the wizard is a normal end, so the exit code is 0.
    EXPECT_EQ(exit[0][0].toInt(), 0);
}

TEST_F(TMainFormTest, ACancelledWizardOpensTheOptions)
{
    wizardFinishes = false;
    auto form = startedForm();
    EXPECT_THAT(events, ElementsAre(QStringLiteral("wizard"), QStringLiteral("options")));
    EXPECT_TRUE(form->Settings().WIZARD_executed);
}

TEST_F(TMainFormTest, TheChosenSmileyPackLoadsAtFirstShowingAndWhenSettingsAreApplied)
{
    QDir().mkpath(programFolder() + QStringLiteral("/p.psm"));
    writeProgramFile(QStringLiteral("p.psm/smileydata.ini"),
                     "[loader]\nfiles=a,b\n[detection]\nsmiles=:),:(\n");
    data.writeFile(QStringLiteral("Kivo.ini"), "[smileys]\nenabled=1\npack=p.psm\n");
    auto form = makeForm();
    QList<bool> handedOver; // what the provider was given: loaded or not
    form->Services.SmileyPackChanged = [&](const SmileyPack &pack) { handedOver.append(pack.loaded); };
    ASSERT_TRUE(form->Create());
    EXPECT_TRUE(handedOver.isEmpty());
    form->FirstShown();
    const QStringList lines = form->Console().Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Smileys: pack p.psm successfully loaded")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Smileys (p.psm): Pack not valid. Unable to load a.ico")));
    EXPECT_THAT(handedOver, ElementsAre(true));
    EXPECT_TRUE(form->CurrentDisplaySettings().conversation.smileyPackLoaded);
    ASSERT_TRUE(form->Smileys());
    EXPECT_EQ(form->Smileys()->codes, (QList<QByteArray>{":)", ":("}));

    form->ExecuteConsoleCommand(QStringLiteral("/OPTION SMILEYPACK gone.psm"));
    EXPECT_TRUE(form->Console().Lines().contains(QStringLiteral("Smileys (gone.psm): Cannot load pack.")));
    EXPECT_THAT(handedOver, ElementsAre(true, false));
    EXPECT_FALSE(form->CurrentDisplaySettings().conversation.smileyPackLoaded);
}

TEST_F(TMainFormTest, LanguageModulesBesideTheProgramBecomeMenuItems)
{
    writeProgramFile(QStringLiteral("deutsch.lng"), "x");
    writeProgramFile(QStringLiteral("dutch.lng"), "x");
    writeProgramFile(QStringLiteral("readme.txt"), "x");
    auto form = startedForm();
    EXPECT_THAT(form->LanguageItems(), ElementsAre(QStringLiteral("deutsch"), QStringLiteral("dutch")));
    QStringList commands;
    form->Interpreter().addCommand(QStringLiteral("LANGMODULE"), [&](const QString &arguments) {
        commands.append(arguments);
        return kivo::CommandResult::Handled;
    });
    form->ChooseLanguage(QStringLiteral("dutch"));
    EXPECT_THAT(commands, ElementsAre(QStringLiteral("ENABLE"), QStringLiteral("LOADMODULE dutch"),
                                      QStringLiteral("LOCK")));
}

TEST_F(TMainFormTest, HeadlessRunnerPrintsConsoleLinesAndShutsDownAtTheEndOfInput)
{
    writeProgramFile(QStringLiteral("Kivo.ini"), "[general]\nnick=johndoe\n");
    auto form = makeForm();
    QStringList out;
    QStringList err;
    HeadlessRunner runner(
        *form, [&](const QString &line) { out.append(line); },
        [&](const QString &line) { err.append(line); });
    QSignalSpy finished(&runner, &HeadlessRunner::finished);
    ASSERT_TRUE(runner.Start());
    EXPECT_EQ(out.first(), QStringLiteral("Kivo x86-32 console"));
    // The migration box of a first start is a line on standard error.
    ASSERT_EQ(err.size(), 1);
    EXPECT_TRUE(err[0].startsWith(QStringLiteral("Settings migrated: User settings are migrated from:\n\n")))
        << err[0].toStdString();
    out.clear();
    runner.Input(QStringLiteral("/OPTION NICKANAME alice"));
    runner.Input(QStringLiteral("/HELP"));
    EXPECT_EQ(out.first(), QStringLiteral("/OPTION SET: [NICKANAME] = johndoe ==>> [NICKANAME] = alice"));
    EXPECT_EQ(out.at(1), QStringLiteral("Kivo x86-32 console help"));
    EXPECT_EQ(
        out.last(),
        QStringLiteral("/FREESTREAMS    Uninitailizes all BASS streams. even the ones who are playing."));
    runner.EndOfInput();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toInt(), 0);
    EXPECT_TRUE(form->IsShutDown());
    EXPECT_THAT(data.readFile(QStringLiteral("Kivo.ini")).toStdString(), HasSubstr("nick=alice"));
}

// An object whose event handler throws, as a faulty handler would.
class ThrowingObject : public QObject
{
public:
    // Throws for every event, whatever its type. The text of the exception is what the guard has
    // to report.
    bool event(QEvent *) override { throw std::runtime_error("List index out of bounds (3)"); }
};

TEST(UnhandledException, AnExceptionFromAnEventHandlerStopsAtTheGuard)
{
    ThrowingObject object;
    QEvent event(QEvent::User);
    QString reported;
    // notify delivers the event directly in this thread, so the exception passes straight up into
    // the guard. It goes through the application instance, which must therefore exist already.
    const bool handled = deliverGuarded([&] { return QCoreApplication::instance()->notify(&object, &event); },
                                        [&](const QString &message) { reported = message; });
    EXPECT_FALSE(handled);
    EXPECT_EQ(reported, QStringLiteral("List index out of bounds (3)"));
}

TEST_F(TMainFormTest, UnhandledErrorsBecomeConsoleLinesAndThe1024thEndsTheProgram)
{
    auto form = startedForm();
    events.clear();
    QSignalSpy exit(form.get(), &TMainForm::exitRequested);
    // Runs from 1 to 1023, one error short of the limit. Until then there is neither a report nor
    // an exit request, only console lines.
    for (int i = 1; i < 1024; ++i)
        form->HandleUnhandledError(QStringLiteral("boom"));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(exit.size(), 0);
    const QString line = form->Console().Lines().last();
    // A time in brackets comes first, as in "[12:34:56]RIr2: boom", and the anchors allow nothing
    // around it.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\]RIr2: boom$")).match(line).hasMatch())
        << line.toStdString();
    // The 1024th error shows the report with the full count and asks for an exit with code 1.
    form->HandleUnhandledError(QStringLiteral("boom"));
    EXPECT_THAT(events, ElementsAre(QStringLiteral("report:1024")));
    ASSERT_EQ(exit.size(), 1);
    EXPECT_EQ(exit[0][0].toInt(), 1);
    // A shutdown with counted errors normally ends with the report. Since it has been shown
    // already, the list keeps its single event.
    form->Shutdown(); // the report is not shown twice
    EXPECT_EQ(events.size(), 1);
}

} // namespace
} // namespace kivo

namespace kivo {
namespace {

// Adds nothing to the base fixture. These tests call Create but not FirstShown.
class FavoritesTest : public test::MainFormFixture
{
};

// "&Add To favorites" while #chat on an SSL connection to port 6697 is current.
TEST_F(FavoritesTest, NewFavoriteStartsFromTheCurrentSslChannel)
{
    auto form = makeForm();
    ASSERT_TRUE(form->Create());
    QStringList draft;
    form->Prompts.ShowNewFavorite = [&](const QString &description, const QString &host, const QString &port,
                                        const QString &channel) {
        draft = {description, host, port, channel};
    };
    form->Services.CurrentConversationInfo = [] {
        CurrentConversation current;
        current.hasServer = true;
        current.host = QStringLiteral("h.example");
        current.port = 6697;
        current.ssl = true;
        current.channel = QStringLiteral("#chat");
        return current;
    };
    form->ShowNewFavorite();
    EXPECT_EQ(draft, (QStringList{QStringLiteral("#chat"), QStringLiteral("h.example"),
                                  QStringLiteral("+6697"), QStringLiteral("chat")}));

    form->Services.CurrentConversationInfo = nullptr;
    form->ShowNewFavorite();
    EXPECT_EQ(draft, (QStringList{QString(), QString(), QString(), QString()}))
        << "nothing current: empty fields";
}

TEST_F(FavoritesTest, FavoritesAreReadAgainWithTheSettings)
{
    auto form = makeForm();
    ASSERT_TRUE(form->Create());
    form->AddFavorite({QStringLiteral("a b"), QStringLiteral("h:1/x")});
    form->AddFavorite({QStringLiteral("c"), QStringLiteral("h:2/y")});
    // The first form is still open and was not shut down, so the second can only see what
    // AddFavorite had already saved.
    auto again = makeForm();
    ASSERT_TRUE(again->Create());
    EXPECT_EQ(again->Favorites().descriptions(), (QStringList{QStringLiteral("a b"), QStringLiteral("c")}));
    // Works on a copy; the form keeps its old order until SetFavorites hands the changed list
    // back.
    FavoritesList moved = again->Favorites();
    // Moves the entry at index 0 one place down, so "a b", "c" becomes "c", "a b".
    moved.moveDown(0);
    again->SetFavorites(moved);
    // Loads the settings again, so the new order survives only if SetFavorites has saved it.
    again->Store().LoadSettings();
    EXPECT_EQ(again->Favorites().descriptions(), (QStringList{QStringLiteral("c"), QStringLiteral("a b")}));
}

} // namespace
} // namespace kivo

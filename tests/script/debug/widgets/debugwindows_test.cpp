// The profiler dialog and the tracer window over a host that ran a small script.
// KIVO_GRAB_DIR=<folder> also saves pictures of both for a look by eye.
#include "script/host/scripthostfixture.h"

#include "script/debug/widgets/tesifrm.h"
#include "script/debug/widgets/tfrmprofiler.h"
#include "script/debug/widgets/tvtrace.h"

#include "support/grab.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace kivo::script::test {
namespace {

void grab(QWidget &w, const QString &name)
{
    const QString folder = kivo::test::grabFolder();
    if (!folder.isEmpty())
        kivo::test::saveGrab(w, folder, name);
}

TEST(DebugWindows, ProfilerListsCallsAndShowsDetails)
{
    HostFixture f;
    ASSERT_TRUE(f.load("procedure onConnect(ServWin: LongInt); begin writecon('hello'); end;\n"
                       "procedure onJoin(ServWin: LongInt; Channel, User: string);\n"
                       "begin raise Exception.Create('no such channel'); end;\nbegin end."));
    f.host->CallScript(QStringLiteral("onConnect"), {QStringLiteral("1")}, false);
    f.host->CallScript(QStringLiteral("onJoin"),
                       {QStringLiteral("1"), QStringLiteral("#kivo"), QStringLiteral("bob")}, false);
    ProfilerModel model;
    model.ReadLog = [&] { return f.host->ProfileLog(); };
    model.ClearLog = [&] { f.host->ClearProfileLog(); };
    bool answer = false;
    model.AskYesNo = [&](const QString &, const QString &) { return answer; };
    TfrmProfiler dialog(std::move(model));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Script Profiler"));
    ASSERT_EQ(dialog.FuncView->topLevelItemCount(), 3);
    EXPECT_EQ(dialog.FuncView->topLevelItem(2)->text(2), QStringLiteral("Function Failed"));
    dialog.FuncView->setCurrentItem(dialog.FuncView->topLevelItem(2));
    EXPECT_TRUE(dialog.FuncLog->toPlainText().startsWith(QStringLiteral("Fail reason:\n")));
    dialog.FuncView->setCurrentItem(dialog.FuncView->topLevelItem(1));
    EXPECT_TRUE(dialog.FuncLog->toPlainText().contains(QStringLiteral("-- Console Snapshot --\nhello\n")));
    grab(dialog, QStringLiteral("profiler"));

    dialog.ClearButton->click(); // answered no
    EXPECT_EQ(dialog.FuncView->topLevelItemCount(), 3);
    answer = true;
    dialog.ClearButton->click();
    EXPECT_EQ(dialog.FuncView->topLevelItemCount(), 0);
}

TEST(DebugWindows, TracerShowsTracedGlobals)
{
    HostFixture f;
    ASSERT_TRUE(f.load("var counter, lines: Integer;\n"
                       "procedure Bump; begin counter := counter + 1; end;\n"
                       "begin counter := 41; lines := 1200; var_debug('counter', counter); "
                       "var_debug('lines', lines); end."));
    TVTrace tracer(*f.host);
    tracer.show();
    EXPECT_EQ(tracer.windowTitle(), QStringLiteral("Variable tracer"));
    EXPECT_TRUE(tracer.Timer().isActive());
    EXPECT_EQ(tracer.Timer().interval(), 500);
    ASSERT_EQ(tracer.vl->topLevelItemCount(), 2);
    EXPECT_EQ(tracer.vl->topLevelItem(0)->text(1), QString())
        << "a new row gets its value at the next refresh";
    ASSERT_TRUE(f.host->Call(QStringLiteral("Bump"), {}));
    tracer.RefreshTick();
    EXPECT_EQ(tracer.vl->topLevelItem(0)->text(0), QStringLiteral("counter"));
    EXPECT_EQ(tracer.vl->topLevelItem(0)->text(1), QStringLiteral("42"));
    EXPECT_EQ(tracer.vl->topLevelItem(1)->text(1), QStringLiteral("1200"));
    grab(tracer, QStringLiteral("tracer"));
    tracer.OkButton->click();
    EXPECT_FALSE(tracer.isVisible());
    EXPECT_FALSE(tracer.Timer().isActive());
}

#ifdef KIVO_ESI_EXAMPLE
// The manager lists the program folder's modules and writes the checked ones to ESIMODS.DAT.
TEST(DebugWindows, ModulesManagerWritesTheChoice)
{
    QTemporaryDir dir;
    Engine engine;
    EsiModules::Environment env;
    env.ScriptEngine = &engine;
    env.WriteLine = [](const QString &) {};
    env.ExecuteError = [](const QString &) {};
    env.ProgramFolder = dir.path();
    env.DataFolder = dir.path();
    EsiModules modules(env);
    ASSERT_TRUE(QFile::copy(QStringLiteral(KIVO_ESI_EXAMPLE), dir.path() + QStringLiteral("/example.esi")));
    TeSIFrm dialog(modules);
    dialog.show();
    ASSERT_EQ(dialog.eSIMods->count(), 1);
    EXPECT_EQ(dialog.eSIMods->item(0)->text(), QStringLiteral("Kivo example module (example.esi)"));
    EXPECT_EQ(dialog.eSIMods->item(0)->checkState(), Qt::Unchecked);
    dialog.eSIMods->setCurrentRow(0);
    ASSERT_EQ(dialog.esiExports->count(), 4);
    EXPECT_EQ(dialog.esiExports->item(0)->text(), QStringLiteral("function AddTwo(a, b: Integer): Integer"));
    grab(dialog, QStringLiteral("esimanager"));
    dialog.eSIMods->item(0)->setCheckState(Qt::Checked);
    dialog.OkButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(modules.ReadEnabled(), QStringList{QStringLiteral("EXAMPLE.ESI")});
}
#endif

// The libraries scripts may load from elsewhere: Add... and Remove edit the list, Ok hands a
// changed list over (even with no module to list), Cancel drops the changes.
TEST(DebugWindows, ModulesManagerEditsTheChosenLibraries)
{
    QTemporaryDir dir;
    Engine engine;
    EsiModules::Environment env;
    env.ScriptEngine = &engine;
    env.WriteLine = [](const QString &) {};
    env.ExecuteError = [](const QString &) {};
    env.ProgramFolder = dir.path();
    env.DataFolder = dir.path();
    EsiModules modules(env);
    const QString kept = QStringLiteral("/opt/kivo/libkept.so");
    const QString added = dir.path() + QStringLiteral("/libadded.so");

    struct Edit
    {
        const char *name;
        std::function<void(TeSIFrm &)> act;
        std::optional<QStringList> handedOver;
    };
    const Edit edits[] = {
        {"add, twice",
         [&](TeSIFrm &d) {
             d.AddLibraryButton->click();
             d.AddLibraryButton->click();
             d.OkButton->click();
         },
         QStringList{kept, added}},
        {"remove",
         [](TeSIFrm &d) {
             d.LibraryList->setCurrentRow(0);
             d.RemoveLibraryButton->click();
             d.OkButton->click();
         },
         QStringList()},
        {"nothing changed", [](TeSIFrm &d) { d.OkButton->click(); }, std::nullopt},
        {"cancelled",
         [](TeSIFrm &d) {
             d.AddLibraryButton->click();
             d.CancelButton->click();
         },
         std::nullopt},
        {"file dialog cancelled",
         [](TeSIFrm &d) {
             d.AskLibraryFile = [] { return QString(); };
             d.AddLibraryButton->click();
             d.OkButton->click();
         },
         std::nullopt},
    };
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.name);
        TeSIFrm dialog(modules);
        dialog.SetLibraries({kept});
        dialog.AskLibraryFile = [&] { return added; };
        std::optional<QStringList> handedOver;
        dialog.OnLibrariesChanged = [&](const QStringList &libraries) { handedOver = libraries; };
        dialog.show();
        edit.act(dialog);
        EXPECT_EQ(handedOver, edit.handedOver);
        EXPECT_NE(dialog.result(), QDialog::Accepted) << "no module is listed";
    }
    TeSIFrm dialog(modules);
    dialog.SetLibraries({kept, added});
    grab(dialog, QStringLiteral("esimanager-libraries"));
}

} // namespace
} // namespace kivo::script::test

// The "&Script" menu of the main window: the commands reach the script host, "&Editor" opens an
// editor window in the window area.
#include "app/widgets/scripteditorwindows.h"

#include "../core/mainformfixture.h"
#include "app/core/serverconnections.h"
#include "app/widgets/tmainformview.h"
#include "console/widgets/tconview.h"
#include "conversation/core/tchatwin.h"
#include "script/editor/widgets/tscripteditor.h"

#include "support/qtprinters.h"
#include "support/wait.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace kivo {
namespace {

class ScriptMenuTest : public test::MainFormFixture
{
protected:
    // Brings the main window up as far as the end of its first show, so tests begin with start-up
    // work done. The signal is connected before Create(), so that it cannot be missed.
    void start()
    {
        form = makeForm();
        view = std::make_unique<TMainFormView>(*form);
        bool shown = false;
        QObject::connect(form.get(), &TMainForm::firstShowFinished, [&shown] { shown = true; });
        ASSERT_TRUE(form->Create());
        view->show();
        ASSERT_TRUE(test::waitUntil([&] { return shown; }));
    }
    // The view refers to the form and has to go first. It is null when start() stopped before
    // making it or was not called.
    void TearDown() override
    {
        if (view)
            view->close();
        view.reset();
        form.reset();
    }
    // Looks through the window area for script editors, passing over other kinds of window. Gives
    // null when there is none and the last one in the list when there are several.
    script::TScriptEditor *onlyEditor()
    {
        const QList<QMdiSubWindow *> subs = view->MdiArea->subWindowList();
        script::TScriptEditor *found = nullptr;
        for (QMdiSubWindow *sub : subs) {
            if (auto *editor = qobject_cast<script::TScriptEditor *>(sub->widget()))
                found = editor;
        }
        return found;
    }

    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TMainFormView> view;
};

TEST_F(ScriptMenuTest, CommandsAreEnabledAndReachTheirHooks)
{
    start();
    QStringList calls;
    form->Scripts.LoadScript = [&calls](const QString &name) {
        calls << QStringLiteral("load ") + name;
        return true;
    };
    form->Scripts.RunUserInit = [&calls] {
        calls << QStringLiteral("run");
        return true;
    };
    form->Prompts.AskSaveFileName = [&calls](const QString &title, const QString &, const QString &) {
        calls << title;
        return QString();
    };
    form->Prompts.AskOpenFileName = [&calls](const QString &title, const QString &) {
        calls << title;
        return QString();
    };
    form->Scripts.SaveEncipheredSource = [](const QString &) { return true; };
    form->Scripts.ComputeCrc32 = [](const QString &) {};
    using Command = TMainFormView::Command;
    for (Command command : {Command::CompileOnly, Command::CompileExecuteScript, Command::ExecuteScript,
                            Command::SaveEncryptedSource, Command::ComputeCrc32, Command::Editor})
        EXPECT_TRUE(view->Action(command)->isEnabled());
    view->Action(Command::CompileOnly)->trigger();
    view->Action(Command::CompileExecuteScript)->trigger();
    view->Action(Command::ExecuteScript)->trigger();
    view->Action(Command::SaveEncryptedSource)->trigger();
    view->Action(Command::ComputeCrc32)->trigger();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("load boot"), QStringLiteral("load boot"),
                                  QStringLiteral("run"), QStringLiteral("run"),
                                  QStringLiteral("Save encrypted"), QStringLiteral("&Select File")}));
}

TEST_F(ScriptMenuTest, EditorOpensBootPsAndCompilesThroughTheHost)
{
    start();
    ServerConnections sessions(*form);
    installScriptHooks(*form, *view);
    const QString boot = form->Folders().data + QStringLiteral("/boot.ps");
    QFile file(boot);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("begin\n  writecon('hi');\n  unknownword;\nend.\n");
    file.close();
    // The host loads .ps files by name; the editor's file is compiled where it lies.
    view->Action(TMainFormView::Command::Editor)->trigger();
    script::TScriptEditor *editor = onlyEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->FileName(), boot);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("editor: [") + boot + u']');
    editor->CompileFile();
    ASSERT_FALSE(editor->Messages()->isHidden());
    ASSERT_GE(editor->Messages()->topLevelItemCount(), 1);
    emit editor->Messages()->itemDoubleClicked(editor->Messages()->topLevelItem(0), 0);
    int line = -1;
    int index = -1;
    editor->Editor()->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 2);
}

TEST_F(ScriptMenuTest, ACompilerMessageOfTheConsoleOpensTheScriptAtItsPosition)
{
    start();
    const QString script = form->Folders().scripts + QStringLiteral("/my.ps");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("begin\n  writecon('hi');\nend.\n");
    file.close();
    ASSERT_NE(view->ConsoleView, nullptr);
    // The message carries just the bare file name, and the editor is expected to open the file of
    // that name in the scripts folder.
    emit view->ConsoleView->compilerMessageActivated(QStringLiteral("my.ps"), 2, 3);
    script::TScriptEditor *editor = onlyEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->FileName(), script);
    int line = -1;
    int index = -1;
    editor->Editor()->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(index, 2);
}

} // namespace
} // namespace kivo

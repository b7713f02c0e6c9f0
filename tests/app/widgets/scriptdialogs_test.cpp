// "&Run custom Script" with its dialog, and the window shown while a script's main block runs,
// in the main window. KIVO_GRAB_DIR=<folder> saves a picture of the dialog.
#include "app/widgets/runcustomscriptdialog.h"
#include "app/widgets/scriptdialogs.h"

#include "../core/mainformfixture.h"
#include "app/core/serverconnections.h"
#include "app/core/tmainform.h"
#include "app/widgets/tmainformview.h"
#include "conversation/core/tchatwin.h"
#include "script/widgets/prescriptview.h"

#include "support/grab.h"
#include "support/qtprinters.h"
#include "support/wait.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kivo {
namespace {

using ::testing::Contains;

TEST(RunCustomScriptDialog, ListsTheScriptsWithTheFirstPreselected)
{
    RunCustomScriptDialog dialog(
        {QStringLiteral("away"), QStringLiteral("boot"), QStringLiteral("my greeter")});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Run custom script"));
    EXPECT_EQ(dialog.RunButton->text(), QStringLiteral("&Run >>"));
    ASSERT_EQ(dialog.Scripts->count(), 3);
    EXPECT_EQ(dialog.Selected(), QStringLiteral("away"));
    if (const QString folder = test::grabFolder(); !folder.isEmpty())
        test::saveGrab(dialog, folder, QStringLiteral("runcustomscript"));
    // Rows count from 0, so row 2 is the third script, "my greeter".
    dialog.Scripts->setCurrentRow(2);
    dialog.RunButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Selected(), QStringLiteral("my greeter"));

    RunCustomScriptDialog empty({});
    // Shown first, because the check below reads "still visible" as "Run did not close the
    // dialog".
    empty.show();
    EXPECT_EQ(empty.Selected(), QString());
    empty.RunButton->click();
    EXPECT_TRUE(empty.isVisible()) << "nothing to run";
    empty.reject();
}

using ScriptDialogsTest = test::MainFormFixture;

TEST_F(ScriptDialogsTest, RunScriptButtonRunsTheChosenScript)
{
    writeScript(QStringLiteral("boot.ps"), "begin writecon('boot ran'); end.\n");
    writeScript(QStringLiteral("other.cps"), "");
    writeScript(QStringLiteral("other.ps"), "begin writecon('other ran'); end.\n");
    auto form = makeForm();
    auto view = std::make_unique<TMainFormView>(*form);
    auto sessions = std::make_unique<ServerConnections>(*form);
    installScriptDialogs(*view, *sessions);
    bool shown = false;
    QObject::connect(form.get(), &TMainForm::firstShowFinished, [&shown] { shown = true; });
    ASSERT_TRUE(form->Create());
    view->show();
    ASSERT_TRUE(test::waitUntil([&] { return shown; }));
    auto *preScript = view->findChild<script::PreScriptView *>(QStringLiteral("PreScriptView"));
    ASSERT_NE(preScript, nullptr);
    EXPECT_FALSE(preScript->isVisible()) << "hidden once the boot script ran";
    EXPECT_EQ(preScript->Messages->count(), 1); // "boot ran"

    QAction *runScript = nullptr;
    for (QAction *action : view->ToolBar->actions())
        if (action->text() == QStringLiteral("Run Script"))
            runScript = action;
    ASSERT_NE(runScript, nullptr);
    ASSERT_TRUE(runScript->isEnabled());
    QStringList listed;
    QTimer::singleShot(0, [&listed] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        auto *run = dialog ? dynamic_cast<RunCustomScriptDialog *>(dialog) : nullptr;
        if (!run) {
            if (dialog)
                dialog->reject();
            return;
        }
        for (int i = 0; i < run->Scripts->count(); ++i)
            listed << run->Scripts->item(i)->text();
        run->Scripts->setCurrentRow(1);
        run->RunButton->click();
    });
    runScript->trigger();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("boot"), QStringLiteral("other")}));
    EXPECT_THAT(form->Console().Lines(), Contains(QStringLiteral("other ran")));
    EXPECT_EQ(preScript->Messages->count(), 1); // "other ran"
    EXPECT_FALSE(preScript->isVisible());

    view->close();
    sessions.reset();
    view.reset();
}

} // namespace
} // namespace kivo

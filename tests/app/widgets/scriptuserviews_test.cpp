#include "app/widgets/scriptuserviews.h"

#include "../core/mainformfixture.h"
#include "app/core/serverconnections.h"
#include "app/core/tmainform.h"
#include "app/widgets/tmainformview.h"
#include "conversation/core/tchatwin.h"
#include "script/widgets/tusrformview.h"

#include "support/wait.h"

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <gtest/gtest.h>

namespace kivo {
namespace {

// A boot script with a user window and an entry in "Script&menu".
constexpr char bootScript[] = R"(var w: LongInt;
    clicks: Integer;
procedure onMenuClick_Say_Hello;
begin
  clicks := clicks + 1;
  writecon('hello ' + IntToStr(clicks));
end;
procedure onFormClose_INFO(WinHandle: LongInt);
begin
  writecon('closed INFO');
end;
begin
  w := spawnwindowex('Info', 'INFO');
  WriteText(w, 'one');
  EnableMenu(GetMainMenu);
  CreateMenuEntry(GetMainMenu, '&Say Hello!');
end.
)";

class ScriptUserViewsTest : public test::MainFormFixture
{
protected:
    // Picks by the type of the widget inside, so the console's sub-window is not counted.
    QList<QMdiSubWindow *> userWindows() const
    {
        QList<QMdiSubWindow *> found;
        for (QMdiSubWindow *sub : view->MdiArea->subWindowList()) {
            if (qobject_cast<script::TusrFormView *>(sub->widget()))
                found.append(sub);
        }
        return found;
    }
    bool consoleHas(const QString &line) const { return form->Console().Lines().contains(line); }

    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TMainFormView> view;
};

TEST_F(ScriptUserViewsTest, TheBootScriptsWindowAndMenuEntryLiveInTheMainWindow)
{
    form = makeForm();
    view = std::make_unique<TMainFormView>(*form);
    auto sessions = std::make_unique<ServerConnections>(*form);
    installScriptUserViews(*view, *sessions);
    ASSERT_TRUE(form->Create());
    QFile boot(form->Folders().scripts + QStringLiteral("/boot.ps"));
    ASSERT_TRUE(boot.open(QIODevice::WriteOnly));
    boot.write(bootScript);
    boot.close();
    bool shown = false;
    QObject::connect(form.get(), &TMainForm::firstShowFinished, [&shown] { shown = true; });
    view->show();
    ASSERT_TRUE(test::waitUntil([&] { return shown; }));

    // The user window is one of the main window's child windows.
    ASSERT_EQ(userWindows().size(), 1) << form->Console().Text().toStdString();
    QMdiSubWindow *sub = userWindows().first();
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("Info"));

    // "Script&menu" shows the entry; choosing it calls the script.
    ASSERT_TRUE(view->ScriptUserMenu->menuAction()->isVisible());
    const QList<QAction *> entries = view->ScriptUserMenu->actions();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first()->text(), QStringLiteral("&Say Hello!"));
    entries.first()->trigger();
    KIVO_TRY_VERIFY(consoleHas(QStringLiteral("hello 1")));

    // Closing the window raises the form's close event and takes the view away.
    sub->close();
    KIVO_TRY_VERIFY(consoleHas(QStringLiteral("closed INFO")));
    KIVO_TRY_VERIFY(userWindows().isEmpty());

    view->close();
    sessions.reset();
    view.reset();
    form.reset();
}

} // namespace
} // namespace kivo

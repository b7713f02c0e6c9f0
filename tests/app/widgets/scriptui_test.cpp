// What scripts show in the main window: the channel windows' "&Script" submenus, the About box's
// script line, "Debugger" › "Execute function", captions a script sets, script editors among the
// listed windows, and user windows taking new display settings.
#include "app/core/scriptruntime.h"
#include "app/core/serverconnections.h"
#include "app/core/tmainform.h"
#include "app/widgets/aboutbox.h"
#include "app/widgets/connectionviews.h"
#include "app/widgets/scripteditorwindows.h"
#include "app/widgets/scriptuserviews.h"
#include "app/widgets/tmainformview.h"
#include "conversation/core/tchatwin.h"
#include "conversation/core/tquerywin.h"
#include "conversation/widgets/tchatwinview.h"
#include "script/editor/widgets/tscripteditor.h"
#include "script/host/tusrform.h"
#include "script/widgets/tusrformview.h"
#include "server/support/fakesession.h"
#include "shownmainwindow.h"
#include "textview/core/ircpalette.h"
#include "textview/widgets/conversationframe.h"

#include "support/grab.h"
#include "support/qtprinters.h"
#include "support/wait.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kivo {
namespace {

using ::testing::Contains;

// SetUp saves this script as boot.ps. Its main block spawns the "Info" user window; the routines
// are then found by name from outside. onChatMenu fills a channel's submenu, onMenuClick_Greet_c
// answers its first entry, onScriptVersion feeds the About box, and tests call GREET and Cap.
// Renaming one of them breaks the test that looks for it.
constexpr char bootScript[] = R"(var Info: LongInt;
procedure onChatMenu(ScriptMenu, ChanWin: LongInt; Channel: string);
begin
  EnableMenu(ScriptMenu);
  CreateMenuEntry(ScriptMenu, 'Greet ' + Channel);
  CreateMenuEntry(ScriptMenu, 'Op everyone');
end;
procedure onMenuClick_Greet_c;
begin
  writecon('greet chosen');
end;
function onScriptVersion: string;
begin
  Result := 'Greeter 1.2 by Jane';
end;
procedure GREET(Param: string);
begin
  writecon('greeted ' + Param);
end;
procedure Cap(Win: LongInt; Text: string);
begin
  SetCaption(Win, Text);
end;
begin
  Info := spawnwindowex('Info', 'INFO');
  WriteText(Info, 'one');
end.
)";

class ScriptUiTest : public test::ShownMainWindow
{
protected:
    void SetUp() override
    {
        makeViews();
        installScriptUserViews(*view, *sessions);
        installScriptHooks(*form, *view);
        ASSERT_TRUE(form->Create());
        writeScript(QStringLiteral("boot.ps"), bootScript);
        writeScript(QStringLiteral("plain.ps"), "begin end.\n");
        ASSERT_NO_FATAL_FAILURE(showCreated());
        ASSERT_TRUE(host().IsCompiled()) << form->Console().Text().toStdString();

        form->Settings().nick = QStringLiteral("me");
        openServer(&host());
    }

    script::ScriptHost &host() { return sessions->scripts().Host(); }
    template<typename View> View *viewOf(const ChildWindow *window) const
    {
        QMdiSubWindow *sub = view->SubWindowFor(window);
        return sub ? qobject_cast<View *>(sub->widget()) : nullptr;
    }
    ChildWindow *firstOfKind(ChildWindow::Kind kind) const
    {
        for (ChildWindow *window : form->Windows().windows()) {
            if (window->WindowKind() == kind)
                return window;
        }
        return nullptr;
    }
    QStringList childTexts(const QModelIndex &parent) const
    {
        QStringList texts;
        const QAbstractItemModel &model = form->WindowList();
        for (int row = 0; row < model.rowCount(parent); ++row)
            texts.append(model.index(row, 0, parent).data().toString());
        return texts;
    }
    AboutBox *openAbout()
    {
        view->Action(TMainFormView::Command::About)->trigger();
        const QList<AboutBox *> boxes = view->findChildren<AboutBox *>();
        return boxes.isEmpty() ? nullptr : boxes.last();
    }
};

TEST_F(ScriptUiTest, TheChannelsScriptSubmenuShowsTheScriptsEntriesAndClicksReachIt)
{
    // Joining opens the channel window, and the channel's name reaches onChatMenu, which makes
    // 'Greet ' + '#c' of it.
    session->join("#c", "me bob");
    Tchatwin *channel = session->channel("#c");
    ASSERT_NE(channel, nullptr);
    auto *chat = viewOf<TchatwinView>(channel);
    ASSERT_NE(chat, nullptr);
    QMenu *menu = chat->ScriptMenu();
    ASSERT_TRUE(chat->Usermenu()->actions().contains(menu->menuAction()));
    EXPECT_TRUE(menu->menuAction()->isVisible());
    QStringList entries;
    for (QAction *action : menu->actions())
        entries.append(action->text());
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Greet #c"), QStringLiteral("Op everyone")}));
    // The entry's text leads to the routine: "Greet #c" calls onMenuClick_Greet_c, with an
    // underscore for the space and without the "#". The check gives the script some time to run.
    menu->actions().constFirst()->trigger();
    KIVO_TRY_VERIFY(consoleHas(QStringLiteral("greet chosen")));

    // A picture of the nick menu with the submenu open, over the channel window.
    const QString folder = test::grabFolder();
    // Without a grab folder the test ends here with its checks done; the rest serves the picture.
    if (folder.isEmpty())
        return;
    chat->NameList()->setCurrentIndex(chat->NameList()->model()->index(0, 0));
    channel->NickListMenuOpened(0); // the menu is bob's, as a right click over him opens it
    QMdiSubWindow *sub = view->SubWindowFor(channel);
    sub->resize(640, 360);
    QApplication::processEvents();
    // Menus are windows of their own, so grabbing the sub-window does not catch them. They are
    // opened to get their size and look, grabbed one by one and painted onto this picture.
    QPixmap shot = sub->grab();
    const QPoint at(200, 60);
    chat->Usermenu()->popup(sub->mapToGlobal(at));
    QApplication::processEvents();
    const QRect scriptItem = chat->Usermenu()->actionGeometry(menu->menuAction());
    // The submenu starts level with its item and overlaps the menu's right edge by 4 pixels: for a
    // menu 150 wide, its left edge lies at 200 + 146 = 346 in the sub-window.
    menu->popup(sub->mapToGlobal(at + QPoint(chat->Usermenu()->width() - 4, scriptItem.top())));
    QApplication::processEvents();
    {
        QPainter painter(&shot);
        painter.drawPixmap(at, chat->Usermenu()->grab());
        painter.drawPixmap(at + QPoint(chat->Usermenu()->width() - 4, scriptItem.top()), menu->grab());
    }
    menu->close();
    chat->Usermenu()->close();
    const QString file =
        QStringLiteral("%1/channel-script-menu@%2x.png").arg(folder).arg(shot.devicePixelRatio());
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
}

TEST_F(ScriptUiTest, TheAboutBoxShowsTheScriptsVersionOrThatItHasNone)
{
    AboutBox *box = openAbout();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(box->ProductLabel->text(), QStringLiteral("VostrelIRC x86-32"));
    EXPECT_EQ(box->ScriptVersionLabel->text(), QStringLiteral("Greeter 1.2 by Jane"));
    EXPECT_TRUE(box->isVisible());
    if (const QString folder = test::grabFolder(); !folder.isEmpty())
        test::saveGrab(*box, folder, QStringLiteral("about"));
    box->OkButton->click();
    KIVO_TRY_VERIFY(view->findChildren<AboutBox *>().isEmpty());

    ASSERT_TRUE(form->Scripts.LoadScript(QStringLiteral("plain")));
    box = openAbout();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ScriptVersionLabel->text(),
              QStringLiteral("onScriptVersion: String function not available"));
    if (const QString folder = test::grabFolder(); !folder.isEmpty())
        test::saveGrab(*box, folder, QStringLiteral("about-no-script-version"));
    box->close();
}

TEST_F(ScriptUiTest, ExecuteFunctionCallsTheRoutineTheUserNames)
{
    QAction *action = view->Action(TMainFormView::Command::ExecuteFunction);
    ASSERT_TRUE(action->isEnabled());
    QStringList answers{QStringLiteral("greet"), QStringLiteral("you")};
    QStringList asked;
    form->Prompts.InputQuery = [&](const QString &caption, const QString &prompt,
                                   const QString &) -> std::optional<QString> {
        asked << caption + u'|' + prompt;
        return answers.takeFirst();
    };
    action->trigger();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("give Kivo script CMD|Command"),
                                  QStringLiteral("give Kivo parameters|KivoParam")}));
    EXPECT_TRUE(consoleHas(QStringLiteral("greeted you")));
}

TEST_F(ScriptUiTest, SetCaptionChangesTheCaptionShownForEveryKindOfWindow)
{
    session->join("#c", "me bob");
    session->recv(":bob!b@h PRIVMSG me :psst");
    view->Action(TMainFormView::Command::Editor)->trigger();
    // The pointers are looked up while the table is built, so the windows must be open by now: the
    // private message opened bob's query, and boot.ps the user window. A missing one shows up as
    // null in the loop.
    const struct
    {
        const char *name;
        ChildWindow *window;
    } cases[] = {
        {"server", session->server.get()}, {"channel", session->channel("#c")},
        {"query", session->query("bob")},  {"user window", firstOfKind(ChildWindow::Kind::ScriptUser)},
        {"console", &form->Console()},     {"script editor", firstOfKind(ChildWindow::Kind::ScriptEditor)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.window, nullptr);
        QMdiSubWindow *sub = view->SubWindowFor(c.window);
        ASSERT_NE(sub, nullptr);
        const QString caption = QStringLiteral("Scripted ") + QLatin1String(c.name);
        // Cap hands the text to SetCaption inside the script, with the window given by its handle
        // as a decimal string. The caption contains the case's name, so text from an earlier round
        // cannot satisfy the check.
        ASSERT_TRUE(
            host().CallScript(QStringLiteral("Cap"), {QString::number(c.window->Handle()), caption}, false));
        EXPECT_EQ(sub->windowTitle(), caption);
    }
}

TEST_F(ScriptUiTest, ScriptEditorsAreListedWithTheOtherWindows)
{
    view->Action(TMainFormView::Command::Editor)->trigger();
    ChildWindow *editor = firstOfKind(ChildWindow::Kind::ScriptEditor);
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(view->SubWindowFor(editor), nullptr);
    EXPECT_NE(viewOf<script::TScriptEditor>(editor), nullptr);
    // The window list is brought up to date by the timer's tick, called here by hand.
    form->RefreshTimerTick();
    const QModelIndex misc = form->WindowList().RootIndex(WindowListModel::MiscRoot);
    EXPECT_EQ(childTexts(misc), (QStringList{QStringLiteral("DCC Server"), QStringLiteral("Info"),
                                             QStringLiteral("editor: new file..")}));
    EXPECT_EQ(form->WindowForNode(form->WindowList().IndexOf(editor)), editor);
    view->RebuildWindowsMenu();
    QStringList items;
    for (QAction *action : view->WindowsMenu->actions())
        items.append(action->text());
    EXPECT_THAT(items, Contains(QStringLiteral("editor: new file..")));

    // Closed (nothing to save), it leaves the registry, the window area and the list.
    view->SubWindowFor(editor)->close();
    // Asks by kind and not through editor, which may no longer point at a window.
    KIVO_TRY_VERIFY(firstOfKind(ChildWindow::Kind::ScriptEditor) == nullptr);
    form->RefreshTimerTick();
    EXPECT_EQ(childTexts(misc), (QStringList{QStringLiteral("DCC Server"), QStringLiteral("Info")}));
}

TEST_F(ScriptUiTest, UserWindowsTakeNewFontsAndColoursLikeTheConversations)
{
    auto *user = viewOf<script::TusrFormView>(firstOfKind(ChildWindow::Kind::ScriptUser));
    ASSERT_NE(user, nullptr);
    TIRCTextBox *userText = user->Frame->IRCTextBox1;
    const QList<QByteArray> lines = userText->Lines();
    // Colours the settings would never give: the next push must replace them.
    userText->SetBackGroundColor(QColor(1, 2, 3));
    userText->SetFontColor(QColor(4, 5, 6));
    form->ExecuteConsoleCommand(QStringLiteral("/OPTION FONTFACE \"DejaVu Sans Mono\""));
    form->ExecuteConsoleCommand(QStringLiteral("/OPTION FONTSIZE 15"));
    const DisplaySettings display = form->CurrentDisplaySettings();
    EXPECT_EQ(userText->Font().pointSize(), 15);
    EXPECT_EQ(userText->Font().family(), ConversationFrame::DisplayFont(display).family());
    EXPECT_EQ(userText->BackGroundColor(), QColor::fromRgb(PaletteRgb(display.cWinBack)));
    EXPECT_EQ(userText->FontColor(), QColor::fromRgb(PaletteRgb(display.cMsg)));
    EXPECT_EQ(userText->Lines(), lines) << "the text stays";
}

} // namespace
} // namespace kivo

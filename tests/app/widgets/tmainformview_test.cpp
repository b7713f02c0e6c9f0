#include "app/widgets/tmainformview.h"

#include "../core/mainformfixture.h"
#include "app/core/serverconnections.h"
#include "app/core/tmainform.h"
#include "app/widgets/commandlineedit.h"
#include "app/widgets/tinfobar.h"
#include "app/widgets/userlistwindows.h"
#include "app/widgets/windowlistview.h"
#include "conversation/core/tchatwin.h"
#include "features/core/ignorelist.h"

#include "support/qtprinters.h"
#include "support/wait.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kivo {
namespace {

using ::testing::ElementsAre;

class FakeWindow : public ChildWindow
{
public:
    FakeWindow(Kind kind, QString caption, WindowRegistry &registry)
        : m_kind(kind), m_caption(std::move(caption)), m_registry(registry)
    {}
    Kind WindowKind() const override { return m_kind; }
    QString Caption() const override { return m_caption; }
    void RequestClose() override
    {
        ++closeRequests;
        m_registry.remove(this);
    }
    int closeRequests = 0;

private:
    Kind m_kind;
    QString m_caption;
    WindowRegistry &m_registry;
};

class MainViewTest : public test::MainFormFixture
{
protected:
    // Creates the form and its view and shows it; false when creation refused to go on.
    bool start(QStringList arguments = {})
    {
        form = makeForm(std::move(arguments));
        view = std::make_unique<TMainFormView>(*form);
        bool shown = false;
        QObject::connect(form.get(), &TMainForm::firstShowFinished, [&shown] { shown = true; });
        // A refusal leaves form and view in place with the view not shown, so a test can still
        // look at both.
        if (!form->Create())
            return false;
        view->show();
        EXPECT_TRUE(test::waitUntil([&] { return shown; }));
        return true;
    }
    // Closes the window as a user would and then destroys the view before the form it was built
    // on. start() may be called again afterwards, as the test of the second start does.
    void stop()
    {
        if (view)
            view->close();
        view.reset();
        form.reset();
    }
    // Reads column 0 of the rows directly under parent; without a parent these are the top rows.
    QStringList texts(const QAbstractItemModel &model, const QModelIndex &parent = {})
    {
        QStringList list;
        for (int row = 0; row < model.rowCount(parent); ++row)
            list.append(model.index(row, 0, parent).data().toString());
        return list;
    }

    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TMainFormView> view;
};

TEST_F(MainViewTest, FirstStartMakesTheDataFolderMigratesOnceAndRunsTheWizard)
{
    // Settings in the program's folder and no data folder yet: the state in which they are
    // migrated.
    writeProgramFile(QStringLiteral("Kivo.ini"), "[general]\nnick=migrated\n");
    ASSERT_FALSE(QDir(data.path() + QStringLiteral("/Kivo")).exists());
    ASSERT_TRUE(start());

    const QString dataFolder = data.path() + QStringLiteral("/Kivo");
    EXPECT_TRUE(QDir(dataFolder).exists());
    EXPECT_TRUE(QDir(dataFolder + QStringLiteral("/scripts")).exists());
    // canonicalPath resolves symbolic links, which a temporary folder's path may contain and the
    // current path does not.
    EXPECT_EQ(QDir::currentPath(), QDir(dataFolder).canonicalPath());
    EXPECT_EQ(form->Settings().nick, QStringLiteral("migrated")); // the copied file was read
    EXPECT_EQ(form->Settings().dcc_port, 12000);                  // everything else at its default
    EXPECT_EQ(form->Settings().font, QStringLiteral("Lucida Console"));
    // ElementsAre checks the order as well: the wizard comes before the message, and nothing else
    // was recorded.
    EXPECT_THAT(events, ElementsAre(QStringLiteral("wizard"), QStringLiteral("message:Settings migrated")));
    EXPECT_EQ(messages.first(), QStringLiteral("User settings are migrated from:\r\n\r\n") + programFolder() +
                                    QStringLiteral("/\r\nto:\r\n") + dataFolder);
    EXPECT_THAT(texts(*view->WindowList->model()),
                ElementsAre(QStringLiteral("Server & Channels"), QStringLiteral("Console"),
                            QStringLiteral("Miscellaneous windows")));
    EXPECT_THAT(texts(*view->WindowList->model(), form->WindowList().RootIndex(WindowListModel::MiscRoot)),
                ElementsAre(QStringLiteral("DCC Server")));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("VostrelIRC x86-32"));
    EXPECT_EQ(view->WindowListDock->width(), 225);
    EXPECT_EQ(view->InfoBar->height(), 160);
    QStringList panels;
    for (QLabel *label : view->StatusPanels)
        panels.append(label->text());
    EXPECT_THAT(panels, ElementsAre(QStringLiteral("x86-32 1.8.0"), QStringLiteral("Compiler: Ready"),
                                    QStringLiteral("0 connection(s)"),
                                    QStringLiteral("Down: 0 kBs | Up: 0 kBs"), QString()));
}

TEST_F(MainViewTest, StoredDockSizesAreAppliedAndWrittenBackAtShutdown)
{
    // Sizes that fit on the small offscreen screen.
    data.writeFile(QStringLiteral("Kivo.ini"),
                   "[general]\nleftdocksize=260\ndccdocksize=180\n[WIZARD]\nexecuted=1\n"
                   "[Infobar]\nheight=120\n");
    ASSERT_TRUE(start());
    QApplication::processEvents();
    EXPECT_EQ(view->WindowListDock->width(), 260);
    EXPECT_EQ(view->TransferDock->height(), 180);
    EXPECT_EQ(view->InfoBar->height(), 120);
    // Moved from the stored 260 to 240, so finding 240 in the file proves that shutdown wrote the
    // present width. The transfer dock is left alone and must come back as the 180 it was read
    // with.
    view->resizeDocks({view->WindowListDock}, {240}, Qt::Horizontal);
    QApplication::processEvents();
    stop();
    const std::string ini = data.readFile(QStringLiteral("Kivo.ini")).toStdString();
    EXPECT_NE(ini.find("leftdocksize=240"), std::string::npos) << ini;
    EXPECT_NE(ini.find("dccdocksize=180"), std::string::npos) << ini;
}

TEST_F(MainViewTest, SecondStartShowsNoMigrationBoxAndNoWizard)
{
    writeProgramFile(QStringLiteral("Kivo.ini"), "[general]\nnick=migrated\n");
    ASSERT_TRUE(start());
    stop();
    // Drops what the first start recorded, so that the empty list below speaks of the second start
    // alone.
    events.clear();
    ASSERT_TRUE(start());
    EXPECT_THAT(events, ElementsAre());
    EXPECT_EQ(form->Settings().nick, QStringLiteral("migrated"));
}

TEST_F(MainViewTest, ThePolicyCanForbidRunningAtAll)
{
    const QString policy = data.path() + QStringLiteral("/policy.ini");
    QFile file(policy);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Policy]\nProhibitKivo=1\n");
    file.close();
    // Names the policy file for this start and is unset right after it, so that later tests in the
    // same process are not refused too.
    qputenv("KIVO_POLICY_FILE", QFile::encodeName(policy));
    EXPECT_FALSE(start());
    qunsetenv("KIVO_POLICY_FILE");
    EXPECT_THAT(events, ElementsAre(QStringLiteral("message:Prohibited")));
    EXPECT_EQ(
        messages.first(),
        QStringLiteral("The systemadministrator does not allow you to run this\r\napplication. If you think "
                       "you should be able to run this\r\napplication, you should contact your "
                       "systemadministrator\r\n\r\nERROR: POLICY_PROHIBITS_KIVO_FROM_RUNNING [error]"));
    // A refused start must leave no refresh timer running and no window on the screen.
    EXPECT_FALSE(form->RefreshTimer().isActive());
    EXPECT_FALSE(view->isVisible());
}

TEST_F(MainViewTest, WindowsMenuListsEveryChildWindowWithLongCaptionsCut)
{
    ASSERT_TRUE(start());
    FakeWindow editor(ChildWindow::Kind::ScriptEditor, QStringLiteral("editor: [a-long-script-name].ps"),
                      form->Windows()); // 31 characters
    form->Windows().add(&editor);
    view->RebuildWindowsMenu();
    QStringList captions;
    for (QAction *action : view->WindowsMenu->actions())
        captions.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_THAT(captions, // the transfer window is made before the console
                ElementsAre(QStringLiteral("&Cascade"), QStringLiteral("&Tile Horizontally"),
                            QStringLiteral("&Tile Vertically"), QStringLiteral("-"),
                            QStringLiteral("DCC Server Window"), QStringLiteral("Console"),
                            QStringLiteral("editor: [a-long-script-na ... ")));
    form->Windows().remove(&editor);
}

TEST_F(MainViewTest, FavoritesMenuListsTheFavoritesAndConnectsThroughTheUrlCommand)
{
    ASSERT_TRUE(start());
    const auto captions = [this] {
        QStringList list;
        for (QAction *action : view->FavoritesMenu->actions())
            list.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return list;
    };
    EXPECT_THAT(captions(),
                ElementsAre(QStringLiteral("&Add To favorites"), QStringLiteral("&Manage favorites")));
    EXPECT_EQ(view->FavoritesMenu->actions().front()->statusTip(),
              QStringLiteral("Add the active channel to the favorites menu"));

    int manager = 0;
    form->Prompts.ShowManageFavorites = [&] { ++manager; };
    view->Action(TMainFormView::Command::ManageFavorites)->trigger();
    EXPECT_EQ(manager, 0) << "nothing happens while the list is empty";

    form->AddFavorite({QStringLiteral("Help & more, here"), QStringLiteral("h.example:+6697/help")});
    EXPECT_THAT(captions(),
                ElementsAre(QStringLiteral("&Add To favorites"), QStringLiteral("&Manage favorites"),
                            QStringLiteral("-"), QStringLiteral("Help && more, here")));
    QAction *item = view->FavoritesMenu->actions().last();
    EXPECT_EQ(item->statusTip(), QStringLiteral("connects to h.example:+6697/help"));
    view->Action(TMainFormView::Command::ManageFavorites)->trigger();
    EXPECT_EQ(manager, 1);

    QString connected;
    form->Interpreter().addCommand(QStringLiteral("URLCONNECT"), [&](const QString &arguments) {
        connected = arguments;
        return kivo::CommandResult::Handled;
    });
    item->trigger();
    EXPECT_EQ(connected, QStringLiteral("irc://h.example:+6697/help"));

    int serverbook = 0;
    form->Prompts.ShowServerbook = [&] { ++serverbook; };
    ASSERT_TRUE(view->Action(TMainFormView::Command::Serverbook)->isEnabled());
    view->Action(TMainFormView::Command::Serverbook)->trigger();
    EXPECT_EQ(serverbook, 1);
    stop();
}

TEST_F(MainViewTest, The1024thUnhandledErrorShowsTheReportAndEndsTheProgram)
{
    ASSERT_TRUE(start());
    events.clear();
    int exitCode = -1;
    // Closes the window when the form asks for the exit, which brings on the shutdown checked
    // below. With view as the context object, the connection ends when the view is destroyed.
    QObject::connect(form.get(), &TMainForm::exitRequested, view.get(), [&](int code) {
        exitCode = code;
        view->close();
    });
    for (int i = 0; i < 1024; ++i)
        form->HandleUnhandledError(QStringLiteral("Access violation at address 00000000"));
    // A single entry after 1024 errors shows that the first 1023 were counted without a report.
    EXPECT_THAT(events, ElementsAre(QStringLiteral("report:1024")));
    EXPECT_EQ(exitCode, 1);
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(form->IsShutDown());
}

TEST_F(MainViewTest, ToolbarSizesFollowTheCompactSetting)
{
    ASSERT_TRUE(start());
    const auto buttons = view->ToolBar->findChildren<QToolButton *>();
    ASSERT_FALSE(buttons.isEmpty());
    // The button of the first action is kept and measured again in compact mode, so the same
    // widget has to change its size and style.
    QToolButton *first =
        qobject_cast<QToolButton *>(view->ToolBar->widgetForAction(view->ToolBar->actions().first()));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(view->ToolBar->height(), 52);
    EXPECT_EQ(first->size(), QSize(87, 44));
    EXPECT_EQ(first->text(), QStringLiteral("Serverbook"));
    EXPECT_EQ(first->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);

    form->ExecuteConsoleCommand(QStringLiteral("/OPTION SHOWTOOLBAR OFF"));
    EXPECT_FALSE(view->ToolBar->isVisible());
    form->Settings().show_toolbar = true;
    form->Settings().compacttoolbar = true;
    // Writing to the settings directly does not touch the widgets; ArrangeView applies both
    // changes, showing the toolbar again and making it compact.
    view->ArrangeView();
    EXPECT_EQ(view->ToolBar->height(), 30);
    EXPECT_EQ(first->size(), QSize(22, 22));
    EXPECT_EQ(first->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

TEST_F(MainViewTest, TheToolbarCommandLineRunsCommandsAndWalksItsHistory)
{
    ASSERT_TRUE(start());
    CommandLineEdit *line = view->CommandLine;
    QTest::keyClicks(line, QStringLiteral("/OPTION NICKANAME dora"));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(form->Settings().nick, QStringLiteral("dora"));
    EXPECT_TRUE(line->text().isEmpty());
    // Return has emptied the line. Up brings back the last command, and Down past the newest entry
    // gives an empty line again.
    QTest::keyClick(line, Qt::Key_Up);
    EXPECT_EQ(line->text(), QStringLiteral("/OPTION NICKANAME dora"));
    QTest::keyClick(line, Qt::Key_Down);
    EXPECT_TRUE(line->text().isEmpty());
}

TEST_F(MainViewTest, ChildWindowsLiveInSubWindowsWhileRegistered)
{
    ASSERT_TRUE(start());
    view->SetViewFactory(ChildWindow::Kind::ScriptUser, [](ChildWindow *window) {
        auto *text = new QPlainTextEdit;
        text->setPlainText(window->Caption());
        return text;
    });
    FakeWindow user(ChildWindow::Kind::ScriptUser, QStringLiteral("My window"), form->Windows());
    form->Windows().add(&user);
    QMdiSubWindow *sub = view->SubWindowFor(&user);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("My window"));
    EXPECT_EQ(view->MdiArea->subWindowList().size(), 2); // beside the console's
    form->RefreshTimerTick();
    EXPECT_THAT(texts(*view->WindowList->model(), form->WindowList().RootIndex(WindowListModel::MiscRoot)),
                ElementsAre(QStringLiteral("DCC Server"), QStringLiteral("My window")));

    // Closing the sub-window asks the window to close; it leaves the registry and the view goes.
    sub->close();
    EXPECT_EQ(user.closeRequests, 1);
    EXPECT_EQ(view->SubWindowFor(&user), nullptr);
    KIVO_TRY_VERIFY(view->MdiArea->subWindowList().size() == 1);
    // The console's sub-window only minimizes: the console lives as long as the program.
    QMdiSubWindow *console = view->SubWindowFor(&form->Console());
    ASSERT_NE(console, nullptr);
    console->close();
    EXPECT_TRUE(console->isMinimized());
    EXPECT_TRUE(form->Windows().contains(&form->Console()));
}

TEST_F(MainViewTest, FontChangesReachTheWindowListAndInfoPanel)
{
    ASSERT_TRUE(start());
    form->ExecuteConsoleCommand(QStringLiteral("/OPTION FONTFACE \"DejaVu Sans Mono\""));
    form->ExecuteConsoleCommand(QStringLiteral("/OPTION FONTSIZE 14"));
    EXPECT_EQ(view->WindowList->font().pointSize(), 14);
    EXPECT_EQ(view->InfoBar->ListView(InfoList::Notices)->font().pointSize(), 14);
}

// A picture of the main window for a look by eye: KIVO_GRAB_DIR=/tmp/grabs (with
// QT_SCALE_FACTOR=2 for a high-density screen). Skipped otherwise.
TEST_F(MainViewTest, Screenshot)
{
    const QString folder = qEnvironmentVariable("KIVO_GRAB_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "KIVO_GRAB_DIR not set";
    ASSERT_TRUE(start());
    view->SetViewFactory(ChildWindow::Kind::ScriptUser, [](ChildWindow *window) {
        auto *text = new QPlainTextEdit;
        text->setPlainText(window->Caption());
        return text;
    });
    FakeWindow server(ChildWindow::Kind::Server, QStringLiteral("irc.libera.example"), form->Windows());
    FakeWindow user(ChildWindow::Kind::ScriptUser, QStringLiteral("Script window"), form->Windows());
    form->Windows().add(&server);
    form->Windows().add(&user);
    form->InfoPanel().AddNotice(QStringLiteral("12:01:00"), "NickServ", "This nickname is registered.");
    form->ExecuteConsoleCommand(QStringLiteral("/HELP"));
    form->RefreshTimerTick();
    view->resize(1120, 760);
    QApplication::processEvents();
    QDir().mkpath(folder);
    const QPixmap shot = view->grab();
    const QString file = QStringLiteral("%1/mainwindow@%2x.png").arg(folder).arg(shot.devicePixelRatio());
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
    view->Form().Windows().remove(&user);
    view->Form().Windows().remove(&server);
}

} // namespace
} // namespace kivo

namespace kivo {
namespace {

TEST_F(MainViewTest, UserListCommandsOpenTheirWindowsOverTheLists)
{
    form = makeForm();
    view = std::make_unique<TMainFormView>(*form);
    auto sessions = std::make_unique<ServerConnections>(*form);
    installUserListWindows(*view, *sessions);
    ASSERT_TRUE(form->Create());
    sessions->ignores().add("bob", "bob@bob.host");

    const std::pair<TMainFormView::Command, QString> cases[] = {
        {TMainFormView::Command::IgnoreList, QStringLiteral("Ignored Users 1")},
        {TMainFormView::Command::EditAliases, QStringLiteral("Alias editor 4")},
        {TMainFormView::Command::CatchedUrls, QStringLiteral("Catched URLs 0")},
    };
    for (const auto &[command, expected] : cases) {
        SCOPED_TRACE(expected.toStdString());
        QString seen;
        QTimer::singleShot(0, [&seen] {
            QWidget *window = QApplication::activeModalWidget();
            if (!window)
                return;
            auto *list = window->findChild<QAbstractItemView *>();
            seen = window->windowTitle() + u' ' + QString::number(list ? list->model()->rowCount() : -1);
            window->close();
        });
        ASSERT_TRUE(view->Action(command)->isEnabled());
        view->Action(command)->trigger();
        EXPECT_EQ(seen, expected);
    }
    view->close();
    sessions.reset();
    stop();
}

} // namespace
} // namespace kivo

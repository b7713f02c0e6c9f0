// The main window's commands: menus, toolbar and the "&Windows" menu.
#include "app/widgets/tmainformview.h"

#include "app/core/tmainform.h"
#include "app/core/transparency.h"
#include "app/core/windowsmenu.h"
#include "app/widgets/aboutbox.h"
#include "app/widgets/commandlineedit.h"
#include "app/widgets/toolbaricons.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace kivo {
namespace {

struct ActionText
{
    TMainFormView::Command id;
    const char *caption;
};

// Menu captions.
constexpr ActionText actionTexts[] = {
    {TMainFormView::Command::Serverbook, "&Serverbook"},
    {TMainFormView::Command::Options, "&Options"},
    {TMainFormView::Command::EsiPlugins, "eS&I Plugins"},
    {TMainFormView::Command::Experience, "&Experience"},
    {TMainFormView::Command::Exit, "&Exit"},
    {TMainFormView::Command::CatchedUrls, "Catched &URLs"},
    {TMainFormView::Command::Colors, "&Colors"},
    {TMainFormView::Command::BackgroundImage, "&Background Image"},
    {TMainFormView::Command::Font, "&Font"},
    {TMainFormView::Command::IgnoreList, "&Ignore list"},
    {TMainFormView::Command::EditAliases, "&Edit aliases"},
    {TMainFormView::Command::RunCustomScript, "&Run custom Script"},
    {TMainFormView::Command::CompileOnly, "Compile only"},
    {TMainFormView::Command::CompileExecuteScript, "Compile/Execute script"},
    {TMainFormView::Command::ExecuteScript, "Execute script"},
    {TMainFormView::Command::ExecuteFunction, "Execute function"},
    {TMainFormView::Command::VariableTracer, "&Variable tracer"},
    {TMainFormView::Command::ProfileScript, "&Profile script-functions"},
    {TMainFormView::Command::ShowScriptStore, "&Show ScriptStore"},
    {TMainFormView::Command::SaveEncryptedSource, "&Save encrypted source"},
    {TMainFormView::Command::ComputeCrc32, "&Compute CRC32 of a file"},
    {TMainFormView::Command::Editor, "&Editor"},
    {TMainFormView::Command::NewFavorite, "New favorite"},
    {TMainFormView::Command::ManageFavorites, "Favorites"},
    {TMainFormView::Command::Cascade, "&Cascade"},
    {TMainFormView::Command::TileHorizontally, "&Tile Horizontally"},
    {TMainFormView::Command::TileVertically, "&Tile Vertically"},
    {TMainFormView::Command::About, "&About"},
};

struct ToolButton
{
    TMainFormView::Command id;
    const char *caption;
    ToolbarIcon icon;
};

constexpr ToolButton toolButtons[] = {
    {TMainFormView::Command::Serverbook, "Serverbook", ToolbarIcon::Serverbook},
    {TMainFormView::Command::Options, "Options", ToolbarIcon::Options},
    {TMainFormView::Command::Colors, "Colors", ToolbarIcon::Colors},
    {TMainFormView::Command::Font, "Font", ToolbarIcon::Font},
    {TMainFormView::Command::RunCustomScript, "Run Script", ToolbarIcon::RunScript},
    {TMainFormView::Command::VariableTracer, "Tracer", ToolbarIcon::Tracer},
    {TMainFormView::Command::Editor, "Editor", ToolbarIcon::Editor},
    {TMainFormView::Command::ProfileScript, "Profiler", ToolbarIcon::Profiler},
    {TMainFormView::Command::NewFavorite, "New favorite", ToolbarIcon::NewFavorite},
    {TMainFormView::Command::ManageFavorites, "Favorites", ToolbarIcon::Favorites},
    {TMainFormView::Command::BackgroundImage, "Background", ToolbarIcon::Background},
    {TMainFormView::Command::CatchedUrls, "URLs", ToolbarIcon::Urls},
};

constexpr int toolIconSize = 22;

// "&" in a window caption is a letter, not a mnemonic.
QString menuText(QString caption)
{
    return caption.replace(u'&', QStringLiteral("&&"));
}

} // namespace

void TMainFormView::buildActions()
{
    for (const ActionText &text : actionTexts) {
        auto *action = new QAction(QString::fromLatin1(text.caption), this);
        action->setEnabled(false); // until the part behind it is connected
        m_actions[size_t(text.id)] = action;
    }
    const auto enable = [this](Command command, auto slot) {
        QAction *action = Action(command);
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, slot);
    };
    enable(Command::Serverbook, [this] { m_form.ShowServerbook(); });
    enable(Command::Options, [this] { m_form.ShowOptionsDialog(); });
    enable(Command::NewFavorite, [this] { m_form.ShowNewFavorite(); });
    enable(Command::ManageFavorites, [this] { m_form.ShowManageFavorites(); });
    enable(Command::Colors, [this] { m_form.ShowColorsDialog(); });
    enable(Command::Font, [this] { m_form.ShowFontDialog(); });
    enable(Command::BackgroundImage, [this] { m_form.ShowBackgroundDialog(); });
    enable(Command::Exit, [this] { close(); });
    enable(Command::Cascade, [this] { MdiArea->cascadeSubWindows(); });
    enable(Command::TileHorizontally, [this] { TileWindowsHorizontally(); });
    enable(Command::TileVertically, [this] { TileWindowsVertically(); });
    enable(Command::About, [this] { showAbout(); });
    enable(Command::CompileOnly, [this] { m_form.CompileOnly(); });
    enable(Command::CompileExecuteScript, [this] { m_form.CompileExecuteScript(); });
    enable(Command::ExecuteScript, [this] { m_form.ExecuteScript(); });
    enable(Command::SaveEncryptedSource, [this] { m_form.SaveEncryptedSource(); });
    enable(Command::ComputeCrc32, [this] { m_form.ComputeCrc32OfFile(); });
    enable(Command::Editor, [this] { m_form.OpenScriptEditor(); });
    enable(Command::ExecuteFunction, [this] { m_form.ExecuteFunction(); });
}

void TMainFormView::buildMenus()
{
    QMenuBar *bar = menuBar();
    NetworkMenu = bar->addMenu(QStringLiteral("&Network"));
    NetworkMenu->addActions({Action(Command::Serverbook), Action(Command::Options),
                             Action(Command::EsiPlugins), Action(Command::Experience)});
    NetworkMenu->addSeparator();
    NetworkMenu->addAction(Action(Command::Exit));

    ViewMenu = bar->addMenu(QStringLiteral("&View"));
    TransparencyMenu = ViewMenu->addMenu(QStringLiteral("&Transparency"));
    for (size_t i = 0; i < transparencyChoices.size(); ++i) {
        TransparencyMenu->addAction(QString::fromUtf16(transparencyChoices[i].caption), this,
                                    [this, i] { m_form.ChooseTransparency(int(i)); });
    }
    ViewMenu->addAction(Action(Command::CatchedUrls));
    LanguageMenu = ViewMenu->addMenu(QStringLiteral("&Language"));
    ViewMenu->addActions({Action(Command::Colors), Action(Command::BackgroundImage), Action(Command::Font)});

    GeneralMenu = bar->addMenu(QStringLiteral("&General"));
    GeneralMenu->addActions({Action(Command::IgnoreList), Action(Command::EditAliases)});

    ScriptMenu = bar->addMenu(QStringLiteral("&Script"));
    ScriptMenu->addActions({Action(Command::RunCustomScript), Action(Command::CompileOnly),
                            Action(Command::CompileExecuteScript), Action(Command::ExecuteScript)});
    QMenu *debugger = ScriptMenu->addMenu(QStringLiteral("Debugger"));
    debugger->addActions({Action(Command::ExecuteFunction), Action(Command::VariableTracer),
                          Action(Command::ProfileScript), Action(Command::ShowScriptStore)});
    QMenu *advanced = ScriptMenu->addMenu(QStringLiteral("&Advanced"));
    advanced->addActions({Action(Command::SaveEncryptedSource), Action(Command::ComputeCrc32)});
    ScriptMenu->addAction(Action(Command::Editor));

    FavoritesMenu = bar->addMenu(QStringLiteral("&Favorites"));
    RebuildFavoritesMenu();
    ScriptUserMenu = bar->addMenu(QStringLiteral("Script&menu"));
    ScriptUserMenu->menuAction()->setVisible(false);

    WindowsMenu = bar->addMenu(QStringLiteral("&Windows"));
    connect(WindowsMenu, &QMenu::aboutToShow, this, &TMainFormView::RebuildWindowsMenu);
    RebuildWindowsMenu();

    HelpMenu = bar->addMenu(QStringLiteral("&Help"));
    HelpMenu->addAction(Action(Command::About));
}

void TMainFormView::rebuildLanguageMenu()
{
    LanguageMenu->clear();
    for (const QString &caption : m_form.LanguageItems())
        LanguageMenu->addAction(menuText(caption), this, [this, caption] { m_form.ChooseLanguage(caption); });
    LanguageMenu->setEnabled(!LanguageMenu->isEmpty());
}

void TMainFormView::RebuildFavoritesMenu()
{
    FavoritesMenu->clear();
    QAction *add = FavoritesMenu->addAction(QStringLiteral("&Add To favorites"), this,
                                            [this] { m_form.ShowNewFavorite(); });
    add->setStatusTip(QStringLiteral("Add the active channel to the favorites menu"));
    FavoritesMenu->addAction(QStringLiteral("&Manage favorites"), this,
                             [this] { m_form.ShowManageFavorites(); });
    const FavoritesList favorites = m_form.Favorites();
    if (favorites.isEmpty())
        return;
    FavoritesMenu->addSeparator();
    for (int i = 0; i < favorites.size(); ++i) {
        QAction *item = FavoritesMenu->addAction(menuText(favorites.at(i).description), this,
                                                 [this, i] { m_form.ChooseFavorite(i); });
        item->setStatusTip(favorites.hint(i));
    }
}

void TMainFormView::RebuildWindowsMenu()
{
    WindowsMenu->clear();
    WindowsMenu->addActions(
        {Action(Command::Cascade), Action(Command::TileHorizontally), Action(Command::TileVertically)});
    WindowsMenu->addSeparator();
    for (const WindowsMenuItem &item : windowsMenuItems(m_form.Windows())) {
        ChildWindow *window = item.window;
        const std::int32_t handle = window->Handle();
        WindowsMenu->addAction(menuText(item.caption), this, [this, window, handle] {
            // The window may have closed while the menu was open.
            if (m_form.Windows().findHandle(handle) == window)
                FocusWindow(window);
        });
    }
}

void TMainFormView::TileWindowsHorizontally()
{
    tileWindows(Qt::Vertical);
}

void TMainFormView::TileWindowsVertically()
{
    tileWindows(Qt::Horizontal);
}

// Shares the area among the visible, not minimized windows: stacked one above the other
// (Qt::Vertical, "Tile Horizontally") or side by side (Qt::Horizontal).
void TMainFormView::tileWindows(Qt::Orientation stacking)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *sub : MdiArea->subWindowList()) {
        if (sub->isVisible() && !sub->isMinimized())
            windows.append(sub);
    }
    if (windows.isEmpty())
        return;
    const QRect area = MdiArea->viewport()->rect();
    const int count = int(windows.size());
    for (int i = 0; i < count; ++i) {
        windows[i]->showNormal();
        if (stacking == Qt::Vertical)
            windows[i]->setGeometry(0, i * (area.height() / count), area.width(), area.height() / count);
        else
            windows[i]->setGeometry(i * (area.width() / count), 0, area.width() / count, area.height());
    }
}

void TMainFormView::buildToolBar()
{
    ToolBar = addToolBar(QStringLiteral("Toolbar"));
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    for (const ToolButton &button : toolButtons) {
        QAction *menuAction = Action(button.id);
        auto *action = new QAction(toolbarIcon(button.icon), QString::fromLatin1(button.caption), ToolBar);
        action->setEnabled(menuAction->isEnabled());
        connect(menuAction, &QAction::changed, action,
                [action, menuAction] { action->setEnabled(menuAction->isEnabled()); });
        connect(action, &QAction::triggered, menuAction, &QAction::trigger);
        ToolBar->addAction(action);
    }

    // The command line has a bar of its own below the buttons; the compact toolbar puts both
    // on one row.
    CommandBar = addToolBar(QStringLiteral("Command line"));
    CommandBar->setObjectName(QStringLiteral("CommandBar"));
    CommandBar->setMovable(false);
    CommandBar->setFloatable(false);
    CommandLine = new CommandLineEdit(m_form.ToolbarHistory(), CommandBar);
    CommandLine->setObjectName(QStringLiteral("CommandLine"));
    CommandLine->setPlaceholderText(QStringLiteral("/HELP"));
    CommandLine->setMinimumWidth(160);
    CommandLine->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    CommandLine->OnEnter = [this](const QString &line) { m_form.ToolbarCommandEntered(line); };
    CommandBar->addWidget(CommandLine);
    SetCompactToolbar(false);
}

void TMainFormView::SetCompactToolbar(bool compact)
{
    ToolBar->setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    ToolBar->setFixedHeight(compact ? compactToolBarHeight : toolBarHeight);
    const QSize buttonSize = compact ? QSize(compactToolButtonSize, compactToolButtonSize)
                                     : QSize(toolButtonWidth, toolButtonHeight);
    const int icon = compact ? 16 : toolIconSize;
    ToolBar->setIconSize(QSize(icon, icon));
    for (QAction *action : ToolBar->actions()) {
        if (auto *button = qobject_cast<QToolButton *>(ToolBar->widgetForAction(action)))
            button->setFixedSize(buttonSize);
    }
    CommandBar->setFixedHeight(compactToolBarHeight);
    if (compact)
        removeToolBarBreak(CommandBar);
    else if (!toolBarBreak(CommandBar))
        insertToolBarBreak(CommandBar);
}

void TMainFormView::showAbout()
{
    // The script is asked each time the box opens. Window-modal without a nested event loop.
    auto *box = new AboutBox(m_form.ScriptVersion(), this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace kivo

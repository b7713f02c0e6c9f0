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
    const char *name; // the object name language modules key the item on
};

// Menu captions.
constexpr ActionText actionTexts[] = {
    {TMainFormView::Command::Serverbook, "&Serverbook", "Serverbook1"},
    {TMainFormView::Command::Options, "&Options", "Options1"},
    {TMainFormView::Command::EsiPlugins, "eS&I Plugins", "eSIPlugins1"},
    {TMainFormView::Command::Experience, "&Experience", "Experience1"},
    {TMainFormView::Command::Exit, "&Exit", "Exit1"},
    {TMainFormView::Command::CatchedUrls, "Catched &URLs", "CatchedURLs1"},
    {TMainFormView::Command::Colors, "&Colors", "Colors1"},
    {TMainFormView::Command::BackgroundImage, "&Background Image", "BackgroundImage1"},
    {TMainFormView::Command::Font, "&Font", "Font1"},
    {TMainFormView::Command::IgnoreList, "&Ignore list", "Ignorelist1"},
    {TMainFormView::Command::EditAliases, "&Edit aliases", "Editaliases1"},
    {TMainFormView::Command::RunCustomScript, "&Run custom Script", "RuncustomScript1"},
    {TMainFormView::Command::CompileOnly, "Compile only", "Compileonly1"},
    {TMainFormView::Command::CompileExecuteScript, "Compile/Execute script", "CompileExecutescript1"},
    {TMainFormView::Command::ExecuteScript, "Execute script", "Executescript1"},
    {TMainFormView::Command::ExecuteFunction, "Execute function", "Executefunction1"},
    {TMainFormView::Command::VariableTracer, "&Variable tracer", "Variabletracer1"},
    {TMainFormView::Command::ProfileScript, "&Profile script-functions", "Profilescriptfunctions1"},
    {TMainFormView::Command::ShowScriptStore, "&Show ScriptStore", "ShowScriptStore1"},
    {TMainFormView::Command::SaveEncryptedSource, "&Save encrypted source", "Saveencryptedsource1"},
    {TMainFormView::Command::ComputeCrc32, "&Compute CRC32 of a file", "ComputeCRC32ofafile1"},
    {TMainFormView::Command::Editor, "&Editor", "Editor1"},
    {TMainFormView::Command::NewFavorite, "New favorite", "Newfavorite1"},
    {TMainFormView::Command::ManageFavorites, "Favorites", "Favorites1"},
    {TMainFormView::Command::Cascade, "&Cascade", "Cascade1"},
    {TMainFormView::Command::TileHorizontally, "&Tile Horizontally", "TileHorizontally1"},
    {TMainFormView::Command::TileVertically, "&Tile Vertically", "TileVertically1"},
    {TMainFormView::Command::About, "&About", "About1"},
};

struct ToolButton
{
    TMainFormView::Command id;
    const char *caption;
    ToolbarIcon icon;
    const char *name;
};

constexpr ToolButton toolButtons[] = {
    {TMainFormView::Command::Serverbook, "Serverbook", ToolbarIcon::Serverbook, "ServerbookButton"},
    {TMainFormView::Command::Options, "Options", ToolbarIcon::Options, "OptionsButton"},
    {TMainFormView::Command::Colors, "Colors", ToolbarIcon::Colors, "ColorsButton"},
    {TMainFormView::Command::Font, "Font", ToolbarIcon::Font, "FontButton"},
    {TMainFormView::Command::RunCustomScript, "Run Script", ToolbarIcon::RunScript, "RunScriptButton"},
    {TMainFormView::Command::VariableTracer, "Tracer", ToolbarIcon::Tracer, "TracerButton"},
    {TMainFormView::Command::Editor, "Editor", ToolbarIcon::Editor, "EditorButton"},
    {TMainFormView::Command::ProfileScript, "Profiler", ToolbarIcon::Profiler, "ProfilerButton"},
    {TMainFormView::Command::NewFavorite, "New favorite", ToolbarIcon::NewFavorite, "NewFavoriteButton"},
    {TMainFormView::Command::ManageFavorites, "Favorites", ToolbarIcon::Favorites, "FavoritesButton"},
    {TMainFormView::Command::BackgroundImage, "Background", ToolbarIcon::Background, "BackgroundButton"},
    {TMainFormView::Command::CatchedUrls, "URLs", ToolbarIcon::Urls, "UrlsButton"},
};

// Icon edge with captions shown; the compact toolbar uses 16 instead.
constexpr int toolIconSize = 22;

// "&" in a window caption is a letter, not a mnemonic.
QString menuText(QString caption)
{
    // The caption is a by-value copy, so replacing in place leaves the caller's string alone.
    // "R&D" becomes "R&&D", which a menu shows as "R&D" with no underlined letter.
    return caption.replace(u'&', QStringLiteral("&&"));
}

} // namespace

void TMainFormView::buildActions()
{
    for (const ActionText &text : actionTexts) {
        auto *action = new QAction(QString::fromLatin1(text.caption), this);
        action->setObjectName(QLatin1String(text.name));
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
    NetworkMenu->setObjectName(QStringLiteral("Network1"));
    NetworkMenu->addActions({Action(Command::Serverbook), Action(Command::Options),
                             Action(Command::EsiPlugins), Action(Command::Experience)});
    NetworkMenu->addSeparator();
    NetworkMenu->addAction(Action(Command::Exit));

    ViewMenu = bar->addMenu(QStringLiteral("&View"));
    ViewMenu->setObjectName(QStringLiteral("View1"));
    TransparencyMenu = ViewMenu->addMenu(QStringLiteral("&Transparency"));
    TransparencyMenu->setObjectName(QStringLiteral("Transparency1"));
    for (size_t i = 0; i < transparencyChoices.size(); ++i) {
        QAction *item = TransparencyMenu->addAction(QString::fromUtf16(transparencyChoices[i].caption), this,
                                                    [this, i] { m_form.ChooseTransparency(int(i)); });
        item->setObjectName(QStringLiteral("Transparency") + QString::number(i * 10));
    }
    ViewMenu->addAction(Action(Command::CatchedUrls));
    LanguageMenu = ViewMenu->addMenu(QStringLiteral("&Language"));
    LanguageMenu->setObjectName(QStringLiteral("Language1"));
    ViewMenu->addActions({Action(Command::Colors), Action(Command::BackgroundImage), Action(Command::Font)});

    GeneralMenu = bar->addMenu(QStringLiteral("&General"));
    GeneralMenu->setObjectName(QStringLiteral("General1"));
    GeneralMenu->addActions({Action(Command::IgnoreList), Action(Command::EditAliases)});

    ScriptMenu = bar->addMenu(QStringLiteral("&Script"));
    ScriptMenu->setObjectName(QStringLiteral("Script1"));
    ScriptMenu->addActions({Action(Command::RunCustomScript), Action(Command::CompileOnly),
                            Action(Command::CompileExecuteScript), Action(Command::ExecuteScript)});
    QMenu *debugger = ScriptMenu->addMenu(QStringLiteral("Debugger"));
    debugger->setObjectName(QStringLiteral("Debugger1"));
    debugger->addActions({Action(Command::ExecuteFunction), Action(Command::VariableTracer),
                          Action(Command::ProfileScript), Action(Command::ShowScriptStore)});
    QMenu *advanced = ScriptMenu->addMenu(QStringLiteral("&Advanced"));
    advanced->setObjectName(QStringLiteral("Advanced1"));
    advanced->addActions({Action(Command::SaveEncryptedSource), Action(Command::ComputeCrc32)});
    ScriptMenu->addAction(Action(Command::Editor));

    FavoritesMenu = bar->addMenu(QStringLiteral("&Favorites"));
    FavoritesMenu->setObjectName(QStringLiteral("FavoritesMenu"));
    RebuildFavoritesMenu();
    ScriptUserMenu = bar->addMenu(QStringLiteral("Script&menu"));
    ScriptUserMenu->setObjectName(QStringLiteral("Scriptmenu1"));
    ScriptUserMenu->menuAction()->setVisible(false);

    WindowsMenu = bar->addMenu(QStringLiteral("&Windows"));
    WindowsMenu->setObjectName(QStringLiteral("Windows1"));
    connect(WindowsMenu, &QMenu::aboutToShow, this, &TMainFormView::RebuildWindowsMenu);
    RebuildWindowsMenu();

    HelpMenu = bar->addMenu(QStringLiteral("&Help"));
    HelpMenu->setObjectName(QStringLiteral("Help1"));
    HelpMenu->addAction(Action(Command::About));
}

void TMainFormView::rebuildLanguageMenu()
{
    LanguageMenu->clear();
    // The items are the modules' file names: not translated.
    for (const QString &caption : m_form.LanguageItems()) {
        LanguageMenu->addAction(menuText(caption), this, [this, caption] { m_form.ChooseLanguage(caption); })
            ->setProperty("languageData", true);
    }
    LanguageMenu->setEnabled(!LanguageMenu->isEmpty());
}

void TMainFormView::RebuildFavoritesMenu()
{
    FavoritesMenu->clear();
    QAction *add = FavoritesMenu->addAction(QStringLiteral("&Add To favorites"), this,
                                            [this] { m_form.ShowNewFavorite(); });
    add->setStatusTip(QStringLiteral("Add the active channel to the favorites menu"));
    add->setObjectName(QStringLiteral("AddTofavorites1"));
    FavoritesMenu
        ->addAction(QStringLiteral("&Manage favorites"), this, [this] { m_form.ShowManageFavorites(); })
        ->setObjectName(QStringLiteral("Managefavorites1"));
    const FavoritesList favorites = m_form.Favorites();
    if (favorites.isEmpty())
        return;
    FavoritesMenu->addSeparator();
    for (int i = 0; i < favorites.size(); ++i) {
        QAction *item = FavoritesMenu->addAction(menuText(favorites.at(i).description), this,
                                                 [this, i] { m_form.ChooseFavorite(i); });
        item->setStatusTip(favorites.hint(i));
        item->setProperty("languageData", true);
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
        QAction *action = WindowsMenu->addAction(menuText(item.caption), this, [this, window, handle] {
            // The window may have closed while the menu was open.
            if (m_form.Windows().findHandle(handle) == window)
                FocusWindow(window);
        });
        action->setProperty("languageData", true);
    }
}

void TMainFormView::TileWindowsHorizontally()
{
    // The caption names the shape of the windows, wide strips, while the argument names the
    // direction they are stacked in; hence the opposite words.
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
    // Also keeps the divisions below from dividing by zero.
    if (windows.isEmpty())
        return;
    const QRect area = MdiArea->viewport()->rect();
    const int count = int(windows.size());
    for (int i = 0; i < count; ++i) {
        // A maximized window has to return to its normal state first, or the geometry set next
        // would not be what the user sees.
        windows[i]->showNormal();
        // Integer division gives equal shares and leaves the remainder unused: three windows in a
        // height of 601 get 200 each, at 0, 200 and 400, with one pixel free at the bottom.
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
        action->setObjectName(QLatin1String(button.name));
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

// Switches between captioned buttons of 87 by 44 on a 52 pixel bar and icon-only buttons of 22 by
// 22 on a 30 pixel bar. It can be called repeatedly with the same value, as ArrangeView() does.
void TMainFormView::SetCompactToolbar(bool compact)
{
    ToolBar->setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    ToolBar->setFixedHeight(compact ? compactToolBarHeight : toolBarHeight);
    const QSize buttonSize = compact ? QSize(compactToolButtonSize, compactToolButtonSize)
                                     : QSize(toolButtonWidth, toolButtonHeight);
    const int icon = compact ? 16 : toolIconSize;
    ToolBar->setIconSize(QSize(icon, icon));
    for (QAction *action : ToolBar->actions()) {
        // The fixed size belongs to the button widget the bar made for the action, not to the
        // action, so buttons added later keep their natural size until this runs again.
        if (auto *button = qobject_cast<QToolButton *>(ToolBar->widgetForAction(action)))
            button->setFixedSize(buttonSize);
    }
    // The same height in both modes, equal to the compact button bar so that the two line up when
    // they share a row.
    CommandBar->setFixedHeight(compactToolBarHeight);
    // The break before the command bar is what puts it on a second row. It is inserted only when
    // absent, so a repeated call leaves the rows as they are.
    if (compact)
        removeToolBarBreak(CommandBar);
    else if (!toolBarBreak(CommandBar))
        insertToolBarBreak(CommandBar);
}

void TMainFormView::showAbout()
{
    // The script is asked each time the box opens. Window-modal without a nested event loop.
    auto *box = new AboutBox(m_form.ScriptVersion(), this);
    // The box is a child of the main window; without this attribute each closed box would stay in
    // memory until the main window goes.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace kivo

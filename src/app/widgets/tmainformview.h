#pragma once

#include "base/childwindow.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>

class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSplitter;
class QSystemTrayIcon;
class QToolBar;

namespace kivo {

class LanguageModule;
class CommandLineEdit;
class TConView;
class TInfoBar;
class TMainForm;
class WindowListView;

// The main window as the user sees it: a multiple-document area with the window list and
// the transfer dock on the left, the info panel below the area, the menus, the toolbar with
// its command line and the status bar. It only arranges views and forwards the user's
// actions to TMainForm; every child window's view comes from the factory registered for the
// child's kind and lives in an MDI sub-window as long as the child is registered.
class TMainFormView : public QMainWindow
{
    Q_OBJECT
public:
    // Menu and toolbar commands. Commands whose part is not built yet stay disabled until
    // that part connects to Action(id) and enables it.
    enum class Command {
        Serverbook,
        Options,
        EsiPlugins,
        Experience,
        Exit,
        CatchedUrls,
        Colors,
        BackgroundImage,
        Font,
        IgnoreList,
        EditAliases,
        RunCustomScript,
        CompileOnly,
        CompileExecuteScript,
        ExecuteScript,
        ExecuteFunction,
        VariableTracer,
        ProfileScript,
        ShowScriptStore,
        SaveEncryptedSource,
        ComputeCrc32,
        Editor,
        NewFavorite,
        ManageFavorites,
        Cascade,
        TileHorizontally,
        TileVertically,
        About,
        Count
    };

    // Toolbar sizes: with captions, and compact (no captions).
    static constexpr int toolBarHeight = 52;
    static constexpr int toolButtonWidth = 87;
    static constexpr int toolButtonHeight = 44;
    static constexpr int compactToolBarHeight = 30;
    static constexpr int compactToolButtonSize = 22;

    using ViewFactory = std::function<QWidget *(ChildWindow *window)>;

    explicit TMainFormView(TMainForm &form, QWidget *parent = nullptr);
    ~TMainFormView() override;

    TMainForm &Form() { return m_form; }
    QAction *Action(Command command) const { return m_actions[size_t(command)]; }

    // The view of every child window of this kind (registered ones too, once set).
    void SetViewFactory(ChildWindow::Kind kind, ViewFactory factory);
    QMdiSubWindow *SubWindowFor(const ChildWindow *window) const;
    // The transfer window's view fills the transfer dock.
    void SetTransferView(QWidget *view);

    // Shows a child window: restored when minimized, activated, focused.
    void FocusWindow(ChildWindow *window);
    // "&Favorites": "&Add To favorites", "&Manage favorites", then one item per favorite.
    void RebuildFavoritesMenu();
    // "&Windows": rebuilt whenever it opens.
    void RebuildWindowsMenu();
    // "&Tile Horizontally": one above the other, full width; "&Tile Vertically": side by side.
    void TileWindowsHorizontally();
    void TileWindowsVertically();

    // What TMainForm asks of its view (its MainFormLayout).
    void ArrangeView();
    void ApplyDockSizes();
    void Recolour();
    void ApplyFont();
    void SetCompactToolbar(bool compact);
    void ShowTrayIcon(bool visible);

    QMdiArea *MdiArea = nullptr;
    QSplitter *CentralSplitter = nullptr; // the area above the info panel
    WindowListView *WindowList = nullptr;
    QDockWidget *WindowListDock = nullptr;
    QDockWidget *TransferDock = nullptr;
    TInfoBar *InfoBar = nullptr;
    QPointer<TConView> ConsoleView; // the console's MDI child
    QToolBar *ToolBar = nullptr;    // the buttons
    QToolBar *CommandBar = nullptr; // the command line
    CommandLineEdit *CommandLine = nullptr;
    std::array<QLabel *, 5> StatusPanels{};
    QMenu *NetworkMenu = nullptr;
    QMenu *ViewMenu = nullptr;
    QMenu *TransparencyMenu = nullptr;
    QMenu *LanguageMenu = nullptr;
    QMenu *GeneralMenu = nullptr;
    QMenu *ScriptMenu = nullptr;
    QMenu *FavoritesMenu = nullptr;
    QMenu *ScriptUserMenu = nullptr; // "Script&menu": hidden until scripts add items
    QMenu *WindowsMenu = nullptr;
    QMenu *HelpMenu = nullptr;

signals:
    // The window was closed and the shutdown has run.
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tileWindows(Qt::Orientation stacking);
    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildDocks();
    void buildStatusBar();
    void installLayout();
    void rebuildLanguageMenu();
    void addChildView(ChildWindow *window);
    void applyLanguage(const LanguageModule &module);
    void applyLanguage(ChildWindow *window, QWidget *view, const LanguageModule &module);
    void removeChildView(ChildWindow *window);
    void placeSubWindow(QMdiSubWindow *sub);
    void updateCaptions();
    void showAbout();

    TMainForm &m_form;
    std::array<QAction *, size_t(Command::Count)> m_actions{};
    QHash<int, ViewFactory> m_factories;
    QHash<const ChildWindow *, QMdiSubWindow *> m_subWindows;
    QSystemTrayIcon *m_tray = nullptr;
    bool m_firstShown = false;
    // Child windows made before the main window applied its language module the first time
    // (the console): they take the module with it, as if made after it.
    QList<ChildWindow *> m_beforeLanguage;
    bool m_languageApplied = false;
    bool m_dockSizesPending = false;
    QList<QPointer<QMdiSubWindow>> m_unplaced;
    bool m_closed = false;
};

} // namespace kivo

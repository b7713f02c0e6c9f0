#pragma once

#include "app/core/infopanelmodel.h"
#include "app/core/mainformproviders.h"
#include "app/core/startoptions.h"
#include "app/core/unhandlederrorlog.h"
#include "app/core/windowlistmodel.h"
#include "base/childwindow.h"
#include "base/commandhistory.h"
#include "base/productversion.h"
#include "console/core/consoleinterpreter.h"
#include "console/core/tcon.h"
#include "dcc/core/tdccsrvwin.h"
#include "features/core/languagemodule.h"
#include "settings/appfolders.h"
#include "settings/favoriteslist.h"
#include "settings/settingsstore.h"
#include "textview/core/displaysettings.h"

#include <QFont>
#include <QImage>
#include <QObject>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>

namespace kivo {

class OptionsModel;
class SmileyTable;
struct SmileyPack;
struct ServerEntry;
class UrlHandlerRegistration;

// The main window's behaviour: the application. It owns the settings (record, option table,
// policy, folders), the console with its command interpreter, the registry of child windows
// with the window list, the info panel lists and the unhandled-error log, and runs the
// start-up, first showing and shutdown in their order. It has no widget: TMainFormView shows
// it, the headless runner drives it without any. What it asks of others comes in four parts by
// provider (mainformproviders.h): the view's questions and dialogs (Prompts) and its
// arrangement (Layout), the script session's commands (Scripts) and the application's services
// around the windows (Services: connections, user lists, audio, transfers).
//
// User-interface thread only.
class TMainForm : public QObject
{
    Q_OBJECT
public:
    // The status bar panels, left to right.
    enum StatusPanel { VersionPanel, CompilerPanel, ConnectionsPanel, TransferPanel, HintPanel };
    static constexpr int statusPanelCount = 5;

    static QString VersionText() { return QStringLiteral("x86-32 " KIVO_VERSION); }
    static QString ApplicationTitle() { return QStringLiteral("Kivo x86-32"); }
    static QString Caption() { return QStringLiteral("VostrelIRC x86-32"); }
    // "Kivo! " + the product's download address: the reason of the QUIT sent at shutdown.
    static QString QuitReason();

    explicit TMainForm(StartOptions options, QObject *parent = nullptr);
    ~TMainForm() override;

    MainFormPrompts Prompts;
    MainFormLayout Layout;
    ScriptCommands Scripts;
    ApplicationServices Services;

    // Main window creation, in order: language modules, status text, folders, user lists,
    // data folder and migration, current directory, policy and settings, background picture,
    // tray icon, the policy's prohibition, services, audio, language, view arrangement.
    // False when the policy prohibits running: the box was shown and the caller ends the
    // application.
    bool Create();
    // First showing, in order: script host, window list, favorites, console colours,
    // transparency, command-line arguments ("/RUNWIZARD": wizard, then exit), the first-time
    // wizard, the irc: link handler, smileys, the migration box, the session offer.
    void FirstShown();
    // Shutdown, in order: user lists, session, dock sizes, refresh timer, QUIT on every server
    // window (last to first), channel windows closed, the error report when errors occurred.
    // Runs once.
    void Shutdown();
    bool IsShutDown() const { return m_shutDown; }

    const StartOptions &Options() const { return m_options; }
    const AppFolders &Folders() const { return m_folders; }
    SettingsStore &Store() { return *m_store; }
    settings &Settings() { return m_store->record(); }
    const MigrationResult &Migration() const { return m_migration; }
    WindowRegistry &Windows() { return m_windows; }
    WindowListModel &WindowList() { return m_windowList; }
    InfoPanelModel &InfoPanel() { return m_infoPanel; }
    TCon &Console() { return m_console; }
    ConsoleInterpreter &Interpreter() { return m_interpreter; }
    const UnhandledErrorLog &Errors() const { return m_errors; }

    // The one entry for the client's own commands.
    CommandResult ExecuteConsoleCommand(const QString &line);
    // One command-line argument, of this start or handed over by a later one: a bare irc://
    // link comes from outside (the desktop's link handler) and goes to Services.OpenLink;
    // anything else runs as a console command.
    void RunArgument(const QString &argument);

    // Status bar.
    QString StatusText(StatusPanel panel) const { return m_statusTexts[size_t(panel)]; }
    void SetStatusText(StatusPanel panel, const QString &text);

    // The window list's one-second refresh; the timer calls RefreshTimerTick, tests call it.
    QTimer &RefreshTimer() { return m_refreshTimer; }
    void RefreshTimerTick();
    // The send monitor, made with the main window before the console; "DCC Server" is bound
    // to it. The DCC of the connections attaches its rows.
    dcc::TDCCSrvWin &TransferWindow() { return m_transfer; }
    // Another transfer window ("DCC Server" is bound to it).
    void SetTransferWindow(ChildWindow *window);
    // A window-list node or "&Focus window": the bound window while it exists.
    ChildWindow *WindowForNode(const QModelIndex &index) const { return m_windowList.WindowAt(index); }
    // "&Close window".
    void CloseWindow(ChildWindow *window);

    // The toolbar's command line: Enter runs the line; the history answers Up and Down.
    void ToolbarCommandEntered(const QString &line);
    CommandHistory &ToolbarHistory() { return m_toolbarHistory; }

    // The dialogs of the menus, the toolbar and the console commands "/OPTIONS", "/COLORS" and
    // "/FONT". Without a dialog (headless, or not built yet) the console says so.
    void ShowOptionsDialog();
    void ShowServerbook();
    // The options dialog's OK: every value it shows is copied into the record (a port that is
    // no number keeps its value and is reported on the console) and ApplySettings runs.
    void ApplyOptions(const OptionsModel &options);
    // "&Connect To Server" of the server page: connects without applying the other options.
    void ConnectToServer(const ServerEntry &entry);

    // Favorites: the list of Kivo.ini, its menu and the dialogs behind it.
    FavoritesList Favorites() const { return FavoritesList(m_store->kept().favorites); }
    // Stores the list (Kivo.ini at once) and rebuilds the menu.
    void SetFavorites(const FavoritesList &favorites);
    // "&Add To favorites" and the toolbar's "New favorite": the dialog, filled from the
    // current connection and channel.
    void ShowNewFavorite();
    // "&Add" of that dialog: appended, menu rebuilt, saved.
    void AddFavorite(const Favorite &favorite);
    // "&Manage favorites" and the toolbar's "Favorites"; nothing happens while the list is empty.
    void ShowManageFavorites();
    // A favorite of the menu (index in the list): "/URLCONNECT irc://" + its target.
    void ChooseFavorite(int index);
    void ShowColorsDialog();
    void ShowFontDialog();
    void ShowBackgroundDialog();

    // "&Run custom Script" and the toolbar's "Run Script": the dialog over the scripts of the
    // scripts folder; the chosen one is compiled and run by the console commands "/COMPILE"
    // and "/RUN".
    void RunCustomScript();
    // The "&Script" menu: "Compile only", "Compile/Execute script", "Execute script" (the boot
    // script), "&Save encrypted source" and "&Compute CRC32 of a file" (each after its file
    // dialog), "&Editor" (boot.ps of the data folder when it exists, else a new file).
    void CompileOnly();
    void CompileExecuteScript();
    void ExecuteScript();
    void SaveEncryptedSource();
    void ComputeCrc32OfFile();
    void OpenScriptEditor();
    // "Debugger" › "Execute function": asks for a routine ("give Kivo script CMD") and its one
    // parameter ("give Kivo parameters") and calls the routine, upper-cased, with it. Cancelling
    // either question calls nothing.
    void ExecuteFunction();
    // The About box's script line: what the script's onScriptVersion returns, or
    // "onScriptVersion: String function not available" when that call fails.
    QString ScriptVersion();

    // "&Transparency": the item's index in transparencyChoices.
    void ChooseTransparency(int index);
    double Opacity() const;
    // "&Language": the items, and a choice.
    const QStringList &LanguageItems() const { return m_languageItems; }
    void ChooseLanguage(const QString &caption);
    // The language module in use ("/LANGMODULE", kept beside the settings); the module to
    // apply to a new window, or nothing while the module is off.
    LanguageState Language() const;
    std::optional<LanguageModule> CurrentLanguageModule() const;
    // "/LANGMODULE" with words.
    void LanguageCommand(const QStringList &words);
    // The font dialog's choice: stored, saved and applied everywhere.
    QFont SettingsFont() const;
    void ApplyFontChoice(const QFont &font);
    // The colour dialog's OK: the scheme is stored and the settings are loaded again.
    void ApplyColorScheme(const QString &scheme);
    // The background dialog's OK: stored, loaded and handed to every view.
    void ApplyBackground(const QString &file, int orientation);
    const QImage &BackgroundPicture() const { return m_background; }

    // The display settings of conversation views, from the settings and the colour scheme
    // (server windows answer their channel and query windows with it).
    DisplaySettings CurrentDisplaySettings() const;
    // Tells every open window that the settings changed (ChildWindow::SettingsChanged).
    void PushDisplaySettings();
    // The codes of the loaded smiley pack (null: none), as conversation views substitute them.
    void SetSmileyTable(std::shared_ptr<const SmileyTable> smileys);
    // Loads the smiley pack `name` from the program folder (its console lines on the console),
    // gives it to Services.SmileyPackChanged and its codes to SetSmileyTable (none when the
    // load failed). Run at the first showing and by ApplySettings while smileys are enabled.
    void LoadSmileys(const QString &name);
    // The pack of the last load (null before any).
    std::shared_ptr<const SmileyPack> Smileys() const { return m_smileyPack; }

    // An error that reached the event loop: collected and shown on the console; the 1024th
    // shows the error report and asks to exit.
    void HandleUnhandledError(const QString &message);

    bool Minimized() const { return m_minimized; }
    void SetMinimized(bool minimized) { m_minimized = minimized; }

    UrlHandlerRegistration *UrlHandler() const { return m_urlHandler.get(); }

signals:
    void statusTextChanged(TMainForm::StatusPanel panel, const QString &text);
    void windowAdded(kivo::ChildWindow *window);
    void windowRemoved(kivo::ChildWindow *window);
    // The program set a window's caption: the view shows it at once.
    void windowCaptionChanged(kivo::ChildWindow *window);
    // Every open window has taken new display settings: views take the fonts and colours.
    void displaySettingsChanged();
    // The first showing has run to its end (or stopped at "/RUNWIZARD").
    void firstShowFinished();
    // The program should end with this exit code (closing the main window first).
    void exitRequested(int code);

private:
    void wireSettings();
    void wireConsole();
    void wireRegistry();
    void message(const QString &title, const QString &text, MessageIcon icon);
    void guarded(const std::function<void()> &step);
    void recolour();
    void applyLanguage();
    void applyFont();
    void loadBackground();
    void quitServerWindows();
    void registerUrlHandler();
    void dialogMissing(const QString &name);
    // "<feature> is not available in this client yet." on the console: what a command the user
    // gave says when the part that would carry it out is not there.
    void notAvailable(const QString &feature);

    StartOptions m_options;
    AppFolders m_folders;
    std::unique_ptr<SettingsStore> m_store;
    WindowRegistry m_windows;
    dcc::TDCCSrvWin m_transfer;
    TCon m_console;
    ConsoleInterpreter m_interpreter;
    WindowListModel m_windowList;
    InfoPanelModel m_infoPanel;
    UnhandledErrorLog m_errors;
    CommandHistory m_toolbarHistory;
    QTimer m_refreshTimer;
    MigrationResult m_migration;
    QStringList m_languageItems;
    std::array<QString, statusPanelCount> m_statusTexts;
    QImage m_background;
    std::shared_ptr<const SmileyTable> m_smileys;
    std::shared_ptr<const SmileyPack> m_smileyPack;
    ChildWindow *m_transferWindow = nullptr;
    std::unique_ptr<UrlHandlerRegistration> m_urlHandler;
    bool m_minimized = false;
    bool m_reportShown = false;
    bool m_shutDown = false;
};

} // namespace kivo

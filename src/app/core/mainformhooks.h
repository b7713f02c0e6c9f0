#pragma once

#include "script/host/scriptclient.h"
#include "textview/core/displaysettings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace kivo {

class ChildWindow;

namespace script {
class Engine;
class ScriptHost;
} // namespace script

// The icon of a message box.
enum class MessageIcon { Information, Error };

// The current connection and channel, as a new favorite starts from: the server window and
// channel last recorded when a channel was joined or activated (each while it still exists).
struct CurrentConversation
{
    bool hasServer = false;
    QString host;
    int port = 0;
    bool ssl = false;
    QString channel; // the channel's full name; empty without a current channel
};

// Transfer speeds for the status bar, in bytes per second.
struct TransferRates
{
    QList<qint64> incoming; // one per active download
    qint64 outgoing = 0;    // the transfer window's send speed
};

// What the main window's behaviour asks of others. The view sets the questions to the user
// and the arranging of widgets; the subsystems of later parts set theirs. Every hook may be
// unset: the step is then skipped (a question then counts as "no" or "cancelled"). Tests set
// them to fakes, so nothing modal ever opens under a test.
struct MainFormHooks
{
    // Questions to the user (modal when a view sets them).
    std::function<void(const QString &title, const QString &text, MessageIcon icon)> ShowMessage;
    // A Yes/No question; true for Yes.
    std::function<bool(const QString &title, const QString &text)> AskYesNo;
    // A script's input dialog (caption, prompt, editable value): the value when confirmed.
    std::function<std::optional<QString>(const QString &caption, const QString &prompt, const QString &value)>
        InputQuery;
    // A script's folder-selection dialog: the chosen folder, empty when cancelled.
    std::function<QString(const QString &caption)> SelectFolder;
    // Hides the hint (tool tip) shown now.
    std::function<void()> CancelHint;
    // The first-time wizard, modal. True when it was finished (it stored the choices itself).
    std::function<bool()> ShowWizard;
    // The options dialog ("&Options"). The values are taken over by the dialog's owner.
    std::function<void()> ShowOptions;
    // The options dialog reduced to its server page ("&Serverbook").
    std::function<void()> ShowServerbook;
    // "New favorite:" filled from the draft; "&Add" calls TMainForm::AddFavorite.
    std::function<void(const QString &description, const QString &host, const QString &port,
                       const QString &channel)>
        ShowNewFavorite;
    // "Manage favorites." over a copy of the list; on closing the owner calls
    // TMainForm::SetFavorites with the changed list.
    std::function<void()> ShowManageFavorites;
    // The colour scheme dialog; on OK the owner calls TMainForm::ApplyColorScheme.
    std::function<void()> ShowColors;
    // The font dialog; on OK the owner calls TMainForm::ApplyFontChoice.
    std::function<void()> ShowFontDialog;
    // "Select a background bitmap"; on OK the owner calls TMainForm::ApplyBackground.
    std::function<void()> ShowBackgroundDialog;
    // The error report window, modal, with every collected message.
    std::function<void(const QStringList &messages)> ShowErrorReport;

    // Arranging the view.
    // Info panel and toolbar shown or hidden, compact toolbar (at creation and after every
    // change of the settings).
    std::function<void()> ArrangeView;
    // Left dock width (leftdocksize), transfer dock height (dccdocksize) and info panel height
    // from the settings (at creation only).
    std::function<void()> ApplyDockSizes;
    // Background cEditBack and text cEdit for the console, the info panel lists and the
    // window list.
    std::function<void()> Recolour;
    // The font of the settings for the window list, the info panel lists and the console.
    std::function<void()> ApplyFont;
    std::function<void(bool visible)> ShowTrayIcon;
    // Window opacity 0..1 (1 when blending is off).
    std::function<void(double opacity)> SetOpacity;
    // The left dock's width and the transfer dock's height, written at shutdown.
    std::function<int()> LeftDockWidth;
    std::function<int()> TransferDockHeight;
    // The display settings of conversation views changed: whoever keeps a copy for new views
    // (the server windows' environment) takes them, before every open window is told.
    std::function<void(const DisplaySettings &display)> DisplaySettingsChanged;
    // The background picture of the settings was (re)loaded (null image: none).
    std::function<void()> BackgroundChanged;

    // Later subsystems.
    std::function<void()> LoadUserLists;       // URL catcher, aliases, ignore rules
    std::function<void()> SaveUserLists;       // URL catcher, ignore rules
    std::function<void()> StopSubsystemTimers; // DCC time-out and script timers
    std::function<void(int port, bool active)> SetDccServer;
    std::function<void(bool active)> SetIdentServer;
    std::function<void(bool active)> SetProxyServer;
    std::function<void(int device)> OpenAudioDevice; // below 1: the default device
    std::function<void()> ApplyLanguageModule;
    std::function<void()> StartScriptHost; // compiles and runs the boot script
    // Registers the form and control classes scripts build their windows from; set before the
    // script host is made (unset: scripts have no forms or controls).
    std::function<void(script::ScriptHost &host, script::Engine &engine)> RegisterScriptControls;
    std::function<void()> BuildFavoritesMenu;
    // The current connection and channel (unset: none).
    std::function<CurrentConversation()> CurrentConversationInfo;
    // The descriptions of the audio devices 1, 2, ... (the options dialog lists them).
    std::function<QStringList()> AudioDeviceDescriptions;
    std::function<void()> LoadSmileyPack;
    std::function<void()> RestoreSession; // offer to restore the last session
    std::function<void()> StoreSession;
    // Shutdown: sends "QUIT :" + reason on a server window's connection and closes it.
    std::function<void(ChildWindow *server, const QString &reason)> QuitServer;
    std::function<bool()> PreScriptVisible;
    std::function<TransferRates()> CurrentTransferRates;

    // The script host's commands (the script session sets them).
    std::function<bool(const QString &name)> LoadScript;
    std::function<bool()> RunUserInit;
    std::function<bool(const QString &file)> SaveEncipheredSource;
    std::function<void(const QString &path)> ComputeCrc32;
    // Compiles a .ps file as the script (as "/COMPILE" does): its compiler messages.
    std::function<std::vector<script::CompilerMessageRow>(const QString &file)> CompileScriptFile;
    // File dialogs: the chosen path, empty when cancelled. Filters are written
    // "Description|*.ext|Description|*.ext".
    std::function<QString(const QString &title, const QString &defaultSuffix, const QString &filter)>
        AskSaveFileName;
    std::function<QString(const QString &title, const QString &filter)> AskOpenFileName;
    // "Run custom script": the names listed (the first preselected); the chosen one, nothing
    // when the dialog was closed.
    std::function<std::optional<QString>(const QStringList &names)> ChooseCustomScript;
    // A new script editor window with the file loaded (empty: a new file).
    std::function<void(const QString &file)> OpenScriptEditor;
};

} // namespace kivo

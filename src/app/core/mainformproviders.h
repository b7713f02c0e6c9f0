#pragma once

#include "script/host/scriptclient.h"
#include "textview/core/displaysettings.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kivo {

class ChildWindow;
struct SmileyPack;
class LanguageModule;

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

// Functions several subsystems add to one step, each its own; they run in the order added.
// A subsystem takes its function away again (by the number Add gave) before it goes.
class StepList
{
public:
    int Add(std::function<void()> step)
    {
        m_steps.emplace_back(++m_last, std::move(step));
        return m_last;
    }
    void Remove(int id)
    {
        std::erase_if(m_steps, [id](const auto &entry) { return entry.first == id; });
    }
    void Run() const
    {
        // A copy: a step may add or remove steps.
        const auto steps = m_steps;
        for (const auto &entry : steps)
            entry.second();
    }
    bool IsEmpty() const { return m_steps.empty(); }

private:
    std::vector<std::pair<int, std::function<void()>>> m_steps;
    int m_last = 0;
};

// What the main window's behaviour asks of others, in four parts by who provides them: the
// view's questions and dialogs (MainFormPrompts) and its arrangement (MainFormLayout), the
// script session's commands (ScriptCommands) and the application's services around the
// windows (ApplicationServices). Each member may be unset, and tests set them to fakes, so
// nothing modal ever opens under a test. What an unset member means is said with each part.

// The view's questions to the user and its dialogs (modal), set by the view's dialog parts
// (dialoghooks.cpp, scripteditorwindows.cpp, scriptdialogs.cpp) or, headless, by the runner.
// Unset: a question counts as "no" or "cancelled"; a dialog the user asked for says on the
// console that it is not available here.
struct MainFormPrompts
{
    std::function<void(const QString &title, const QString &text, MessageIcon icon)> ShowMessage;
    // A Yes/No question; true for Yes.
    std::function<bool(const QString &title, const QString &text)> AskYesNo;
    // A script's input dialog (caption, prompt, editable value): the value when confirmed.
    std::function<std::optional<QString>(const QString &caption, const QString &prompt, const QString &value)>
        InputQuery;
    // A script's folder-selection dialog: the chosen folder, empty when cancelled.
    std::function<QString(const QString &caption)> SelectFolder;
    // "Apply Object Conversion?" for a script: true for Yes; makeDefault gets the check box.
    std::function<bool(std::uint32_t address, const QString &typeName, bool *makeDefault)>
        ConfirmObjectConversion;
    // The first-time wizard. True when it was finished (it stored the choices itself).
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
    // The error report window with every collected message.
    std::function<void(const QStringList &messages)> ShowErrorReport;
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

// The view's arrangement of the main window (tmainformview.cpp; the hints dialoghooks.cpp).
// Unset (headless): the step is skipped.
struct MainFormLayout
{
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
    std::function<void()> BuildFavoritesMenu;
    // The frame that shows a child window (null when it has none).
    std::function<QObject *(const ChildWindow *window)> ChildWindowWidget;
    // Registers the form and control classes scripts build their windows from; set before the
    // script host is made (unset: scripts have no forms or controls).
    std::function<void(script::ScriptHost &host, script::Engine &engine)> RegisterScriptControls;
    // Hides the hint (tool tip) shown now.
    std::function<void()> CancelHint;
    // The application's delay before a hint shows and how long it stays, in ms.
    std::function<void(int msec)> SetHintWait;
    std::function<void(int msec)> SetHintHideWait;
    // Applies the language module in use to the main window (at creation, whenever the
    // settings are loaded, and by "/LANGMODULE").
    std::function<void(const LanguageModule &module)> ApplyLanguage;
};

// The script session's commands (scriptruntime.cpp sets them all, and clears them all when it
// goes). Unset: a script command the user gives says on the console that scripts are not
// available.
struct ScriptCommands
{
    std::function<void()> StartScriptHost; // compiles and runs the boot script
    std::function<bool(const QString &name)> LoadScript;
    std::function<bool()> RunUserInit;
    std::function<bool(const QString &file)> SaveEncipheredSource;
    std::function<void(const QString &path)> ComputeCrc32;
    // Compiles a .ps file as the script (as "/COMPILE" does): its compiler messages.
    std::function<std::vector<script::CompilerMessageRow>(const QString &file)> CompileScriptFile;
    std::function<bool()> PreScriptVisible;
    // A script call whose text result is used (never threaded): the result, or nothing when the
    // call failed (no script, no such routine, an error in it).
    std::function<std::optional<QString>(const QString &name, const QStringList &arguments)> CallScriptText;
};

// The application's services around the windows: the connections and their user lists
// (serverconnections.cpp), the audio device (serverconnections.cpp, main.cpp) and the transfers.
// Unset: the step is skipped (nothing to load, store or quit; no audio devices; no transfers).
struct ApplicationServices
{
    std::function<void()> LoadUserLists;  // URL catcher, aliases, ignore rules
    std::function<void()> SaveUserLists;  // the lists that are not written as they change
    std::function<void()> RestoreSession; // offer to restore the last session
    // An irc:// link from outside (an argument, or one handed over by a later start): followed
    // once the user agrees, when it goes somewhere the user has not been. Unset: not followed.
    std::function<void(const QString &link)> OpenLink;
    std::function<void()> StoreSession;
    // Shutdown: sends "QUIT :" + reason on a server window's connection and closes it.
    std::function<void(ChildWindow *server, const QString &reason)> QuitServer;
    // The current connection and channel (unset: none).
    std::function<CurrentConversation()> CurrentConversationInfo;
    // The display settings of conversation views changed: whoever keeps a copy for new views
    // (the server windows' environment) takes them, before every open window is told.
    std::function<void(const DisplaySettings &display)> DisplaySettingsChanged;
    // A smiley pack was loaded, or the load failed (then the pack is not loaded and has no
    // codes): whoever draws smileys takes its icons as the image list, and its codes for the
    // "Smileys" pop-up of the format buttons. Runs before the display settings are pushed.
    std::function<void(const SmileyPack &pack)> SmileyPackChanged;
    std::function<void(int device)> OpenAudioDevice; // below 1: the default device
    // The descriptions of the audio devices 1, 2, ... (the options dialog lists them).
    std::function<QStringList()> AudioDeviceDescriptions;
    std::function<TransferRates()> CurrentTransferRates;
    // When the policy forbids running: every subsystem stops its timers (the script host's
    // heartbeat, DCC time-outs, ...). Each adds its own.
    StepList StopSubsystemTimers;
    // Start-up's services step: each local service (ident server, firewall proxy, ...) starts
    // as its settings say and reports its own failure.
    StepList StartServices;
};

} // namespace kivo

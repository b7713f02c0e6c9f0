#pragma once

#include "app/core/appwindowservices.h"
#include "app/core/mainformproviders.h"
#include "server/core/connectioncommands.h"
#include "server/core/serverwindows.h"
#include "server/core/sessionstore.h"

#include <QByteArray>

#include <functional>
#include <memory>

namespace kivo {

class AudioDevice;
class DccSession;
class ScriptRuntime;
class AliasStore;
class HighlightRules;
class IgnoreList;
class KeptTextFiles;
class LogFiles;
class UrlCatcher;
class TMainForm;

// The connections of the application: the server windows that "/SERVER", "/SSLSERVER",
// "/URLCONNECT", irc: links and the stored session open, and what they need from the main
// window (console, info panel, status bar, window registry, settings, colour scheme). It adds
// the console words of server windows to the main window's interpreter, keeps the server
// windows' display settings current, sends QUIT at shutdown, and stores and restores the
// session.
//
// The windows get the application's services (AppWindowServices) and, from the view, the
// questions to the user (ServerPrompts) in their environment; the view replaces the services
// with its own while it lives. Without a view a question is answered no and a dialog is not
// shown, as a headless process needs.
//
// Event sounds play through the audio device given to SetAudio. SetAudio also adds the console
// words PLAYSTREAM and FREESTREAMS and opens the device at start-up (silently) and after every
// ApplySettings (with its console lines).
//
// User-interface thread only. Made after the main window's behaviour and destroyed before it.
class ServerConnections
{
public:
    explicit ServerConnections(TMainForm &form);
    ~ServerConnections();
    ServerConnections(const ServerConnections &) = delete;
    ServerConnections &operator=(const ServerConnections &) = delete;

    server::ServerWindows &servers() { return *m_servers; }
    server::ConnectionCommands &commands() { return *m_commands; }
    // The services of the windows while no view has installed its own.
    AppWindowServices &services() { return *m_services; }
    // The user lists the windows consult (loaded with the main window's user lists; each
    // file is written whenever its list changes).
    IgnoreList &ignores() { return *m_ignores; }
    UrlCatcher &urls() { return *m_urls; }
    HighlightRules &highlights() { return *m_highlights; }
    AliasStore &aliases() { return *m_aliases; }
    // The script host with its client (the boot script runs at the main window's first
    // showing; the server windows raise their events through it).
    ScriptRuntime &scripts() { return *m_scripts; }
    // DCC: offers, transfers, the DCC server (the server windows reach it through the services).
    DccSession &Dcc() { return *m_dcc; }
    // The conversation log files of every server, channel and query window, and the kept
    // channel text (keepwindowstate) in the data folder's StateData.
    LogFiles &logs() { return *m_logs; }
    KeptTextFiles &keptText() { return *m_keptText; }

    // The server window and channel last joined or activated, while they exist.
    CurrentConversation current() const;
    // Before TMainForm::Create. The device outlives this object.
    void setAudio(AudioDevice *audio);
    // Every line a server, channel or query window adds, as plain text (headless output).
    std::function<void(ChildWindow &window, const QByteArray &plainText)> echoLine;

private:
    void installServices();
    server::SessionStore::Question askUser();
    void storeSession();
    void restoreSession();
    server::ConnectionCommands::UsedServer usedBefore(const QString &host, quint16 port) const;

    TMainForm &m_form;
    AudioDevice *m_audio = nullptr;
    std::unique_ptr<IgnoreList> m_ignores;
    std::unique_ptr<UrlCatcher> m_urls;
    std::unique_ptr<HighlightRules> m_highlights;
    std::unique_ptr<AliasStore> m_aliases;
    // Made before the server windows and destroyed after them: they raise events while closing.
    std::unique_ptr<ScriptRuntime> m_scripts;
    // Declared before the windows: the log is flushed and closed after they are gone.
    std::unique_ptr<LogFiles> m_logs;
    std::unique_ptr<KeptTextFiles> m_keptText;
    // Made after the script and before the windows; goes after the windows, before the script.
    std::unique_ptr<DccSession> m_dcc;
    // Made before the windows and destroyed after them: they call it while closing.
    std::unique_ptr<AppWindowServices> m_services;
    std::unique_ptr<server::ServerWindows> m_servers;
    std::unique_ptr<server::ConnectionCommands> m_commands;
    // Kept by the services (activation, closing); compared with the registry before use.
    friend class AppWindowServices;
    ChildWindow *m_currentServer = nullptr;
    ChildWindow *m_currentChannel = nullptr;
};

} // namespace kivo

#pragma once

#include "dcc/core/dccsystem.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace kivo {

class ChildWindow;
class DccChats;
class IgnoreList;
class ScriptRuntime;
class ServerLink;
class TMainForm;

// DCC as the application owns it: the DCC system with the main window's settings, policy,
// console, info panel and script, its timers, the DCC server of the start-up and of
// ApplySettings (steps 3 and 5), and the transfer rates of status panel 3. Server windows
// reach it through their services (the /DCC command, the requests their engines decode,
// offers from the nick menu and from scripts).
//
// The questions go to Prompts, which the view sets; without it every question is answered no
// (asking counts as no), so a headless process follows dccaccept and dccresume alone.
//
// User-interface thread only. Made by the sessions after the script and destroyed after the
// server windows.
class DccSession
{
public:
    DccSession(TMainForm &form, ScriptRuntime &scripts, IgnoreList &ignores);
    ~DccSession();
    DccSession(const DccSession &) = delete;
    DccSession &operator=(const DccSession &) = delete;

    dcc::DccSystem &System() { return *m_dcc; }
    // The DCC chat windows.
    DccChats &Chats() { return *m_chats; }
    // The view's questions; null: the defaults (no).
    void setPrompts(dcc::DccPrompts *prompts) { m_prompts = prompts; }
    // The nick of the most recently activated server window (the "121" reply).
    std::function<QByteArray()> CurrentNick;

    // ---- what the server windows ask ----
    void dccCommand(ServerLink &server, const QByteArray &arguments);
    void RequestReceived(ServerLink &server, const DccRequest &request);
    bool OfferPending();
    bool OfferFile(ServerLink &server, const QByteArray &nick, const QString &path);
    void OfferChat(ServerLink &server, const QByteArray &nick);
    // A server window goes.
    void ServerClosing(ChildWindow &window);

    // ---- the script API ----
    // Refused: the console already says why (DCC is off).
    enum class SendResult { Sent, Pending, InvalidFile, Refused };
    SendResult SendDCC(ServerLink &server, const QByteArray &nick, const QString &path);

private:
    class Link;
    class Questions;
    Link &linkFor(ServerLink &server);

    TMainForm &m_form;
    ScriptRuntime &m_scripts;
    IgnoreList &m_ignores;
    dcc::DccPrompts *m_prompts = nullptr;
    std::unique_ptr<Questions> m_questions;
    std::unique_ptr<DccChats> m_chats;
    std::unique_ptr<dcc::DccSystem> m_dcc;
    QHash<ServerLink *, std::shared_ptr<Link>> m_links;
    int m_startServer = 0; // this session's entry in StartServices
    int m_stopTimers = 0;  // this session's entry in the main window's StopSubsystemTimers
};

} // namespace kivo

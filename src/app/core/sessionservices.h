#pragma once

#include "conversation/core/windowservices.h"

namespace kivo {

class ServerSessions;
class TMainForm;

// The application's services to its server, channel and query windows: the info panel, event
// sounds (through the audio device of ServerSessions::SetAudio), the status bar, the current
// conversation, the console interpreter, the script (text results, a channel's "&Script"
// menu) and the user lists. What needs the screen (the beep, the tray balloon, bringing a
// window forward, the mode editor) does nothing here: the main window's view derives its
// services from this class and installs them while it lives. DCC offers and requests go
// to the sessions' DCC.
//
// User-interface thread only. Lives inside ServerSessions and no longer than it.
class SessionServices : public WindowServices
{
public:
    SessionServices(ServerSessions &sessions, TMainForm &form);

    void AddNotice(const QString &time, const QByteArray &nick, const QString &text) override;
    void AddUrlInfo(const QString &time, const QByteArray &nick, const QByteArray &message) override;
    void AddHighlightInfo(const QString &time, const QByteArray &nick, const QByteArray &highlightOn,
                          const QByteArray &message) override;
    void PlaySoundEvent(const QString &file) override;
    bool IsApplicationMinimized() override;

    // The server window's own lines echo (headless output) until a widget takes over.
    void WindowOpened(ChildWindow &window) override;
    // A handle a script kept of the window's "&Script" submenu names nothing from now on; the
    // current conversation forgets the window.
    void WindowClosing(ChildWindow &window) override;
    // The registry's active window, the script's current channel and the current conversation
    // (a new favorite starts from it; queries leave it as it is).
    void ConversationActivated(ServerLink &server, ChildWindow &window) override;
    void StatusText(const QString &text) override;

    // DCC: handed to the sessions' DCC.
    void DccCommand(ServerLink &server, const QByteArray &arguments) override;
    void DccRequestReceived(ServerLink &server, const DccRequest &request) override;
    bool DccOfferPending() const override;
    bool OfferFile(ServerLink &server, const QByteArray &nick, const QString &path) override;
    void OfferChat(ServerLink &server, const QByteArray &nick) override;

    CommandResult ExecuteConsoleCommand(const QString &line) override;
    QString CallScriptForText(const QString &name, const QStringList &arguments) override;
    void ChannelScriptMenu(Tchatwin &channel) override;
    // The console's channel link, then ServerSessions::EchoLine.
    void LinkedEcho(ChildWindow &window, const QByteArray &plainText) override;
    QList<IgnoreRuleText> IgnoreRules() override;
    void AddIgnoreRule(const QByteArray &nick, const QByteArray &mask) override;
    void RemoveIgnoreRule(int index) override;
    void AddAlias(const QByteArray &name, const QByteArrayList &lines) override;
    void RemoveAlias(const QByteArray &name) override;

protected:
    ServerSessions &Sessions() const { return m_sessions; }
    TMainForm &Form() const { return m_form; }

private:
    ServerSessions &m_sessions;
    TMainForm &m_form;
};

} // namespace kivo

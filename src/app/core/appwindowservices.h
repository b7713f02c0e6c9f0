#pragma once

#include "conversation/core/windowservices.h"

namespace kivo {

class ServerConnections;
class TMainForm;

// The application's services to its server, channel and query windows: the info panel, event
// sounds (through the audio device of ServerConnections::setAudio), the status bar, the current
// conversation, the console interpreter, the script (text results, a channel's "&Script"
// menu) and the user lists. What needs the screen (the beep, the tray balloon, bringing a
// window forward, the mode editor) does nothing here: the main window's view derives its
// services from this class and installs them while it lives. DCC offers and requests go
// to the sessions' DCC.
//
// User-interface thread only. Lives inside ServerConnections and no longer than it.
class AppWindowServices : public WindowServices
{
public:
    AppWindowServices(ServerConnections &sessions, TMainForm &form);

    void AddNotice(const QString &time, const QByteArray &nick, const QString &text) override;
    void addUrlInfo(const QString &time, const QByteArray &nick, const QByteArray &message) override;
    void addHighlightInfo(const QString &time, const QByteArray &nick, const QByteArray &highlightOn,
                          const QByteArray &message) override;
    void PlaySoundEvent(const QString &file) override;
    bool isApplicationMinimized() override;

    // The server window's own lines echo (headless output) until a widget takes over.
    void windowOpened(ChildWindow &window) override;
    // A handle a script kept of the window's "&Script" submenu names nothing from now on; the
    // current conversation forgets the window.
    void windowClosing(ChildWindow &window) override;
    // The registry's active window, the script's current channel and the current conversation
    // (a new favorite starts from it; queries leave it as it is).
    void conversationActivated(ServerLink &server, ChildWindow &window) override;
    void statusText(const QString &text) override;

    // DCC: handed to the sessions' DCC.
    void dccCommand(ServerLink &server, const QByteArray &arguments) override;
    void dccRequestReceived(ServerLink &server, const DccRequest &request) override;
    bool dccOfferPending() const override;
    bool OfferFile(ServerLink &server, const QByteArray &nick, const QString &path) override;
    void OfferChat(ServerLink &server, const QByteArray &nick) override;

    CommandResult ExecuteConsoleCommand(const QString &line) override;
    QString callScriptForText(const QString &name, const QStringList &arguments) override;
    void channelScriptMenu(Tchatwin &channel) override;
    // The console's channel link, then ServerConnections::echoLine.
    void LinkedEcho(ChildWindow &window, const QByteArray &plainText) override;
    QList<IgnoreRuleText> ignoreRules() override;
    void addIgnoreRule(const QByteArray &nick, const QByteArray &mask) override;
    void removeIgnoreRule(int index) override;
    void addAlias(const QByteArray &name, const QByteArrayList &lines) override;
    void removeAlias(const QByteArray &name) override;

protected:
    ServerConnections &sessions() const { return m_sessions; }
    TMainForm &form() const { return m_form; }

private:
    ServerConnections &m_sessions;
    TMainForm &m_form;
};

} // namespace kivo

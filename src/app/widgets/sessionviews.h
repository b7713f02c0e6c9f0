#pragma once

#include "session/core/channellists.h"
#include "session/core/sessionhost.h"
#include "session/widgets/sessionprompts.h"

#include <QObject>

namespace kivo {

class ServerSessions;
class TMainFormView;

// The connections in the main window: the views of server, channel and query windows in its
// document area, the activation of a conversation the program brings forward, and the
// questions and dialogs of the server windows. Lives as long as the main window's view.
class SessionViews : public QObject, public session::SessionHost
{
    Q_OBJECT
public:
    SessionViews(TMainFormView &view, ServerSessions &sessions);
    ~SessionViews() override;

    void Beep() override;
    void ShowBalloon(const QString &title, const QString &text, int timeoutMs) override;
    void ConversationActivated(session::TservWin &server, ChildWindow &window) override;
    void WindowClosing(ChildWindow &window) override;
    void OpenChannelList(session::TservWin &server, const QString &caption,
                         const QList<session::ChannelListRow> &rows) override;
    void CloseChannelLists(session::TservWin &server) override;
    // The channel mode editor, modal; its lists fill while it is open.
    void OpenModeEditor(session::TservWin &server, Tchatwin &channel) override;
    bool AcceptCertificate(session::TservWin &server, const session::CertificateInfo &certificate) override;
    void ShowCertificate(session::TservWin &server, const session::CertificateInfo &certificate) override;
    bool AskInvite(session::TservWin &server, const QByteArray &channel) override;
    bool AskNewNick(session::TservWin &server, QByteArray &nick) override;
    bool AskNetworkUpdate(session::TservWin &server, const session::NetworkUpdateQuestion &question) override;
    void ShowServerParams(session::TservWin &server) override;

    session::SessionPrompts &Prompts() { return m_prompts; }
    session::ChannelLists &ChannelLists() { return m_lists; }

private:
    void applySettings();
    // The server window's view lets go of it (the window is about to be destroyed).
    void detachServerView(const ChildWindow *window);

    TMainFormView &m_view;
    ServerSessions &m_sessions;
    session::SessionPrompts m_prompts;
    session::ChannelLists m_lists;
    bool m_activating = false;
};

} // namespace kivo

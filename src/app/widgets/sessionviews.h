#pragma once

#include "session/core/sessionhost.h"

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

private:
    void applySettings();

    TMainFormView &m_view;
    ServerSessions &m_sessions;
    bool m_activating = false;
};

} // namespace kivo

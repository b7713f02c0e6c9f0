#include "app/widgets/sessionviews.h"

#include "app/core/serversessions.h"
#include "app/core/tmainform.h"
#include "app/widgets/tmainformview.h"
#include "conversation/core/tchatwin.h"
#include "conversation/core/tquerywin.h"
#include "conversation/widgets/tchatwinview.h"
#include "conversation/widgets/tquerywinview.h"

#include <QApplication>
#include <QMdiArea>
#include <QSystemTrayIcon>

namespace kivo {

SessionViews::SessionViews(TMainFormView &view, ServerSessions &sessions) : m_view(view), m_sessions(sessions)
{
    m_sessions.Prompts = this;
    m_view.SetViewFactory(ChildWindow::Kind::Channel, [this](ChildWindow *window) -> QWidget * {
        auto *channel = static_cast<Tchatwin *>(window);
        auto *pane = new TchatwinView(*channel);
        connect(channel, &Tchatwin::queryFocusRequested, this,
                [this](TQueryWin *query) { m_view.FocusWindow(query); });
        return pane;
    });
    m_view.SetViewFactory(ChildWindow::Kind::Query, [](ChildWindow *window) -> QWidget * {
        return new TQueryWinView(*static_cast<TQueryWin *>(window));
    });
    connect(&m_view.Form(), &TMainForm::displaySettingsChanged, this, &SessionViews::applySettings);
}

SessionViews::~SessionViews()
{
    if (m_sessions.Prompts == this)
        m_sessions.Prompts = nullptr;
}

void SessionViews::applySettings()
{
    for (ConversationPane *pane : m_view.MdiArea->findChildren<ConversationPane *>())
        pane->ApplySettings();
}

void SessionViews::Beep()
{
    QApplication::beep();
}

void SessionViews::ShowBalloon(const QString &title, const QString &text, int timeoutMs)
{
    for (QSystemTrayIcon *tray : m_view.findChildren<QSystemTrayIcon *>()) {
        if (tray->isVisible())
            tray->showMessage(title, text, QSystemTrayIcon::Information, timeoutMs);
    }
}

void SessionViews::ConversationActivated(session::TservWin &, ChildWindow &window)
{
    // Bringing the window forward activates it (its node text, its input focus), which tells
    // the server window again: that second call finds it in front already.
    if (m_activating)
        return;
    m_activating = true;
    m_view.FocusWindow(&window);
    m_activating = false;
}

} // namespace kivo

#include "app/widgets/sessionviews.h"

#include "app/core/dccsession.h"
#include "app/core/serversessions.h"
#include "app/core/tmainform.h"
#include "app/widgets/tmainformview.h"
#include "conversation/core/chanmodesmodel.h"
#include "conversation/core/tchatwin.h"
#include "conversation/core/tquerywin.h"
#include "conversation/widgets/tchanmodes.h"
#include "conversation/widgets/tchatwinview.h"
#include "conversation/widgets/tquerywinview.h"
#include "session/core/tlistwin.h"
#include "session/widgets/channellistpane.h"
#include "session/widgets/tservwinview.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QSystemTrayIcon>

namespace kivo {

SessionViews::SessionViews(TMainFormView &view, ServerSessions &sessions)
    : SessionServices(sessions, view.Form()), m_view(view), m_sessions(sessions),
      m_prompts(&view, &view.Form().Windows()), m_dccQuestions(&view)
{
    m_sessions.Servers().SetServices(this);
    m_sessions.Servers().SetPrompts(&m_prompts);
    m_view.SetViewFactory(ChildWindow::Kind::Server, [](ChildWindow *window) -> QWidget * {
        return new session::TservWinView(*static_cast<session::TservWin *>(window));
    });
    m_view.SetViewFactory(ChildWindow::Kind::Other, [](ChildWindow *window) -> QWidget * {
        if (auto *list = dynamic_cast<session::TListWin *>(window))
            return new session::ChannelListPane(*list);
        return nullptr;
    });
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
    m_sessions.Dcc().SetPrompts(&m_dccQuestions);
}

SessionViews::~SessionViews()
{
    m_sessions.Dcc().SetPrompts(nullptr);
    // The windows go on with the application's own services and without questions.
    if (m_sessions.Servers().Environment().Services == this)
        m_sessions.Servers().SetServices(&m_sessions.Services());
    if (m_sessions.Servers().Environment().Prompts == &m_prompts)
        m_sessions.Servers().SetPrompts(nullptr);
    // The server windows may go after this object: their views no longer draw them.
    for (session::TservWinView *view : m_view.MdiArea->findChildren<session::TservWinView *>())
        view->Detach();
}

void SessionViews::detachServerView(const ChildWindow *window)
{
    QMdiSubWindow *sub = m_view.SubWindowFor(window);
    if (auto *view = sub ? qobject_cast<session::TservWinView *>(sub->widget()) : nullptr)
        view->Detach();
}

void SessionViews::WindowClosing(ChildWindow &window)
{
    SessionServices::WindowClosing(window);
    if (window.WindowKind() == ChildWindow::Kind::Server)
        detachServerView(&window);
}

void SessionViews::OpenModeEditor(Tchatwin &channel)
{
    if (channel.ModeEditor)
        return;
    ChanModesModel model(channel);
    if (!model.Open()) {
        QMessageBox::critical(&m_view, QStringLiteral("Channel Modes"), model.Error);
        return;
    }
    TChanModes dialog(model, &m_view);
    dialog.exec();
}

void SessionViews::applySettings()
{
    for (ConversationPane *pane : m_view.MdiArea->findChildren<ConversationPane *>())
        pane->ApplySettings();
    for (session::TservWinView *view : m_view.MdiArea->findChildren<session::TservWinView *>())
        view->ApplySettings();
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

void SessionViews::ConversationActivated(ServerLink &server, ChildWindow &window)
{
    SessionServices::ConversationActivated(server, window);
    // Bringing the window forward activates it (its node text, its input focus), which tells
    // the server window again: that second call finds it in front already.
    if (m_activating)
        return;
    m_activating = true;
    m_view.FocusWindow(&window);
    m_activating = false;
}

} // namespace kivo

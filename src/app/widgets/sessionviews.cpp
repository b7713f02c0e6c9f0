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
#include "features/core/smileypack.h"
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
    m_view.SetViewFactory(ChildWindow::Kind::Server, [this](ChildWindow *window) -> QWidget * {
        auto *view = new session::TservWinView(*static_cast<session::TservWin *>(window));
        giveSmileys(view);
        return view;
    });
    m_view.SetViewFactory(ChildWindow::Kind::Other, [](ChildWindow *window) -> QWidget * {
        if (auto *list = dynamic_cast<session::TListWin *>(window))
            return new session::ChannelListPane(*list);
        return nullptr;
    });
    m_view.SetViewFactory(ChildWindow::Kind::Channel, [this](ChildWindow *window) -> QWidget * {
        auto *channel = static_cast<Tchatwin *>(window);
        auto *pane = new TchatwinView(*channel);
        giveSmileys(pane);
        connect(channel, &Tchatwin::queryFocusRequested, this,
                [this](TQueryWin *query) { m_view.FocusWindow(query); });
        return pane;
    });
    m_view.SetViewFactory(ChildWindow::Kind::Query, [this](ChildWindow *window) -> QWidget * {
        auto *pane = new TQueryWinView(*static_cast<TQueryWin *>(window));
        giveSmileys(pane);
        return pane;
    });
    connect(&m_view.Form(), &TMainForm::displaySettingsChanged, this, &SessionViews::applySettings);
    m_sessions.Dcc().SetPrompts(&m_dccQuestions);
    m_view.Form().Services.SmileyPackChanged = [this](const SmileyPack &pack) { takeSmileyPack(pack); };
    if (const auto pack = m_view.Form().Smileys())
        takeSmileyPack(*pack);
}

QList<QPixmap> SessionViews::SmileyPixmaps(const SmileyPack &pack, qreal devicePixelRatio)
{
    QList<QPixmap> pixmaps;
    const bool dense = devicePixelRatio > 1.0;
    for (const SmileyIcon &icon : pack.icons) {
        QImage image = icon.image;
        if (dense) {
            image = !icon.doubled.isNull() ? icon.doubled
                                           : icon.image.scaled(icon.image.size() * 2, Qt::IgnoreAspectRatio,
                                                               Qt::SmoothTransformation);
            image.setDevicePixelRatio(2.0);
        }
        pixmaps.append(QPixmap::fromImage(image));
    }
    return pixmaps;
}

void SessionViews::takeSmileyPack(const SmileyPack &pack)
{
    m_smileyImages = std::make_shared<const QList<QPixmap>>(SmileyPixmaps(pack, m_view.devicePixelRatioF()));
    m_smileyCodes.clear();
    for (const QByteArray &code : pack.codes)
        m_smileyCodes.append(QString::fromUtf8(code));
    for (ConversationPane *pane : m_view.MdiArea->findChildren<ConversationPane *>())
        giveSmileys(pane);
    for (session::TservWinView *view : m_view.MdiArea->findChildren<session::TservWinView *>())
        giveSmileys(view);
}

void SessionViews::giveSmileys(QWidget *view) const
{
    if (auto *server = qobject_cast<session::TservWinView *>(view))
        server->SetSmileyImages(m_smileyImages);
    if (auto *pane = qobject_cast<ConversationPane *>(view))
        pane->SetSmileyImages(m_smileyImages);
    if (auto *channel = qobject_cast<TchatwinView *>(view))
        channel->SetSmileys(m_smileyCodes);
}

SessionViews::~SessionViews()
{
    m_sessions.Dcc().SetPrompts(nullptr);
    m_view.Form().Services.SmileyPackChanged = nullptr;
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
    // The window may have no subwindow, or one that holds another widget; in both cases view is
    // null and nothing happens.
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
    // The views are searched for at each change, so no list has to be kept in step as windows open
    // and close.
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
    // Only tray icons that are children of the main view are found; without a visible one the
    // message is dropped.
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

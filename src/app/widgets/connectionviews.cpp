#include "app/widgets/connectionviews.h"

#include "app/core/dccsession.h"
#include "app/core/serverconnections.h"
#include "app/core/tmainform.h"
#include "app/widgets/dccviews.h"
#include "app/widgets/tmainformview.h"
#include "conversation/core/chanmodesmodel.h"
#include "conversation/core/tchatwin.h"
#include "conversation/core/tquerywin.h"
#include "conversation/widgets/tchanmodes.h"
#include "conversation/widgets/tchatwinview.h"
#include "conversation/widgets/tdccchatwinview.h"
#include "conversation/widgets/tquerywinview.h"
#include "features/core/smileypack.h"
#include "server/core/tlistwin.h"
#include "server/widgets/channellistpane.h"
#include "server/widgets/tservwinview.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QSystemTrayIcon>

namespace kivo {

ConnectionViews::ConnectionViews(TMainFormView &view, ServerConnections &sessions)
    : AppWindowServices(sessions, view.Form()), m_view(view), m_sessions(sessions),
      m_prompts(&view, &view.Form().Windows()), m_dccQuestions(&view)
{
    m_sessions.servers().setServices(this);
    m_sessions.servers().setPrompts(&m_prompts);
    m_view.SetViewFactory(ChildWindow::Kind::Server, [this](ChildWindow *window) -> QWidget * {
        auto *view = new server::TservWinView(*static_cast<server::TservWin *>(window));
        giveSmileys(view);
        return view;
    });
    m_view.SetViewFactory(ChildWindow::Kind::Other, [](ChildWindow *window) -> QWidget * {
        if (auto *list = dynamic_cast<server::TListWin *>(window))
            return new server::ChannelListPane(*list);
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
    m_view.SetViewFactory(ChildWindow::Kind::DccChat, [](ChildWindow *window) -> QWidget * {
        return new TDCCChatWinView(*static_cast<dcc::TDCCChatWin *>(window));
    });
    connect(&m_view.Form(), &TMainForm::displaySettingsChanged, this, &ConnectionViews::applySettings);
    m_sessions.Dcc().setPrompts(&m_dccQuestions);
    m_dccViews = std::make_unique<DccViews>(m_view, m_sessions.Dcc().System());
    m_view.Form().Services.SmileyPackChanged = [this](const SmileyPack &pack) { takeSmileyPack(pack); };
    if (const auto pack = m_view.Form().Smileys())
        takeSmileyPack(*pack);
}

QList<QPixmap> ConnectionViews::SmileyPixmaps(const SmileyPack &pack, qreal devicePixelRatio)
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

void ConnectionViews::takeSmileyPack(const SmileyPack &pack)
{
    m_smileyImages = std::make_shared<const QList<QPixmap>>(SmileyPixmaps(pack, m_view.devicePixelRatioF()));
    m_smileyCodes.clear();
    for (const QByteArray &code : pack.codes)
        m_smileyCodes.append(QString::fromUtf8(code));
    for (ConversationPane *pane : m_view.MdiArea->findChildren<ConversationPane *>())
        giveSmileys(pane);
    for (server::TservWinView *view : m_view.MdiArea->findChildren<server::TservWinView *>())
        giveSmileys(view);
}

void ConnectionViews::giveSmileys(QWidget *view) const
{
    if (auto *server = qobject_cast<server::TservWinView *>(view))
        server->SetSmileyImages(m_smileyImages);
    if (auto *pane = qobject_cast<ConversationPane *>(view))
        pane->SetSmileyImages(m_smileyImages);
    if (auto *channel = qobject_cast<TchatwinView *>(view))
        channel->SetSmileys(m_smileyCodes);
}

ConnectionViews::~ConnectionViews()
{
    m_sessions.Dcc().setPrompts(nullptr);
    m_dccViews.reset();
    m_view.Form().Services.SmileyPackChanged = nullptr;
    // The windows go on with the application's own services and without questions.
    if (m_sessions.servers().Environment().Services == this)
        m_sessions.servers().setServices(&m_sessions.services());
    if (m_sessions.servers().Environment().Prompts == &m_prompts)
        m_sessions.servers().setPrompts(nullptr);
    // The server windows may go after this object: their views no longer draw them.
    for (server::TservWinView *view : m_view.MdiArea->findChildren<server::TservWinView *>())
        view->Detach();
}

void ConnectionViews::detachServerView(const ChildWindow *window)
{
    QMdiSubWindow *sub = m_view.SubWindowFor(window);
    if (auto *view = sub ? qobject_cast<server::TservWinView *>(sub->widget()) : nullptr)
        view->Detach();
}

void ConnectionViews::windowClosing(ChildWindow &window)
{
    AppWindowServices::windowClosing(window);
    if (window.WindowKind() == ChildWindow::Kind::Server)
        detachServerView(&window);
}

void ConnectionViews::openModeEditor(Tchatwin &channel)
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

void ConnectionViews::applySettings()
{
    for (ConversationPane *pane : m_view.MdiArea->findChildren<ConversationPane *>())
        pane->ApplySettings();
    for (server::TservWinView *view : m_view.MdiArea->findChildren<server::TservWinView *>())
        view->ApplySettings();
}

void ConnectionViews::beep()
{
    QApplication::beep();
}

void ConnectionViews::showBalloon(const QString &title, const QString &text, int timeoutMs)
{
    for (QSystemTrayIcon *tray : m_view.findChildren<QSystemTrayIcon *>()) {
        if (tray->isVisible())
            tray->showMessage(title, text, QSystemTrayIcon::Information, timeoutMs);
    }
}

void ConnectionViews::conversationActivated(ServerLink &server, ChildWindow &window)
{
    AppWindowServices::conversationActivated(server, window);
    // Bringing the window forward activates it (its node text, its input focus), which tells
    // the server window again: that second call finds it in front already.
    if (m_activating)
        return;
    m_activating = true;
    m_view.FocusWindow(&window);
    m_activating = false;
}

} // namespace kivo

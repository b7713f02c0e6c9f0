#include "server/widgets/tservwinview.h"

#include "server/core/tservwin.h"
#include "server/widgets/serverinput.h"
#include "settings/settings.h"
#include "textview/core/ircpalette.h"
#include "textview/core/textdecoding.h"
#include "textview/widgets/conversationframe.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace kivo::server {

namespace {

struct ToolEntry
{
    const char16_t *text;
    void (*click)(TservWin &);
    const char *name; // the object name language modules key the button on
};

const std::array<ToolEntry, TservWinView::ToolCount> kTools = {{
    {u"&Connect", [](TservWin &w) { w.Connection().ConnectClick(); }, "SrvConnect"},
    {u"&Disconnect", [](TservWin &w) { w.Connection().DisconnectClick(); }, "SrvDisconnect"},
    {u"Channel List", [](TservWin &w) { w.ChannelListClick(); }, "SrvChannelList"},
    {u"SSL Certificate", [](TservWin &w) { w.SSLButtonClick(); }, "SrvCertificate"},
    {u"Server Params", [](TservWin &w) { w.ServerParamsClick(); }, "SrvParams"},
}};

} // namespace

TservWinView::TservWinView(TservWin &window, QWidget *parent)
    : QWidget(parent), m_window(&window), m_chat(new ConversationFrame(this)),
      m_input(new ServerInput(window, this)), m_toolBar(new QToolBar(this))
{
    setObjectName(QStringLiteral("TservWin"));
    setProperty("languageData", true); // the caption names the connection or conversation
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolBar->setMovable(false);
    for (int i = 0; i < ToolCount; ++i) {
        QAction *action = m_toolBar->addAction(QString::fromUtf16(kTools[i].text));
        action->setObjectName(QLatin1String(kTools[i].name));
        connect(action, &QAction::triggered, this, [this, click = kTools[i].click] {
            if (m_window)
                click(*m_window);
            Refresh();
        });
        m_tools[i] = action;
    }

    m_chat->setObjectName(QStringLiteral("MainIRC"));
    m_chat->ApplyDisplaySettings(window.viewSettings());
    TIRCTextBox *box = m_chat->IRCTextBox1;
    box->setCursor(Qt::IBeamCursor);
    window.MainIRC().attachTextBox(box, &box->Buffer());
    connect(box, &TIRCTextBox::mouseReleased, this, &TservWinView::textPointerReleased);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_chat, 1);
    layout->addWidget(m_input);
    setFocusProxy(m_input);

    m_previousOnStateChanged = std::move(window.OnStateChanged);
    window.OnStateChanged = [this] {
        Refresh();
        if (m_previousOnStateChanged)
            m_previousOnStateChanged();
    };
    ApplySettings();
    Refresh();
}

TservWinView::~TservWinView()
{
    Detach();
}

void TservWinView::Detach()
{
    if (!m_window)
        return;
    TservWin &window = *m_window;
    m_window = nullptr;
    m_input->Detach();
    window.OnStateChanged = std::move(m_previousOnStateChanged);
    // Lines added from now on go to the view's headless box, after the ones shown so far.
    window.MainIRC().attachTextBox(nullptr, nullptr);
    setEnabled(false);
}

void TservWinView::Refresh()
{
    if (!m_window)
        return;
    setWindowTitle(m_window->Caption());
    m_tools[ConnectTool]->setEnabled(m_window->Connection().ConnectEnabled());
    m_tools[DisconnectTool]->setEnabled(m_window->Connection().DisconnectEnabled());
}

void TservWinView::ApplySettings()
{
    if (!m_window)
        return;
    m_chat->ReapplyDisplaySettings(m_window->viewSettings());
    const ColorRoles &colors = m_window->colors();
    m_input->setFont(ConversationFrame::DisplayFont(m_window->viewSettings()));
    QPalette p = m_input->palette();
    p.setColor(QPalette::Base, QColor::fromRgb(PaletteRgb(colors[cEditBack])));
    p.setColor(QPalette::Text, QColor::fromRgb(PaletteRgb(colors[cEdit])));
    m_input->setPalette(p);
}

void TservWinView::SetSmileyImages(std::shared_ptr<const QList<QPixmap>> images)
{
    m_chat->IRCTextBox1->SetImages(std::move(images));
    m_chat->IRCTextBox1->Paint();
}

void TservWinView::textPointerReleased(QMouseEvent *event)
{
    if (!m_window || event->button() != Qt::LeftButton)
        return;
    TIRCTextBox *box = m_chat->IRCTextBox1;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(DecodeDisplayText(box->SelectedText(), m_window->Settings().parseutf8));
    box->SetSelection(0, 0);
    box->Paint();
}

} // namespace kivo::server

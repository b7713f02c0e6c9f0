#include "conversation/core/conversationwindow.h"

#include "base/messagetemplate.h"
#include "conversation/core/serverlink.h"
#include "settings/settings.h"
#include "textview/core/formatcodes.h"
#include "textview/core/linebuffer.h"
#include "textview/core/textdecoding.h"

#include <QTimer>

namespace kivo {

ConversationWindow::ConversationWindow(ServerLink &server, QObject *parent)
    : QObject(parent), m_server(server)
{
    // A new view: the display settings of the connection, then one empty line.
    const DisplaySettings display = server.viewSettings();
    m_view.setSettings(display.conversation);
    m_view.ViewKind = Tircrtfview::KindConversation;
    m_view.Lines().Clear();
    m_view.Lines().Append(QByteArray());
    m_view.textBox().ScrollToBottom();

    MultiLine = new QTimer(this);
    MultiLine->setInterval(1000);
    connect(MultiLine, &QTimer::timeout, this, [this] { multiLineTimer(); });
    MultiLine->start();
    rndropti = new QTimer(this);
    rndropti->setInterval(300);
    connect(rndropti, &QTimer::timeout, this, [this] { rndroptiTimer(); });
    rndropti->start();
}

ConversationWindow::~ConversationWindow() = default;

WindowServices &ConversationWindow::services() const
{
    return m_server.services();
}

// Until a text of its own is set, the node follows the caption, which is why SetCaption may emit
// nodeTextChanged too.
QString ConversationWindow::NodeText() const
{
    return m_nodeText.isEmpty() ? m_caption : m_nodeText;
}

ChildWindow *ConversationWindow::OwnerWindow() const
{
    return &m_server.childWindow();
}

void ConversationWindow::setNodeText(const QString &text)
{
    if (text == m_nodeText)
        return;
    m_nodeText = text;
    emit nodeTextChanged();
}

irc::TIdIRC &ConversationWindow::IRC() const
{
    return m_server.engine();
}

void ConversationWindow::upPressed()
{
    if (const auto line = History.Up()) {
        CMDInp.SetText(Utf8ToWide(*line));
        emit inputChanged();
    }
}

void ConversationWindow::downPressed()
{
    const QByteArray line = History.Down();
    if (History.PastEnd())
        CMDInp.Clear();
    else
        CMDInp.SetText(Utf8ToWide(line));
    emit inputChanged();
}

void ConversationWindow::insertCode(char code)
{
    insertText(QString(QChar(char16_t(code))));
}

void ConversationWindow::insertText(const QString &text)
{
    CMDInp.Insert(text);
    emit inputChanged();
    emit inputFocusRequested();
}

void ConversationWindow::Activate()
{
    emit inputFocusRequested();
}

void ConversationWindow::SettingsChanged()
{
    m_view.setSettings(m_server.viewSettings().conversation);
}

bool ConversationWindow::parseUtf8() const
{
    return Settings().parseutf8;
}

QByteArray ConversationWindow::encodeText(const QString &text) const
{
    return EncodeDisplayText(text, parseUtf8());
}

QString ConversationWindow::decodeText(QByteArrayView bytes) const
{
    return DecodeDisplayText(bytes, parseUtf8());
}

const settings &ConversationWindow::Settings() const
{
    return m_server.Settings();
}

void ConversationWindow::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    emit captionChanged();
    // A node with its own text does not show the caption, so it needs no signal.
    if (m_nodeText.isEmpty())
        emit nodeTextChanged();
}

QByteArray ConversationWindow::FormBytes(const QString &text) const
{
    return encodeText(text);
}

QByteArray ConversationWindow::MessageLineFor(const QByteArray &nick, const QByteArray &text, bool own) const
{
    const ColorRoles &c = m_server.colors();
    const QByteArray form = expandTemplate(FormBytes(Settings()._nickform), "nick", nick);
    return MessageLine(c[own ? cOwnNick : cOthNick], form, c[own ? cOwnMsg : cMsg], text);
}

QByteArray ConversationWindow::ActionLineFor(const QByteArray &nick, const QByteArray &text) const
{
    QByteArray line = ColourPrefix(m_server.colors()[cAction]);
    line += expandTemplate(FormBytes(Settings()._actform), "nick", nick);
    line += ' ';
    line += text;
    return line;
}

// Reads the input as it stands, so it must run before ClearInput.
void ConversationWindow::RememberInput()
{
    History.Enter(WideToUtf8(CMDInp.Text));
}

void ConversationWindow::ClearInput()
{
    CMDInp.Clear();
    emit inputChanged();
}

} // namespace kivo

#include "conversation/core/conversationwindow.h"

#include "app/settings/settings.h"
#include "base/messagetemplate.h"
#include "conversation/core/serverlink.h"
#include "textview/core/formatcodes.h"
#include "textview/core/linebuffer.h"
#include "textview/core/textdecoding.h"

#include <QTimer>

namespace kivo {

ConversationWindow::ConversationWindow(ServerLink &server, QObject *parent)
    : QObject(parent), m_server(server)
{
    // A new view: the display settings of the connection, then one empty line.
    const DisplaySettings display = server.ViewSettings();
    m_view.SetSettings(display.conversation);
    m_view.ViewKind = Tircrtfview::KindConversation;
    m_view.Lines().Clear();
    m_view.Lines().Append(QByteArray());
    m_view.TextBox().ScrollToBottom();

    MultiLine = new QTimer(this);
    MultiLine->setInterval(1000);
    connect(MultiLine, &QTimer::timeout, this, [this] { MultiLineTimer(); });
    MultiLine->start();
    rndropti = new QTimer(this);
    rndropti->setInterval(300);
    connect(rndropti, &QTimer::timeout, this, [this] { rndroptiTimer(); });
    rndropti->start();
}

ConversationWindow::~ConversationWindow() = default;

WindowServices &ConversationWindow::Services() const
{
    return m_server.Services();
}

QString ConversationWindow::NodeText() const
{
    return m_nodeText.isEmpty() ? m_caption : m_nodeText;
}

ChildWindow *ConversationWindow::OwnerWindow() const
{
    return &m_server.ServerWindow();
}

void ConversationWindow::SetNodeText(const QString &text)
{
    if (text == m_nodeText)
        return;
    m_nodeText = text;
    emit nodeTextChanged();
}

irc::TIdIRC &ConversationWindow::IRC() const
{
    return m_server.Engine();
}

void ConversationWindow::UpPressed()
{
    if (const auto line = History.Up()) {
        CMDInp.SetText(Utf8ToWide(*line));
        emit inputChanged();
    }
}

void ConversationWindow::DownPressed()
{
    const QByteArray line = History.Down();
    if (History.PastEnd())
        CMDInp.Clear();
    else
        CMDInp.SetText(Utf8ToWide(line));
    emit inputChanged();
}

void ConversationWindow::InsertCode(char code)
{
    InsertText(QString(QChar(char16_t(code))));
}

void ConversationWindow::InsertText(const QString &text)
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
    m_view.SetSettings(m_server.ViewSettings().conversation);
}

bool ConversationWindow::ParseUtf8() const
{
    return Settings().parseutf8;
}

QByteArray ConversationWindow::EncodeText(const QString &text) const
{
    return EncodeDisplayText(text, ParseUtf8());
}

QString ConversationWindow::DecodeText(QByteArrayView bytes) const
{
    return DecodeDisplayText(bytes, ParseUtf8());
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
    if (m_nodeText.isEmpty())
        emit nodeTextChanged();
}

QByteArray ConversationWindow::FormBytes(const QString &text) const
{
    return EncodeText(text);
}

QByteArray ConversationWindow::MessageLineFor(const QByteArray &nick, const QByteArray &text, bool own) const
{
    const ColorRoles &c = m_server.Colors();
    const QByteArray form = expandTemplate(FormBytes(Settings()._nickform), {{"nick", nick}});
    return MessageLine(c[own ? cOwnNick : cOthNick], form, c[own ? cOwnMsg : cMsg], text);
}

QByteArray ConversationWindow::ActionLineFor(const QByteArray &nick, const QByteArray &text) const
{
    QByteArray line = ColourPrefix(m_server.Colors()[cAction]);
    line += expandTemplate(FormBytes(Settings()._actform), {{"nick", nick}});
    line += ' ';
    line += text;
    return line;
}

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

#include "app/core/sessionservices.h"

#include "app/core/dccsession.h"
#include "app/core/scriptsession.h"
#include "app/core/serversessions.h"
#include "app/core/tmainform.h"
#include "base/consolesink.h"
#include "conversation/core/serverlink.h"
#include "conversation/core/tchatwin.h"
#include "features/core/aliasstore.h"
#include "features/core/audiodevice.h"
#include "features/core/ignorelist.h"
#include "script/host/scriptchatmenu.h"
#include "session/core/tservwin.h"

namespace kivo {

using session::TservWin;

SessionServices::SessionServices(ServerSessions &sessions, TMainForm &form)
    : m_sessions(sessions), m_form(form)
{}

void SessionServices::AddNotice(const QString &time, const QByteArray &nick, const QString &text)
{
    m_form.InfoPanel().AddNotice(time, nick, text.toUtf8());
}

void SessionServices::AddUrlInfo(const QString &time, const QByteArray &nick, const QByteArray &message)
{
    m_form.InfoPanel().AddUrl(time, nick, message);
}

void SessionServices::AddHighlightInfo(const QString &time, const QByteArray &nick,
                                       const QByteArray &highlightOn, const QByteArray &message)
{
    m_form.InfoPanel().AddHighlight(time, nick, highlightOn, message);
}

void SessionServices::PlaySoundEvent(const QString &file)
{
    if (AudioDevice *audio = m_sessions.m_audio)
        audio->PlaySoundEvent(file);
}

bool SessionServices::IsApplicationMinimized()
{
    return m_form.Minimized();
}

void SessionServices::WindowOpened(ChildWindow &window)
{
    if (auto *server = dynamic_cast<TservWin *>(&window)) {
        ServerSessions &sessions = m_sessions;
        server->MainIRC().OnConsoleLine = [&sessions, server](const QByteArray &text) {
            if (sessions.EchoLine)
                sessions.EchoLine(*server, text);
        };
    }
}

void SessionServices::DccCommand(ServerLink &server, const QByteArray &arguments)
{
    m_sessions.Dcc().DccCommand(server, arguments);
}

void SessionServices::DccRequestReceived(ServerLink &server, const DccRequest &request)
{
    m_sessions.Dcc().RequestReceived(server, request);
}

bool SessionServices::DccOfferPending() const
{
    return m_sessions.Dcc().OfferPending();
}

bool SessionServices::OfferFile(ServerLink &server, const QByteArray &nick, const QString &path)
{
    return m_sessions.Dcc().OfferFile(server, nick, path);
}

void SessionServices::OfferChat(ServerLink &server, const QByteArray &nick)
{
    m_sessions.Dcc().OfferChat(server, nick);
}

void SessionServices::WindowClosing(ChildWindow &window)
{
    if (window.WindowKind() == ChildWindow::Kind::Server)
        m_sessions.Dcc().ServerClosing(window);
    if (auto *channel = dynamic_cast<Tchatwin *>(&window); channel && channel->ScriptMenuHandle != 0) {
        m_sessions.Scripts().Host().Menus().RemoveRoot(channel->ScriptMenuHandle);
        channel->ScriptMenuHandle = 0;
    }
    if (&window == m_sessions.m_currentChannel)
        m_sessions.m_currentChannel = nullptr;
    if (&window == m_sessions.m_currentServer) {
        m_sessions.m_currentServer = nullptr;
        m_sessions.m_currentChannel = nullptr;
    }
}

void SessionServices::ConversationActivated(ServerLink &server, ChildWindow &window)
{
    m_form.Windows().SetActive(&window);
    if (window.WindowKind() == ChildWindow::Kind::Channel)
        m_sessions.Scripts().ChannelActivated(server.ServerWindow(), window);
    if (dynamic_cast<Tchatwin *>(&window)) {
        m_sessions.m_currentServer = &server.ServerWindow();
        m_sessions.m_currentChannel = &window;
    }
}

void SessionServices::StatusText(const QString &text)
{
    m_form.SetStatusText(TMainForm::HintPanel, text);
}

CommandResult SessionServices::ExecuteConsoleCommand(const QString &line)
{
    return m_form.ExecuteConsoleCommand(line);
}

QString SessionServices::CallScriptForText(const QString &name, const QStringList &arguments)
{
    return m_sessions.Scripts().Host().CallScriptForText(name, arguments);
}

void SessionServices::ChannelScriptMenu(Tchatwin &channel)
{
    script::OfferChannelScriptMenu(m_sessions.Scripts().Host(), channel.ScriptMenuHandle, channel.Handle(),
                                   channel.DecodeText(channel.ChannelName));
}

void SessionServices::LinkedEcho(ChildWindow &window, const QByteArray &plainText)
{
    m_sessions.Commands().LinkedEcho(window, plainText);
    if (m_sessions.EchoLine)
        m_sessions.EchoLine(window, plainText);
}

QList<IgnoreRuleText> SessionServices::IgnoreRules()
{
    QList<IgnoreRuleText> rules;
    for (const IgnoreRule &rule : m_sessions.Ignores().rules())
        rules.append({rule.nick, rule.mask});
    return rules;
}

void SessionServices::AddIgnoreRule(const QByteArray &nick, const QByteArray &mask)
{
    if (!m_sessions.Ignores().add(nick, mask))
        m_form.Console().WriteLine(QStringLiteral("[ERROR]: the ignore rule could not be stored."));
}

void SessionServices::RemoveIgnoreRule(int index)
{
    m_sessions.Ignores().remove(index);
}

void SessionServices::AddAlias(const QByteArray &name, const QByteArrayList &lines)
{
    QStringList text;
    for (const QByteArray &line : lines)
        text.append(QString::fromUtf8(line));
    if (!m_sessions.Aliases().setAlias(QString::fromUtf8(name), text))
        m_form.Console().WriteLine(QStringLiteral("[ERROR]: the alias could not be stored."));
}

void SessionServices::RemoveAlias(const QByteArray &name)
{
    m_sessions.Aliases().removeAlias(QString::fromUtf8(name));
}

} // namespace kivo

#include "app/core/appwindowservices.h"

#include "app/core/dccsession.h"
#include "app/core/scriptruntime.h"
#include "app/core/serverconnections.h"
#include "app/core/tmainform.h"
#include "base/consolesink.h"
#include "conversation/core/serverlink.h"
#include "conversation/core/tchatwin.h"
#include "features/core/aliasstore.h"
#include "features/core/audiodevice.h"
#include "features/core/ignorelist.h"
#include "script/host/scriptchatmenu.h"
#include "server/core/tservwin.h"

namespace kivo {

using server::TservWin;

AppWindowServices::AppWindowServices(ServerConnections &sessions, TMainForm &form)
    : m_sessions(sessions), m_form(form)
{}

void AppWindowServices::AddNotice(const QString &time, const QByteArray &nick, const QString &text)
{
    m_form.InfoPanel().AddNotice(time, nick, text.toUtf8());
}

void AppWindowServices::addUrlInfo(const QString &time, const QByteArray &nick, const QByteArray &message)
{
    m_form.InfoPanel().AddUrl(time, nick, message);
}

void AppWindowServices::addHighlightInfo(const QString &time, const QByteArray &nick,
                                         const QByteArray &highlightOn, const QByteArray &message)
{
    m_form.InfoPanel().AddHighlight(time, nick, highlightOn, message);
}

void AppWindowServices::PlaySoundEvent(const QString &file)
{
    if (AudioDevice *audio = m_sessions.m_audio)
        audio->PlaySoundEvent(file);
}

bool AppWindowServices::isApplicationMinimized()
{
    return m_form.Minimized();
}

void AppWindowServices::windowOpened(ChildWindow &window)
{
    if (auto *server = dynamic_cast<TservWin *>(&window)) {
        ServerConnections &sessions = m_sessions;
        server->MainIRC().onConsoleLine = [&sessions, server](const QByteArray &text) {
            if (sessions.echoLine)
                sessions.echoLine(*server, text);
        };
    }
}

void AppWindowServices::dccCommand(ServerLink &server, const QByteArray &arguments)
{
    m_sessions.Dcc().dccCommand(server, arguments);
}

void AppWindowServices::dccRequestReceived(ServerLink &server, const DccRequest &request)
{
    m_sessions.Dcc().RequestReceived(server, request);
}

bool AppWindowServices::dccOfferPending() const
{
    return m_sessions.Dcc().OfferPending();
}

bool AppWindowServices::OfferFile(ServerLink &server, const QByteArray &nick, const QString &path)
{
    return m_sessions.Dcc().OfferFile(server, nick, path);
}

void AppWindowServices::OfferChat(ServerLink &server, const QByteArray &nick)
{
    m_sessions.Dcc().OfferChat(server, nick);
}

void AppWindowServices::windowClosing(ChildWindow &window)
{
    if (window.WindowKind() == ChildWindow::Kind::Server)
        m_sessions.Dcc().ServerClosing(window);
    if (auto *channel = dynamic_cast<Tchatwin *>(&window); channel && channel->ScriptMenuHandle != 0) {
        m_sessions.scripts().Host().Menus().RemoveRoot(channel->ScriptMenuHandle);
        channel->ScriptMenuHandle = 0;
    }
    if (&window == m_sessions.m_currentChannel)
        m_sessions.m_currentChannel = nullptr;
    if (&window == m_sessions.m_currentServer) {
        m_sessions.m_currentServer = nullptr;
        m_sessions.m_currentChannel = nullptr;
    }
}

void AppWindowServices::conversationActivated(ServerLink &server, ChildWindow &window)
{
    m_form.Windows().setActive(&window);
    if (window.WindowKind() == ChildWindow::Kind::Channel)
        m_sessions.scripts().ChannelActivated(server.childWindow(), window);
    if (dynamic_cast<Tchatwin *>(&window)) {
        m_sessions.m_currentServer = &server.childWindow();
        m_sessions.m_currentChannel = &window;
    }
}

void AppWindowServices::statusText(const QString &text)
{
    m_form.SetStatusText(TMainForm::HintPanel, text);
}

CommandResult AppWindowServices::ExecuteConsoleCommand(const QString &line)
{
    return m_form.ExecuteConsoleCommand(line);
}

QString AppWindowServices::callScriptForText(const QString &name, const QStringList &arguments)
{
    return m_sessions.scripts().Host().CallScriptForText(name, arguments);
}

void AppWindowServices::channelScriptMenu(Tchatwin &channel)
{
    script::OfferChannelScriptMenu(m_sessions.scripts().Host(), channel.ScriptMenuHandle, channel.Handle(),
                                   channel.decodeText(channel.ChannelName));
}

void AppWindowServices::LinkedEcho(ChildWindow &window, const QByteArray &plainText)
{
    m_sessions.commands().LinkedEcho(window, plainText);
    if (m_sessions.echoLine)
        m_sessions.echoLine(window, plainText);
}

QList<IgnoreRuleText> AppWindowServices::ignoreRules()
{
    QList<IgnoreRuleText> rules;
    for (const IgnoreRule &rule : m_sessions.ignores().rules())
        rules.append({rule.nick, rule.mask});
    return rules;
}

void AppWindowServices::addIgnoreRule(const QByteArray &nick, const QByteArray &mask)
{
    if (!m_sessions.ignores().add(nick, mask))
        m_form.Console().WriteLine(QStringLiteral("[ERROR]: the ignore rule could not be stored."));
}

void AppWindowServices::removeIgnoreRule(int index)
{
    m_sessions.ignores().remove(index);
}

void AppWindowServices::addAlias(const QByteArray &name, const QByteArrayList &lines)
{
    QStringList text;
    for (const QByteArray &line : lines)
        text.append(QString::fromUtf8(line));
    if (!m_sessions.aliases().setAlias(QString::fromUtf8(name), text))
        m_form.Console().WriteLine(QStringLiteral("[ERROR]: the alias could not be stored."));
}

void AppWindowServices::removeAlias(const QByteArray &name)
{
    m_sessions.aliases().removeAlias(QString::fromUtf8(name));
}

} // namespace kivo

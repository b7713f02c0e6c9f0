#include "server/core/tservwin.h"

#include "base/consolesink.h"
#include "base/scriptcalls.h"
#include "conversation/core/tchatwin.h"
#include "conversation/core/tquerywin.h"
#include "irc/ircsockettransport.h"
#include "server/core/ircurl.h"
#include "server/core/logflushingtransport.h"
#include "settings/settings.h"
#include "textview/core/textdecoding.h"

namespace kivo::server {

namespace {

TservWin::Environment withDefaults(TservWin::Environment env)
{
    if (!env.Clock)
        env.Clock = eventLoopClock();
    if (!env.Transports)
        env.Transports = [](bool useSsl) { return std::make_unique<irc::IrcSocketTransport>(useSsl); };
    // Every view of this connection logs through the application's log files.
    env.Display.conversation.log = env.Checks.logs;
    return env;
}

} // namespace

TservWin::TservWin(Environment environment, const QString &host)
    : m_env(withDefaults(std::move(environment))),
      m_services(m_env.Services ? m_env.Services : &m_noServices),
      m_prompts(m_env.Prompts ? m_env.Prompts : &m_noPrompts), m_texts(*m_env.Settings, *m_env.Roles),
      m_connection(
          IRC, *m_env.Clock, *m_env.Settings, *this,
          [this](bool useSsl) {
              std::unique_ptr<irc::IrcTransport> transport = m_env.Transports(useSsl);
              // Logged lines reach their files before anything is sent and after each received chunk.
              if (m_env.Checks.logs)
                  transport =
                      std::make_unique<LogFlushingTransport>(std::move(transport), *m_env.Checks.logs);
              return transport;
          },
          host, m_env.ServersIni, m_env.Random),
      m_certificates(m_env.DataFolder.isEmpty() ? QString()
                                                : m_env.DataFolder + u'/' + KnownCertificates::FileName())
{
    m_mainIRC.setSettings(m_env.Display.conversation);
    m_mainIRC.ViewKind = Tircrtfview::KindServer;
    m_mainIRC.LogFileName = host.toUtf8() + ".log";
    m_mainIRC.Clock = [this] { return IRC.LineTime(); }; // the server's time of a line (server-time)
    m_mainIRC.Lines().Append(QByteArray());              // every view starts with one empty line
    m_rndropti = m_env.Clock->createTimer(300, false, [this] { rndroptiTimer(); });
    m_rndropti->start();
    m_stsTimer = m_env.Clock->createTimer(0, true, [this] { stsReconnect(); });
    if (!m_env.DataFolder.isEmpty())
        m_sts = StsPolicies(m_env.DataFolder + QStringLiteral("/sts.txt"));

    const settings &s = Settings();
    IRC.Host = host;
    // Capabilities are negotiated; a server without them registers as it always did.
    IRC.CapNegotiation = true;
    IRC.SetNick(encode(s.nick));
    IRC.AltNick = encode(s.altnick);
    IRC.Username = encode(s.email);
    IRC.RealName = encode(s.fullname);
    if (s.invisible)
        IRC.SetUserMode({irc::umInvisible});

    bindEngineEvents();
    if (m_env.Windows)
        m_env.Windows->add(this);
}

TservWin::~TservWin()
{
    *m_alive = false;
    // The engine reports nothing to a window that is going.
    unbindEngineEvents();
    // Conversation windows refer to this window: none of them may outlive it, not even one
    // already waiting for deleteLater.
    closeConversationWindows();
    for (const QPointer<ConversationWindow> &window : m_retired)
        delete window.data();
    m_retired.clear();
    if (m_env.Windows && m_env.Windows->contains(this))
        m_env.Windows->remove(this);
}

void TservWin::SettingsChanged(const DisplaySettings &display)
{
    m_env.Display = display;
    m_env.Display.conversation.log = m_env.Checks.logs;
    m_mainIRC.setSettings(m_env.Display.conversation);
    for (Tchatwin *w : m_channels)
        w->SettingsChanged();
    for (TQueryWin *w : m_queries)
        w->SettingsChanged();
}

void TservWin::changed()
{
    if (OnStateChanged)
        OnStateChanged();
}

void TservWin::SetCaption(const QString &caption)
{
    m_captionSource.reset(); // the next received line makes the connection's caption again
    if (caption == m_caption)
        return;
    m_caption = caption;
    changed();
}

void TservWin::setCaptionFromConnection()
{
    CaptionSource source{IRC.GetNick(), IRC.Host, IRC.Port, Settings().parseutf8};
    if (source == m_captionSource)
        return;
    const QString caption =
        decode(source.nick) + QStringLiteral(" on ") + source.host + u':' + QString::number(source.port);
    m_captionSource = std::move(source);
    if (caption == m_caption)
        return;
    m_caption = caption;
    changed();
}

QByteArray TservWin::encode(const QString &text) const
{
    return EncodeDisplayText(text, Settings().parseutf8);
}

QString TservWin::decode(const QByteArray &bytes) const
{
    return DecodeDisplayText(bytes, Settings().parseutf8);
}

void TservWin::raise(const QString &event, QStringList arguments, bool threaded)
{
    if (!scripted(event))
        return;
    arguments.prepend(handleText());
    try {
        m_env.Scripts->RaiseScriptEvent(event, arguments, threaded);
    } catch (...) {
        // An error in the script host stops nothing here.
    }
}

bool TservWin::scripted(const QString &event) const
{
    return m_env.Scripts && m_env.Scripts->HandlesEvent(event);
}

void TservWin::SetServices(WindowServices *services)
{
    m_env.Services = services;
    m_services = services ? services : &m_noServices;
}

void TservWin::SetPrompts(ServerPrompts *prompts)
{
    m_env.Prompts = prompts;
    m_prompts = prompts ? prompts : &m_noPrompts;
}

void TservWin::playSound(const QString &file)
{
    if (!file.isEmpty())
        m_services->PlaySoundEvent(file);
}

void TservWin::writeConsole(const QByteArray &line)
{
    if (m_env.Console)
        m_env.Console->WriteLine(line);
}

QString TservWin::SessionEntry() const
{
    QStringList names;
    for (const QByteArray &name : channelWindowNames())
        names.append(decode(name));
    // The host the user chose, not the name a server gave itself: that one may not resolve
    // from here, and round-robin names give another server each time.
    return sessionEntry(m_connection.ConnectHost(), IRC.Port, UseSsl, names);
}

void TservWin::Close(const QByteArray &quitMessage)
{
    if (m_connection.IsClosing())
        return;
    History.Clear();
    m_connection.Close(quitMessage);
}

void TservWin::SSLButtonClick()
{
    const QSslCertificate peer = IRC.PeerCertificate();
    if (UseSsl && !peer.isNull())
        m_prompts->showCertificate(*this, CertificateInfo::From(peer));
}

// ---- what the connection manager asks of the window ----

void TservWin::lineUp()
{
    raise(QStringLiteral("onConnect"), {});
    playSound(Settings().on_connect);
}

void TservWin::lineDown()
{
    raise(QStringLiteral("onDisconnect"), {});
    playSound(Settings().on_disconnect);
}

void TservWin::rejoinChannels()
{
    // A channel with a key (+k) is rejoined with it; the key is not shown.
    for (const QByteArray &channel : channelWindowNames()) {
        const Tchatwin *window = FindChannelWindow(channel);
        IRC.SendJoin(channel, window ? QByteArrayView(window->ChannelKey) : QByteArrayView());
        AddLine("* Rejoining " + channel);
    }
}

void TservWin::connectionEnded()
{
    m_prompts->closeChannelLists(*this);
    if (!Settings().leave_cw_open)
        closeConversationWindows();
}

void TservWin::closeFinished()
{
    m_prompts->closeChannelLists(*this);
    closeConversationWindows();
    changed();
    if (OnClosed)
        OnClosed(*this);
}

NetworkFacts TservWin::networkFacts() const
{
    return NetworkFacts{ServerOwnName, GetServerParam("NETWORK"), NetworkName};
}

void TservWin::askNetworkUpdate(const NetworkUpdateQuestion &question,
                                ServerPrompts::NetworkUpdateAnswer answer)
{
    m_prompts->askNetworkUpdate(*this, question, std::move(answer));
}

// A certificate the TLS layer does not trust. The one the user accepted for this host and
// port is taken silently; a restore attempt never asks (nobody is watching), it refuses; any
// other certificate is put to the user, without waiting, and a Yes remembers it.
void TservWin::onCertificateProblems(const QSslCertificate &peer, const QList<QSslError> &errors,
                                     irc::IrcTransport::SslAnswer answer)
{
    const QString host = IRC.Host;
    const quint16 port = IRC.Port;
    const QByteArray where = encode(host) + ':' + QByteArray::number(port);
    // A server that asks for TLS (STS) gets a certificate that checks out, or no connection.
    if (m_sts.PortFor(m_stsHost.isEmpty() ? host : m_stsHost, IRC.Now().toSecsSinceEpoch())) {
        AddLine("[CONNECTION]: The certificate of " + where +
                " is not trusted, and the server asks for TLS connections (STS): not connecting.");
        answer(false);
        return;
    }
    const QByteArray seen = KnownCertificates::Digest(peer);
    const QByteArray accepted = m_certificates.find(host, port);
    if (!seen.isEmpty() && seen == accepted) {
        answer(true);
        return;
    }
    if (m_connection.Restoring()) {
        const QByteArray line = "[CONNECTION]: The certificate of " + where +
                                (accepted.isEmpty() ? QByteArray(" was never accepted")
                                                    : QByteArray(" is not the one accepted before")) +
                                ": the connection is not restored. Connect again to look at it.";
        AddLine(line);
        writeConsole(line);
        m_connection.refuseRestore();
        answer(false);
        return;
    }
    const CertificateQuestion question = CertificateQuestion::From(peer, errors, host, port, accepted);
    std::weak_ptr<bool> alive = m_alive;
    m_prompts->askCertificate(*this, question, [this, alive, host, port, seen, where, answer](bool yes) {
        if (yes && !alive.expired()) {
            QString error;
            if (!m_certificates.remember(host, port, seen, &error))
                writeConsole("[CONNECTION]: The certificate of " + where +
                             " is accepted for this session only: " + encode(error));
        }
        answer(yes);
    });
}

} // namespace kivo::server

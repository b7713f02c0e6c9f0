// The connection manager: connecting, what follows the welcome, recognising a lost line and
// restoring it, the ping check, pacing of queued lines, network detection, closing.
//
// Nothing here blocks: a connect attempt ends in connected() or connectFailed(), and the
// next restore attempt starts only after the previous one failed.
#include "session/core/tservwin.h"

#include "app/settings/serverlist.h"
#include "app/settings/settings.h"

#include "base/productinfo.h"
#include "session/core/logflushingtransport.h"

#include <QSslSocket>

#include <exception>

namespace kivo::session {

namespace {

// The TLS library's project address.
constexpr const char kTlsLibraryAddress[] = "https://www.openssl.org";

QByteArray number(int n)
{
    return QByteArray::number(n);
}

} // namespace

QByteArray TservWin::DefaultQuitMessage()
{
    return QByteArray("Kivo ") + productDownloadAddress;
}

// ---- connecting ----

void TservWin::ConnectClick()
{
    QuitSeen = false;
    PingPending = false;
    m_nextAttempt->stop();
    m_attempt = 0;
    AddLine("Initializing IRC protocol engine..");
    AddLine("Version: " + QByteArray(qVersion()));
    if (UseSsl) {
        AddLine("Using SSL");
        if (!QSslSocket::supportsSsl()) {
            AddLine("Unable to load SSL library.. please install Kivo compatible");
            AddLine(QByteArray("SSL provider.. see ") + kTlsLibraryAddress + " for obtaining the library.");
            return;
        }
    }
    startConnect(ConnectPurpose::Click);
}

void TservWin::ensureTransport()
{
    if (IRC.Transport() && m_transportSsl == UseSsl)
        return;
    std::unique_ptr<irc::IrcTransport> transport = m_env.Transports(UseSsl);
    // Logged lines reach their files before anything is sent and after each received chunk.
    if (m_env.Checks.logs)
        transport = std::make_unique<LogFlushingTransport>(std::move(transport), *m_env.Checks.logs);
    IRC.SetTransport(std::move(transport));
    m_transportSsl = UseSsl;
}

void TservWin::startConnect(ConnectPurpose purpose)
{
    // Only ever called from the user's click or a timer: never from inside a transport call.
    ensureTransport();
    m_purpose = purpose;
    m_replacingConnection = IRC.Connected();
    IRC.Connect(); // drops a live connection first: not a lost line
    m_replacingConnection = false;
}

void TservWin::connected()
{
    if (m_purpose == ConnectPurpose::Restore)
        PingPending = false;
    m_purpose = ConnectPurpose::None;
    m_attempt = 0;
    m_quitSent = false; // a new connection: a QUIT of the old one does not count
    AddLine("Connected to server " + IRC.Host.toUtf8());
    ConnectEnabled = false;
    DisconnectEnabled = true;
    changed();
    raise(QStringLiteral("onConnect"), {});
    playSound(Settings().on_connect);
}

void TservWin::connectFailed(const QString &error)
{
    const ConnectPurpose purpose = m_purpose;
    m_purpose = ConnectPurpose::None;
    if (m_closing) {
        finishClose();
        return;
    }
    if (purpose == ConnectPurpose::Restore) {
        // Network detection put the server's own name in place of the host the window was
        // opened with, and that name need not resolve from here: the next attempts go to the
        // host the user gave.
        if (IRC.Host != m_connectHost)
            IRC.Host = m_connectHost;
        if (m_attempt < kRestoreAttempts) {
            m_purpose = ConnectPurpose::Restore;
            m_nextAttempt->start();
        } else {
            giveUpRestore();
        }
        return;
    }
    AddLine("Server is not responding?? hostname correct?");
    AddLine("Socket Reason: " + encode(error));
}

// ---- losing the line ----

void TservWin::disconnected()
{
    try {
        raise(QStringLiteral("onDisconnect"), {});
        playSound(Settings().on_disconnect);
        AddLine("Disconnected from server.");
        if (m_replacingConnection)
            return;
        if (m_closing) {
            finishClose();
            return;
        }
        // A connection this client ended (QUIT sent: the Disconnect button, a typed or
        // scripted QUIT) is no lost line, any more than one ended by a QUIT event.
        if (QuitSeen || m_quitSent) {
            endedByQuit();
            return;
        }
        startRestore();
    } catch (const std::exception &e) {
        writeConsole("Server Window [" + IRC.Host.toUtf8() + "] disconnection process executed with Errors!");
        writeConsole("Failure reason: " + QByteArray(e.what()));
    }
}

void TservWin::endedByQuit()
{
    m_closeWait->stop();
    ConnectEnabled = true;
    DisconnectEnabled = false;
    changed();
    m_prompts->CloseChannelLists(*this);
    if (!Settings().leave_cw_open)
        closeConversationWindows();
}

void TservWin::startRestore()
{
    AddLine("[CONNECTION]: Attempting to restore connection with host " + IRC.Host.toUtf8());
    m_attempt = 0;
    m_purpose = ConnectPurpose::Restore;
    // The first attempt too starts from the event loop: the transport that reported the loss
    // may still be on the stack.
    m_nextAttempt->start();
}

void TservWin::nextRestoreAttempt()
{
    if (m_closing || m_purpose != ConnectPurpose::Restore)
        return;
    ++m_attempt;
    AddLine("[CONNECTION]: Upping line with " + IRC.Host.toUtf8() + ".. attempt " + number(m_attempt) +
            " of " + number(kRestoreAttempts));
    startConnect(ConnectPurpose::Restore);
}

void TservWin::giveUpRestore()
{
    m_purpose = ConnectPurpose::None;
    AddLine("[CONNECTION]: Line failure.. no response from server. server is probably down or internet "
            "connection has failed.");
    // The window is left disconnected: the toolbar says so, and the liveness poll has nothing
    // more to restore.
    ConnectEnabled = true;
    DisconnectEnabled = false;
    changed();
}

void TservWin::closeLineQuietly()
{
    // Closes the socket without a disconnect event; the next Connect starts afresh.
    IRC.CloseSocket();
}

void TservWin::sentLine(const QByteArray &line)
{
    const qsizetype blank = line.indexOf(' ');
    if (line.left(blank < 0 ? line.size() : blank).toUpper() == "QUIT")
        m_quitSent = true;
}

// ---- the toolbar ----

void TservWin::DisconnectClick()
{
    m_nextAttempt->stop();
    const bool pending = m_purpose != ConnectPurpose::None;
    m_purpose = ConnectPurpose::None;
    if (IRC.Connected()) {
        m_quitSent = true;
        IRC.SendQuit(DefaultQuitMessage());
        // The server ends the connection; one that does not is closed after a while.
        m_closeWait->start();
        return;
    }
    IRC.SendQuit(DefaultQuitMessage()); // not connected: the engine reports it
    if (pending)
        closeLineQuietly(); // an attempt still under way, or a restore between attempts
    if (DisconnectEnabled || pending) {
        ConnectEnabled = true;
        DisconnectEnabled = false;
        changed();
    }
}

void TservWin::Close(const QByteArray &quitMessage)
{
    if (m_closing)
        return;
    m_closing = true;
    m_delayBuf->stop();
    OutputQueue.clear();
    History.Clear();
    m_nextAttempt->stop();
    if (IRC.Connected()) {
        m_quitSent = true;
        IRC.SendQuit(quitMessage);
        m_closeWait->start();
        return;
    }
    finishClose();
}

void TservWin::quitWaitExpired()
{
    if (m_closing) {
        finishClose();
        return;
    }
    // The server did not end the connection after our QUIT: end it here.
    if (IRC.Connected() && m_quitSent)
        IRC.Disconnect(true);
}

void TservWin::finishClose()
{
    if (m_closed)
        return;
    m_closed = true;
    m_purpose = ConnectPurpose::None;
    for (SessionTimer *t : {m_lastCmds.get(), m_delayBuf.get(), m_conPoll.get(), m_conManager.get(),
                            m_pingTimeOut.get(), m_nextAttempt.get(), m_closeWait.get()})
        t->stop();
    closeLineQuietly();
    m_prompts->CloseChannelLists(*this);
    closeConversationWindows();
    ConnectEnabled = true;
    DisconnectEnabled = false;
    changed();
    if (OnClosed)
        OnClosed(*this);
}

void TservWin::SSLButtonClick()
{
    const QSslCertificate peer = IRC.PeerCertificate();
    if (UseSsl && !peer.isNull())
        m_prompts->ShowCertificate(*this, CertificateInfo::From(peer));
}

// ---- after the welcome ----

void TservWin::welcomeReceived()
{
    m_lastCmds->start();
    for (const QByteArray &channel : channelWindowNames()) {
        IRC.SendJoin(channel);
        AddLine("* Rejoining " + channel);
    }
}

void TservWin::LastCmdsTimer()
{
    m_lastCmds->stop();
    if (IRC.Connected()) {
        if (!ConnectCommand.isEmpty())
            IRC.SendLine(ConnectCommand);
        if (Settings().dcc_autodetectip)
            IRC.SendLine(QByteArray("USERHOST " + IRC.GetNick()));
    }
    ConnectCommand.clear();
}

// ---- timers ----

void TservWin::QueueSend(int kind, const QByteArray &target, const QByteArray &text)
{
    OutputQueue.append(OutputEntry{kind, target, text});
}

void TservWin::DelayBufTimer()
{
    if (OutputQueue.isEmpty())
        return;
    if (!IRC.Connected()) {
        AddLine("** outputbuffer full, link disconnected. flushed outputbuffer");
        OutputQueue.clear();
        return;
    }
    const OutputEntry entry = OutputQueue.takeFirst();
    switch (entry.kind) {
    case OutputEntry::Raw:
        IRC.SendLine(entry.text);
        break;
    case OutputEntry::Message:
        IRC.SendPrivmsg(entry.target, entry.text);
        break;
    case OutputEntry::Action:
        IRC.SendAction(entry.target, entry.text);
        break;
    default:
        break;
    }
}

void TservWin::ConPollTimer()
{
    // A lost connection that reported nothing; attempts under way are not lost lines.
    if (IRC.Connected() || !DisconnectEnabled || m_purpose != ConnectPurpose::None || m_closing)
        return;
    DisconnectEnabled = false;
    ConnectEnabled = true;
    changed();
    disconnected();
}

void TservWin::PingTimeOutTimer()
{
    if (!IRC.Connected())
        return;
    IRC.SendLine("PING PINGOUTCHECK");
    if (!PingPending) {
        PingPending = true;
        return;
    }
    AddLine("[CONNECTION]: Ping timeout detected. Connection flag still raised. forcing reconnect.");
    AddLine("[CONNECTION]: Downing line.. attempt 1 of " + number(kRestoreAttempts));
    closeLineQuietly();
    AddLine("[CONNECTION]: Line is down..");
    startRestore();
}

void TservWin::ConManagerTimer()
{
    detectNetwork();
}

// ---- network detection ----

void TservWin::detectNetwork()
{
    m_conManager->stop();
    const QString lowerHost = IRC.Host.toLower();
    if (!NetworkHosts.contains(lowerHost))
        NetworkHosts.append(lowerHost);
    if (!ServerOwnName.isEmpty())
        IRC.Host = QString::fromUtf8(ServerOwnName);
    setCaptionFromConnection();
    const QByteArray network = GetServerParam("NETWORK");
    if (!Settings().updateservers || m_env.ServersIni.isEmpty())
        return;

    const QString serverHost = QString::fromUtf8(ServerOwnName);
    const QString networkText = QString::fromUtf8(network);
    if (!NetworkHosts.contains(serverHost.toLower()))
        NetworkHosts.append(serverHost.toLower());
    AddLine("* Serverlist load");
    ServerList list(m_env.ServersIni);
    const QList<ServerEntry> entries = list.detectionEntries();
    for (const ServerEntry &e : entries) {
        if (e.itemCount >= 4 && e.group.compare(networkText, Qt::CaseInsensitive) == 0) {
            if (!NetworkHosts.contains(e.host.toLower()))
                NetworkHosts.append(e.host.toLower());
            AddLine("* This server also belongs to this network: " + e.host.toUtf8());
        }
    }
    enum class Found { New, Update, Known } state = Found::New;
    int updateKey = -1;
    for (const ServerEntry &e : entries) {
        if (e.itemCount < 4 || e.host.compare(serverHost, Qt::CaseInsensitive) != 0)
            continue;
        if (e.group.compare(networkText, Qt::CaseInsensitive) != 0) {
            updateKey = e.key;
            state = Found::Update;
        } else if (state == Found::New) {
            state = Found::Known;
        }
    }
    if (state == Found::Known)
        return;
    NetworkUpdateQuestion question;
    question.isNew = state == Found::New;
    question.network = network;
    question.serverHost = ServerOwnName;
    if (!Settings().silentupdate && !m_prompts->AskNetworkUpdate(*this, question))
        return;
    if (state == Found::Update) {
        list.setEntryNetwork(updateKey, networkText);
    } else {
        const QString description = NetworkName.isEmpty()
                                        ? serverHost
                                        : QString::fromUtf8(NetworkName) + QStringLiteral(" - ") + serverHost;
        list.addDetectedHost(description, serverHost, networkText);
    }
}

} // namespace kivo::session

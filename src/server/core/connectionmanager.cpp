// Connecting, what follows the welcome, recognising a lost line and restoring it, the ping
// check, pacing of queued lines, network detection, closing.
#include "server/core/connectionmanager.h"

#include "base/productinfo.h"
#include "irc/tidirc.h"
#include "settings/serverlist.h"
#include "settings/settings.h"

#include <QRandomGenerator>
#include <QSslSocket>

#include <algorithm>
#include <exception>
#include <utility>

namespace kivo::server {

namespace {

// The TLS library's project address.
constexpr const char kTlsLibraryAddress[] = "https://www.openssl.org";

QByteArray number(int n)
{
    return QByteArray::number(n);
}

} // namespace

ConnectionWindow::~ConnectionWindow() = default;

ConnectionManager::ConnectionManager(irc::TIdIRC &engine, ServerClock &clock, const settings &settings,
                                     ConnectionWindow &window, TransportFactory transports,
                                     const QString &host, const QString &serversIni, RandomSource random)
    : m_engine(engine), m_settings(settings), m_window(window), m_transports(std::move(transports)),
      m_random(std::move(random)), m_connectHost(host), m_serversIni(serversIni)
{
    if (!m_random)
        m_random = [](int bound) { return int(QRandomGenerator::global()->bounded(bound + 1)); };
    // A host that drops packets fails an attempt after this long, as a refusing one does.
    m_engine.ConnectTimeout = kConnectTimeoutMs;
    m_lastCmds = clock.createTimer(1000, true, [this] { lastCmdsTimer(); });
    m_delayBuf = clock.createTimer(500, false, [this] { delayBufTimer(); });
    m_conPoll = clock.createTimer(8000, false, [this] { conPollTimer(); });
    m_conManager = clock.createTimer(2500, true, [this] { detectNetwork(); });
    m_pingTimeOut = clock.createTimer(120000, false, [this] { pingTimeOutTimer(); });
    m_nextAttempt = clock.createTimer(0, true, [this] { nextRestoreAttempt(); });
    m_closeWait = clock.createTimer(kCloseWaitMs, true, [this] { quitWaitExpired(); });
    m_delayBuf->start();
    m_conPoll->start();
    m_pingTimeOut->start();
}

ConnectionManager::~ConnectionManager() = default;

QByteArray ConnectionManager::DefaultQuitMessage()
{
    return QByteArray("Kivo ") + productDownloadAddress;
}

void ConnectionManager::setToolbar(bool connectEnabled, bool disconnectEnabled)
{
    m_connectEnabled = connectEnabled;
    m_disconnectEnabled = disconnectEnabled;
    m_window.toolbarChanged();
}

// ---- connecting ----

void ConnectionManager::ConnectClick()
{
    m_quitSeen = false;
    m_pingPending = false;
    m_nextAttempt->stop();
    m_attempt = 0;
    m_restoring = false;
    m_window.writeLine("Initializing IRC protocol engine..");
    m_window.writeLine("Version: " + QByteArray(qVersion()));
    if (m_window.useSsl()) {
        m_window.writeLine("Using SSL");
        if (!QSslSocket::supportsSsl()) {
            m_window.writeLine("Unable to load SSL library.. please install Kivo compatible");
            m_window.writeLine(QByteArray("SSL provider.. see ") + kTlsLibraryAddress +
                               " for obtaining the library.");
            return;
        }
    }
    startConnect(ConnectPurpose::Click);
}

void ConnectionManager::ensureTransport()
{
    const bool ssl = m_window.useSsl();
    if (m_engine.Transport() && m_transportSsl == ssl)
        return;
    m_engine.SetTransport(m_transports(ssl));
    m_transportSsl = ssl;
}

void ConnectionManager::startConnect(ConnectPurpose purpose)
{
    // Only ever called from the user's click or a timer: never from inside a transport call.
    m_window.beforeConnect(m_connectHost);
    ensureTransport();
    // Network detection may have put the server's own name in place of the host the window
    // was opened with: that name need not resolve from here, and the server picked it.
    m_engine.Host = m_connectHost;
    m_purpose = purpose;
    m_restoreRefused = false;
    m_replacingConnection = m_engine.Connected();
    m_engine.Connect(); // drops a live connection first: not a lost line
    m_replacingConnection = false;
}

void ConnectionManager::engineConnected()
{
    if (m_purpose == ConnectPurpose::Restore)
        m_pingPending = false;
    m_purpose = ConnectPurpose::None;
    m_quitSent = false; // a new connection: a QUIT of the old one does not count
    m_window.writeLine("Connected to server " + m_engine.Host.toUtf8());
    setToolbar(false, true);
    m_window.lineUp();
}

void ConnectionManager::engineConnectFailed(const QByteArray &error)
{
    const ConnectPurpose purpose = m_purpose;
    m_purpose = ConnectPurpose::None;
    if (m_closing) {
        finishClose();
        return;
    }
    if (purpose == ConnectPurpose::Restore) {
        if (std::exchange(m_restoreRefused, false)) {
            m_restoring = false;
            setToolbar(true, false);
            return;
        }
        attemptFailed();
        return;
    }
    m_window.writeLine("Server is not responding?? hostname correct?");
    m_window.writeLine("Socket Reason: " + error);
}

// ---- losing the line ----

void ConnectionManager::engineDisconnected()
{
    try {
        m_window.lineDown();
        m_window.writeLine("Disconnected from server.");
        if (m_replacingConnection)
            return;
        if (m_closing) {
            finishClose();
            return;
        }
        // A connection this client ended (QUIT sent: the Disconnect button, a typed or
        // scripted QUIT) is no lost line, any more than one ended by a QUIT event.
        if (m_quitSeen || m_quitSent) {
            endedByQuit();
            return;
        }
        // The engine dropped the registration because the server refused every nick it had
        // (the nick question was cancelled, or answered with a refused one): a new connection
        // would end the same way.
        if (m_engine.CurrentNick().isEmpty()) {
            noNickLeft();
            return;
        }
        lineLost();
    } catch (const std::exception &e) {
        m_window.writeConsole("Server Window [" + m_engine.Host.toUtf8() +
                              "] disconnection process executed with Errors!");
        m_window.writeConsole("Failure reason: " + QByteArray(e.what()));
    }
}

void ConnectionManager::endedByQuit()
{
    m_closeWait->stop();
    setToolbar(true, false);
    m_window.connectionEnded();
}

int ConnectionManager::RetryGapMs(int attempt)
{
    if (attempt <= 1)
        return 0;
    const int doublings = std::min(attempt - 2, 30);
    return int(std::min<qint64>(qint64(kFirstRetryGapMs) << doublings, kMaxRetryGapMs));
}

int ConnectionManager::PendingRetryGapMs() const
{
    return m_nextAttempt->isActive() ? m_nextAttempt->interval() : -1;
}

// A line that was up (or an attempt that came up and went before the welcome) is gone.
void ConnectionManager::lineLost()
{
    if (m_restoring)
        attemptFailed();
    else
        startRestore();
}

void ConnectionManager::startRestore()
{
    m_window.writeLine("[CONNECTION]: Attempting to restore connection with host " + m_connectHost.toUtf8());
    m_attempt = 0;
    m_restoring = true;
    scheduleAttempt();
}

void ConnectionManager::attemptFailed()
{
    if (m_attempt < kRestoreAttempts)
        scheduleAttempt();
    else
        giveUpRestore();
}

void ConnectionManager::scheduleAttempt()
{
    // The first attempt too starts from the event loop: the transport that reported the loss
    // may still be on the stack.
    const int gap = RetryGapMs(m_attempt + 1);
    m_purpose = ConnectPurpose::Restore;
    m_nextAttempt->setInterval(gap + m_random(gap / 4));
    m_nextAttempt->start();
}

void ConnectionManager::nextRestoreAttempt()
{
    if (m_closing || m_purpose != ConnectPurpose::Restore)
        return;
    ++m_attempt;
    m_window.writeLine("[CONNECTION]: Upping line with " + m_connectHost.toUtf8() + ".. attempt " +
                       number(m_attempt) + " of " + number(kRestoreAttempts));
    startConnect(ConnectPurpose::Restore);
}

void ConnectionManager::giveUpRestore()
{
    m_purpose = ConnectPurpose::None;
    m_restoring = false;
    m_window.writeLine("[CONNECTION]: Line failure.. no response from server. server is probably down or "
                       "internet connection has failed.");
    // The window is left disconnected: the toolbar says so, and the liveness poll has nothing
    // more to restore.
    setToolbar(true, false);
}

void ConnectionManager::noNickLeft()
{
    m_purpose = ConnectPurpose::None;
    m_restoring = false;
    m_nextAttempt->stop();
    const QByteArray text = "[CONNECTION]: Every nick was refused by " + m_connectHost.toUtf8() +
                            ".. not reconnecting. Choose another nick and connect again.";
    m_window.writeLine(text);
    m_window.writeConsole(text);
    setToolbar(true, false);
}

void ConnectionManager::closeLineQuietly()
{
    // Closes the socket without a disconnect event; the next Connect starts afresh.
    m_engine.CloseSocket();
}

void ConnectionManager::lineSent(const QByteArray &line)
{
    const qsizetype blank = line.indexOf(' ');
    if (line.left(blank < 0 ? line.size() : blank).toUpper() == "QUIT")
        m_quitSent = true;
}

// ---- the toolbar ----

void ConnectionManager::DisconnectClick()
{
    m_nextAttempt->stop();
    const bool pending = m_purpose != ConnectPurpose::None;
    m_purpose = ConnectPurpose::None;
    m_restoring = false;
    if (m_engine.Connected()) {
        m_quitSent = true;
        m_engine.SendQuit(DefaultQuitMessage());
        // The server ends the connection; one that does not is closed after a while.
        m_closeWait->start();
        return;
    }
    m_engine.SendQuit(DefaultQuitMessage()); // not connected: the engine reports it
    if (pending)
        closeLineQuietly(); // an attempt still under way, or a restore between attempts
    if (m_disconnectEnabled || pending)
        setToolbar(true, false);
}

void ConnectionManager::Close(const QByteArray &quitMessage)
{
    if (m_closing)
        return;
    m_closing = true;
    m_delayBuf->stop();
    m_outputQueue.clear();
    m_nextAttempt->stop();
    if (m_engine.Connected()) {
        m_quitSent = true;
        m_engine.SendQuit(quitMessage);
        m_closeWait->start();
        return;
    }
    finishClose();
}

void ConnectionManager::quitWaitExpired()
{
    if (m_closing) {
        finishClose();
        return;
    }
    // The server did not end the connection after our QUIT: end it here.
    if (m_engine.Connected() && m_quitSent)
        m_engine.Disconnect(true);
}

void ConnectionManager::finishClose()
{
    if (m_closed)
        return;
    m_closed = true;
    m_purpose = ConnectPurpose::None;
    m_restoring = false;
    for (ServerTimer *t : {m_lastCmds.get(), m_delayBuf.get(), m_conPoll.get(), m_conManager.get(),
                           m_pingTimeOut.get(), m_nextAttempt.get(), m_closeWait.get()})
        t->stop();
    closeLineQuietly();
    m_connectEnabled = true;
    m_disconnectEnabled = false;
    m_window.closeFinished();
}

// ---- after the welcome ----

void ConnectionManager::welcomeReceived()
{
    // Only now is a lost line restored.
    m_restoring = false;
    m_attempt = 0;
    m_lastCmds->start();
    m_window.rejoinChannels();
}

void ConnectionManager::lastCmdsTimer()
{
    m_lastCmds->stop();
    if (m_engine.Connected()) {
        if (!m_connectCommand.isEmpty())
            m_engine.SendLine(m_connectCommand);
        if (m_settings.dcc_autodetectip)
            m_engine.SendLine(QByteArray("USERHOST " + m_engine.GetNick()));
    }
    m_connectCommand.clear();
}

// ---- timers ----

void ConnectionManager::QueueSend(SendKind kind, const QByteArray &target, const QByteArray &text)
{
    m_outputQueue.append(OutputEntry{kind, target, text});
}

void ConnectionManager::delayBufTimer()
{
    if (m_outputQueue.isEmpty())
        return;
    if (!m_engine.Connected()) {
        m_window.writeLine("** outputbuffer full, link disconnected. flushed outputbuffer");
        m_outputQueue.clear();
        return;
    }
    const OutputEntry entry = m_outputQueue.takeFirst();
    switch (entry.kind) {
    case SendKind::Raw:
        m_engine.SendLine(entry.text);
        break;
    case SendKind::Message:
        m_engine.SendPrivmsg(entry.target, entry.text);
        break;
    case SendKind::Action:
        m_engine.SendAction(entry.target, entry.text);
        break;
    default:
        break;
    }
}

void ConnectionManager::conPollTimer()
{
    // A lost connection that reported nothing; attempts under way are not lost lines.
    if (m_engine.Connected() || !m_disconnectEnabled || m_purpose != ConnectPurpose::None || m_closing)
        return;
    setToolbar(true, false);
    engineDisconnected();
}

void ConnectionManager::pingTimeOutTimer()
{
    if (!m_engine.Connected())
        return;
    m_engine.SendLine("PING PINGOUTCHECK");
    if (!m_pingPending) {
        m_pingPending = true;
        return;
    }
    m_window.writeLine(
        "[CONNECTION]: Ping timeout detected. Connection flag still raised. forcing reconnect.");
    m_window.writeLine("[CONNECTION]: Downing line.. attempt 1 of " + number(kRestoreAttempts));
    closeLineQuietly();
    m_window.writeLine("[CONNECTION]: Line is down..");
    lineLost();
}

// ---- network detection ----

void ConnectionManager::serverParamsReceived()
{
    m_conManager->start();
}

bool ConnectionManager::KnowsHost(const QString &host) const
{
    const QString lower = host.toLower();
    return m_engine.Host.toLower() == lower || m_networkHosts.contains(lower);
}

void ConnectionManager::detectNetwork()
{
    m_conManager->stop();
    const NetworkFacts facts = m_window.networkFacts();
    const QString lowerHost = m_engine.Host.toLower();
    if (!m_networkHosts.contains(lowerHost))
        m_networkHosts.append(lowerHost);
    if (!facts.serverHost.isEmpty())
        m_engine.Host = QString::fromUtf8(facts.serverHost);
    m_window.hostRenamed();
    const QByteArray &network = facts.network;
    if (!m_settings.updateservers || m_serversIni.isEmpty())
        return;

    const QString serverHost = QString::fromUtf8(facts.serverHost);
    const QString networkText = QString::fromUtf8(network);
    if (!m_networkHosts.contains(serverHost.toLower()))
        m_networkHosts.append(serverHost.toLower());
    m_window.writeLine("* Serverlist load");
    ServerList list(m_serversIni);
    const QList<ServerEntry> entries = list.detectionEntries();
    for (const ServerEntry &e : entries) {
        if (e.itemCount >= 4 && e.group.compare(networkText, Qt::CaseInsensitive) == 0) {
            if (!m_networkHosts.contains(e.host.toLower()))
                m_networkHosts.append(e.host.toLower());
            m_window.writeLine("* This server also belongs to this network: " + e.host.toUtf8());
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
    question.serverHost = facts.serverHost;
    const QString description = facts.networkName.isEmpty() ? serverHost
                                                            : QString::fromUtf8(facts.networkName) +
                                                                  QStringLiteral(" - ") + serverHost;
    // The entry is written when the answer comes (it may come later, or never, and the window
    // may have gone by then); the file is read again then, since it may have changed meanwhile.
    const auto write = [serversIni = m_serversIni, isNew = question.isNew, updateKey, description, serverHost,
                        networkText] {
        ServerList list(serversIni);
        if (isNew)
            list.addDetectedHost(description, serverHost, networkText);
        else
            list.setEntryNetwork(updateKey, networkText);
    };
    if (m_settings.silentupdate) {
        write();
        return;
    }
    m_window.askNetworkUpdate(question, [write](bool ok) {
        if (ok)
            write();
    });
}

} // namespace kivo::server

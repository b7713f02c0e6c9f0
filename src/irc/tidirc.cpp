#include "irc/tidirc.h"

#include "irc/ircsockettransport.h"
#include "irc/scramsha256.h"

#include <cstring>
#include <exception>

namespace kivo::irc {

namespace {

QByteArray cat(std::initializer_list<QByteArrayView> parts)
{
    qsizetype n = 0;
    for (QByteArrayView p : parts)
        n += p.size();
    QByteArray out;
    out.reserve(n);
    for (QByteArrayView p : parts)
        out.append(p.data(), p.size());
    return out;
}

} // namespace

QByteArray TIdIRC::UserLineWord(QByteArrayView text)
{
    qsizetype n = 0;
    while (n < text.size() && text[n] != ' ')
        ++n;
    if (n == 0)
        return QByteArrayLiteral("0");
    QByteArray word = text.first(n).toByteArray();
    if (word.startsWith(':'))
        word.prepend('0');
    return word;
}

template<typename F> void TIdIRC::guarded(F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        reportHandlerError(QStringLiteral("Error in an event handler: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportHandlerError(QStringLiteral("Error in an event handler."));
    }
}

TIdIRC::TIdIRC() : m_users(this), m_channels(this, &m_users)
{
    m_connectTimer.setSingleShot(true);
    m_connectTimer.callOnTimeout([this] { guarded([this] { onConnectTimeout(); }); });
    m_capTimer.setSingleShot(true);
    m_capTimer.callOnTimeout([this] { guarded([this] { CapTimeoutExpired(); }); });
}

// Raises no event: the owner may be half torn down by now. The connection is closed (what
// was written still goes out) and the records are freed.
TIdIRC::~TIdIRC()
{
    if (m_destroyed)
        *m_destroyed = true;
    m_connectTimer.stop();
    m_capTimer.stop();
    m_ownUser = nullptr;
    if (m_transport) {
        m_transport->onConnected = nullptr;
        m_transport->onConnectFailed = nullptr;
        m_transport->onData = nullptr;
        m_transport->onClosed = nullptr;
        m_transport->onSslErrors = nullptr;
        m_transport->close();
    }
    // Channels before users: channel records refer to user records only by nick.
    m_channels.Clear();
    m_users.Clear();
}

void TIdIRC::SetTransport(std::unique_ptr<IrcTransport> transport)
{
    if (m_transport)
        m_transport->close();
    m_transport = std::move(transport);
    m_ownsDefaultTransport = false;
    attachTransport();
}

void TIdIRC::attachTransport()
{
    m_transportHasCertificate = false;
    if (!m_transport)
        return;
    // Handlers raised from the transport's callbacks may throw: the error is reported and
    // goes no further (the event loop is never unwound).
    m_transport->onConnected = [this] { guarded([this] { onTransportConnected(); }); };
    m_transport->onConnectFailed = [this](const QString &e) { guarded([&] { onTransportFailed(e); }); };
    m_transport->onData = [this](QByteArrayView b) { onTransportData(b); };
    m_transport->onClosed = [this](const QString &e) { guarded([&] { onTransportClosed(e); }); };
    m_transport->onSslErrors = [this](const QSslCertificate &peer, const QList<QSslError> &errors,
                                      IrcTransport::SslAnswer answer) {
        if (!OnSslErrors) {
            answer(false);
            return;
        }
        // The user may take their time: the connect time-out stops while the question is
        // open and starts again for the rest of the handshake.
        m_connectTimer.stop();
        const quint64 attempt = m_connection;
        std::weak_ptr<bool> alive = m_alive;
        guarded([&] {
            OnSslErrors(this, peer, errors, [this, alive, attempt, answer](bool go) {
                const auto engine = alive.lock();
                if (engine && go && m_state == irsConnecting && m_connection == attempt &&
                    ConnectTimeout > 0) {
                    m_connectAttempt = attempt;
                    m_connectTimer.start(ConnectTimeout);
                }
                answer(go);
            });
        });
    };
}

bool TIdIRC::Connected() const
{
    return m_transport && m_transport->isConnected();
}

QSslCertificate TIdIRC::PeerCertificate() const
{
    return m_transport ? m_transport->peerCertificate() : QSslCertificate();
}

QByteArray TIdIRC::GetNick() const
{
    return Connected() ? m_currentNick : m_nick;
}

void TIdIRC::SetNick(const QByteArray &value)
{
    if (Connected())
        SendLine(cat({"NICK ", value}));
    else
        m_nick = value;
}

void TIdIRC::SetUserMode(TIdIRCUserModes value)
{
    if (!Connected())
        m_userMode = value;
}

void TIdIRC::setState(TIdIRCState state)
{
    if (m_state == state)
        return;
    m_state = state;
    if (OnStateChange)
        OnStateChange(this);
}

void TIdIRC::releaseOwnUser()
{
    TIdIRCUser *own = m_ownUser;
    m_ownUser = nullptr;
    m_users.Remove(own);
}

void TIdIRC::Connect()
{
    if (Connected() && !m_disconnecting) {
        Disconnect(true);
        if (m_state != irsDisconnected)
            return; // a handler of that disconnect connected again: its attempt stands
    }
    // Called from a handler of a running Disconnect: that disconnect ends here, and the
    // connection it was closing is closed below.
    m_disconnecting = false;
    m_channels.Clear();
    m_channels.Prefixes = MemberPrefixes();
    m_users.Clear();
    m_ownUser = m_users.Add(m_nick, {});
    m_currentNick = m_nick;
    m_refusedNicks.clear();
    m_capTimer.stop();
    m_capState = CapState::Off;
    m_capsOffered.clear();
    m_capsEnabled.clear();
    m_accountTagEnabled = false;
    m_batches.clear();
    m_labels.clear();
    m_monitorLimit = -1;
    m_monitorSent = false;
    m_stsRaised = false;
    m_sasl = SaslState::None;
    m_scram.reset();
    m_account.clear();
    m_input.clear();
    m_inputPos = 0;
    ++m_connection;
    m_disconnectReported = true;

    if (!m_transport || m_ownsDefaultTransport) {
        // A transport object may still be on the stack (Connect from one of its callbacks):
        // the old one is retired, not destroyed, until the engine goes.
        if (m_transport) {
            m_transport->close();
            auto *old = dynamic_cast<QObject *>(m_transport.get());
            if (old) {
                (void)m_transport.release();
                old->deleteLater();
            }
        }
        m_transport = std::make_unique<IrcSocketTransport>(UseSSL, SslConfiguration);
        m_ownsDefaultTransport = true;
        attachTransport();
    } else {
        m_transport->close(); // still open when a running Disconnect's handler connects again
    }
    m_connectTimer.stop();
    const quint64 attempt = m_connection;
    setState(irsConnecting);
    if (attempt != m_connection)
        return; // a state handler connected or disconnected meanwhile
    if (ConnectTimeout > 0) {
        m_connectAttempt = attempt;
        m_connectTimer.start(ConnectTimeout);
    }
    // A plain connection without a certificate never touches the TLS library.
    if (ClientCertificate || m_transportHasCertificate)
        m_transport->setClientCertificate(ClientCertificate.value_or(QSslCertificate()),
                                          ClientKey.value_or(QSslKey()));
    m_transportHasCertificate = ClientCertificate.has_value();
    m_transport->open(Host, Port, BoundIP);
}

void TIdIRC::onConnectTimeout()
{
    if (m_state != irsConnecting || m_connectAttempt != m_connection || !m_transport)
        return;
    m_transport->close();
    onTransportFailed(QStringLiteral("Connection timed out."));
}

void TIdIRC::onTransportFailed(const QString &error)
{
    m_connectTimer.stop();
    // The state stays irsConnecting until the next Connect; the caller hears why.
    m_lastError = error;
    if (OnSocketError)
        OnSocketError(this, error);
}

void TIdIRC::onTransportConnected()
{
    m_connectTimer.stop();
    const quint64 connection = m_connection;
    setState(irsLoggingOn);
    m_disconnectReported = false;
    if (OnConnect)
        OnConnect(this);
    if (connection != m_connection)
        return; // the handler reconnected or disconnected
    if (!Connected()) {
        m_lastError = QStringLiteral("IRC Connect Failed");
        if (OnSocketError)
            OnSocketError(this, m_lastError);
        return;
    }
    const QByteArray local =
        UserLineWord((BoundIP.isEmpty() ? m_transport->localAddress() : BoundIP).toLatin1());
    const QByteArray server = m_serverName.isEmpty() ? local : UserLineWord(m_serverName);
    if (CapNegotiation) {
        startCapNegotiation();
        if (connection != m_connection || !Connected())
            return;
    }
    if (!Password.isEmpty())
        SendLine(cat({"PASS ", Password}));
    SendLine(cat({"NICK ", m_nick}));
    SendLine(cat({"USER ", Username, " ", local, " ", server, " :", RealName}));
}

// A handler of the disconnect (OnStateChange, OnDisconnect, OnDisconnected) may call
// Disconnect again, which does nothing, or Connect, which starts a new connection: the
// rest of this disconnect is then dropped, OnDisconnected of the old connection included.
void TIdIRC::Disconnect(bool Force)
{
    if (m_state != irsOnline && !Force)
        return;
    if (m_disconnecting)
        return;
    m_disconnecting = true;
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_disconnecting};
    // Lines still buffered for this connection are handled no more.
    const quint64 connection = ++m_connection;
    m_connectTimer.stop();
    m_capTimer.stop();
    m_input.clear();
    m_inputPos = 0;
    releaseOwnUser();
    setState(irsDisconnecting);
    if (connection == m_connection && OnDisconnect)
        OnDisconnect(this);
    if (connection != m_connection)
        return;
    if (m_transport)
        m_transport->close();
    if (!m_disconnectReported) {
        m_disconnectReported = true;
        if (OnDisconnected)
            OnDisconnected(this);
    }
    if (connection == m_connection)
        setState(irsDisconnected);
}

void TIdIRC::CloseSocket()
{
    m_connectTimer.stop();
    m_capTimer.stop();
    ++m_connection;
    m_input.clear();
    m_inputPos = 0;
    m_disconnectReported = true;
    if (m_transport)
        m_transport->close();
    releaseOwnUser();
    setState(irsDisconnected);
}

void TIdIRC::connectionLost(const QString &error)
{
    m_lastError = error;
    const quint64 connection = ++m_connection;
    m_capTimer.stop();
    m_input.clear();
    m_inputPos = 0;
    if (m_transport)
        m_transport->close();
    releaseOwnUser();
    setState(irsDisconnected);
    if (connection == m_connection && !m_disconnectReported) {
        m_disconnectReported = true;
        if (OnDisconnected)
            OnDisconnected(this);
    }
}

void TIdIRC::onTransportClosed(const QString &error)
{
    connectionLost(error);
}

void TIdIRC::onTransportData(QByteArrayView bytes)
{
    if (m_inputPos > 0 && m_inputPos == m_input.size()) {
        m_input.resize(0);
        m_inputPos = 0;
    }
    m_input.append(bytes.data(), bytes.size());
    processInput();
}

void TIdIRC::reportHandlerError(const QString &message)
{
    m_lastError = message;
    if (!OnHandlerError)
        return;
    try {
        OnHandlerError(this, message);
    } catch (...) {
        // The error reporter failed as well; nothing is left to tell.
    }
}

void TIdIRC::processInput()
{
    if (m_processing)
        return; // the running loop picks the new bytes up
    m_processing = true;
    bool destroyed = false;
    m_destroyed = &destroyed;
    const quint64 connection = m_connection;
    const QString tooLong =
        QStringLiteral("Line too long: more than %1 bytes without a line end.").arg(kMaxLineLength);
    while (connection == m_connection) {
        const char *base = m_input.constData();
        const qsizetype size = m_input.size();
        const char *start = base + m_inputPos;
        const char *lf =
            static_cast<const char *>(std::memchr(start, '\n', static_cast<size_t>(size - m_inputPos)));
        qsizetype length = 0;
        if (lf) {
            length = lf - start;
            m_inputPos = (lf - base) + 1;
            if (length > 0 && start[length - 1] == '\r')
                --length;
        } else if (size - m_inputPos <= kMaxLineLength + 1) {
            break; // the rest of the line has not arrived yet
        }
        const bool overlong = !lf || length > kMaxLineLength;
        guarded([&] {
            if (overlong)
                connectionLost(tooLong);
            else
                HandleLine(QByteArrayView(start, length));
        });
        if (destroyed)
            return;
        if (overlong)
            break;
    }
    m_destroyed = nullptr;
    m_processing = false;
    if (connection == m_connection && m_inputPos > 0) {
        m_input.remove(0, m_inputPos);
        m_inputPos = 0;
    }
}

void TIdIRC::HandleLine(QByteArrayView line)
{
    if (m_state == irsDisconnected)
        return;
    m_line.SetLine(line.data(), line.size());
    if (m_line.CurrentLine.isEmpty())
        return; // an empty line, or tags alone
    if (CapNegotiating() && swallowNegotiationReply())
        return;
    struct Handling
    {
        bool &flag;
        ~Handling() { flag = false; }
    } handling{m_handlingLine};
    m_handlingLine = true;
    if (OnReceive) {
        const quint64 connection = m_connection;
        OnReceive(this, m_line.CurrentLine);
        if (connection != m_connection)
            return;
    }
    const quint64 connection = m_connection;
    Dispatch();
    if (connection == m_connection)
        lineHandled();
}

// ---- outgoing ----

void TIdIRC::SendLine(QByteArrayView Text)
{
    if (!Connected()) {
        if (OnError)
            OnError(this, nullptr, QByteArray(), QByteArrayLiteral("Not connected to server."));
        return;
    }
    // A line ends at the first CR, LF or NUL: text from elsewhere (a CTCP argument echoed
    // back, a nick) can never smuggle a second command into the stream.
    qsizetype n = 0;
    while (n < Text.size() && Text[n] != '\r' && Text[n] != '\n' && Text[n] != '\0')
        ++n;
    const QByteArrayView line = Text.first(n);
    QByteArray wire;
    wire.reserve(n + 2);
    wire.append(line.data(), n);
    wire.append("\r\n", 2);
    m_transport->write(wire);
    if (OnSend) {
        wire.chop(2);
        OnSend(this, wire);
    }
}

void TIdIRC::SendPrivmsg(QByteArrayView Target, QByteArrayView Text)
{
    SendLine(cat({"PRIVMSG ", Target, " :", Text}));
}

void TIdIRC::SendNotice(QByteArrayView Target, QByteArrayView Text)
{
    SendLine(cat({"NOTICE ", Target, " :", Text}));
}

void TIdIRC::SendAction(QByteArrayView Target, QByteArrayView Text)
{
    SendCtcpQuery(Target, "ACTION", Text);
}

void TIdIRC::SendCtcpQuery(QByteArrayView Target, QByteArrayView Command, QByteArrayView Args)
{
    SendPrivmsg(Target, cat({QByteArrayView("\x01", 1), Command.toByteArray().toUpper(), " ", Args,
                             QByteArrayView("\x01", 1)}));
}

void TIdIRC::SendCtcpReply(QByteArrayView Target, QByteArrayView Command, QByteArrayView Args)
{
    SendNotice(Target, cat({QByteArrayView("\x01", 1), Command, " ", Args, QByteArrayView("\x01", 1)}));
}

void TIdIRC::SendJoin(QByteArrayView Channel, QByteArrayView Key)
{
    if (Key.isEmpty())
        SendLine(cat({"JOIN ", Channel}));
    else
        SendLine(cat({"JOIN ", Channel, " ", Key}));
}

void TIdIRC::SendPart(QByteArrayView Channel, QByteArrayView Reason)
{
    if (Reason.isEmpty())
        SendLine(cat({"PART ", Channel}));
    else
        SendLine(cat({"PART ", Channel, " :", Reason}));
}

void TIdIRC::SendKick(QByteArrayView Channel, QByteArrayView Nick, QByteArrayView Reason)
{
    SendLine(cat({"KICK ", Channel, " ", Nick, " :", Reason}));
}

void TIdIRC::SendQuit(QByteArrayView Reason)
{
    SendLine(cat({"QUIT :", Reason}));
}

void TIdIRC::SendMode(QByteArrayView Target, QByteArrayView Modes, QByteArrayView Params)
{
    if (Params.isEmpty())
        SendLine(cat({"MODE ", Target, " ", Modes}));
    else
        SendLine(cat({"MODE ", Target, " ", Modes, " ", Params}));
}

} // namespace kivo::irc

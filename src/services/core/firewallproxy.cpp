#include "services/core/firewallproxy.h"

#include "base/delimitedtext.h"
#include "irc/proxyhandshake.h"
#include "settings/settings.h"

#include <QTcpSocket>
#include <QTimer>

#include <optional>

namespace kivo::services {

namespace {

const QString tag = QStringLiteral("[firewall]: ");

} // namespace

irc::ProxyEndpoint proxyFromSettings(const settings &s)
{
    irc::ProxyEndpoint p;
    p.type = s.proxy_type == 1   ? irc::ProxyEndpoint::Socks5
             : s.proxy_type == 2 ? irc::ProxyEndpoint::Http
                                 : irc::ProxyEndpoint::Socks4;
    p.host = s.proxy_host.trimmed();
    p.port = s.proxy_port > 0 && s.proxy_port <= 65535 ? quint16(s.proxy_port) : 0;
    // SOCKS 4 sends an empty user id, as the protocol's first form did.
    if (p.type != irc::ProxyEndpoint::Socks4) {
        p.user = s.proxy_user;
        p.password = s.proxy_password;
    }
    return p;
}

// One local client: the line protocol, the proxy's handshake, then the relay.
class FirewallProxySession : public QObject
{
public:
    FirewallProxySession(FirewallProxy &owner, QTcpSocket *local)
        : QObject(&owner), m_owner(owner), m_local(local)
    {
        local->setParent(this);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { timedOut(); });
        connect(local, &QTcpSocket::readyRead, this, [this] { localData(); });
        connect(local, &QTcpSocket::bytesWritten, this, [this] { upstreamData(); });
        connect(local, &QTcpSocket::disconnected, this, [this] { finish(); });
        local->write("PROXY_ENG: READY..\r\n");
        m_timer.start(m_owner.LineTimeoutMs);
    }

    void finish()
    {
        if (m_ended)
            return;
        m_ended = true;
        m_timer.stop();
        m_owner.WriteLine(tag + QStringLiteral("done"));
        closeSockets();
    }

    void closeSockets()
    {
        m_ended = true;
        m_timer.stop();
        if (m_upstream) {
            m_upstream->disconnect(this);
            m_upstream->abort();
        }
        m_local->disconnect(this);
        m_local->flush();
        m_local->disconnectFromHost();
        m_owner.SessionEnded(this);
        deleteLater();
    }

private:
    enum class Phase { Lines, Connecting, Handshake, Relaying };

    void timedOut()
    {
        if (m_phase == Phase::Connecting || m_phase == Phase::Handshake)
            return failConnect(QStringLiteral("the firewall did not answer in time"));
        m_owner.WriteLine(QStringLiteral("[firewall exception]: ") +
                          (m_phase == Phase::Lines ? QStringLiteral("no request in time")
                                                   : QStringLiteral("no traffic in time")));
        finish();
    }

    void localData()
    {
        if (m_ended)
            return;
        if (m_phase == Phase::Relaying) {
            relay(*m_local, *m_upstream);
            return;
        }
        if (m_phase != Phase::Lines) {
            // Bytes for the destination before the tunnel is up wait, within bounds.
            m_early += m_local->read(FirewallProxy::kMaxPending + 1 - m_early.size());
            if (m_early.size() > FirewallProxy::kMaxPending)
                finish();
            return;
        }
        while (!m_ended && m_phase == Phase::Lines) {
            m_buffer += m_local->read(FirewallProxy::kMaxLineBytes + 1 - m_buffer.size());
            const qsizetype end = m_buffer.indexOf('\n');
            if (end < 0) {
                if (m_buffer.size() > FirewallProxy::kMaxLineBytes) {
                    m_owner.WriteLine(QStringLiteral("[firewall exception]: request line too long"));
                    finish();
                }
                return;
            }
            QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            m_timer.start(m_owner.LineTimeoutMs);
            handleLine(QString::fromUtf8(line));
        }
        // What followed CONNECT in the same piece is for the destination.
        if (!m_ended && m_phase != Phase::Lines && !m_buffer.isEmpty()) {
            m_early += std::exchange(m_buffer, QByteArray());
            localData();
        }
    }

    void handleLine(const QString &line)
    {
        const QStringList items = splitDelimited(line, u',', u'"');
        const QString word = items.value(0).toUpper();
        if (word == u"HOST") {
            m_host = items.value(1);
        } else if (word == u"PORT") {
            bool ok = false;
            const uint port = items.value(1).toUInt(&ok);
            m_port = ok && port <= 65535 ? quint16(port) : 0;
        } else if (word == u"QUIT") {
            finish();
        } else if (word == u"CONNECT") {
            connectFirewall();
        }
    }

    void connectFirewall()
    {
        m_local->write("PROXY_ENG: CONNECT: " + m_host.toUtf8() + ':' + QByteArray::number(m_port) + "\r\n");
        const irc::ProxyEndpoint proxy = proxyFromSettings(m_owner.Record());
        if (m_host.isEmpty() || m_port == 0)
            return failConnect(QStringLiteral("no destination host or port"));
        if (proxy.host.isEmpty() || proxy.port == 0)
            return failConnect(QStringLiteral("no firewall host or port in the settings"));
        m_handshake.emplace(proxy, m_host, m_port);
        m_phase = Phase::Connecting;
        m_timer.start(m_owner.ConnectTimeoutMs);
        m_upstream = new QTcpSocket(this);
        connect(m_upstream, &QTcpSocket::connected, this, [this] { upstreamConnected(); });
        connect(m_upstream, &QTcpSocket::readyRead, this, [this] { upstreamData(); });
        connect(m_upstream, &QTcpSocket::bytesWritten, this, [this] { localData(); });
        connect(m_upstream, &QTcpSocket::disconnected, this, [this] { upstreamClosed(); });
        connect(m_upstream, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (error != QAbstractSocket::RemoteHostClosedError)
                upstreamFailed(m_upstream->errorString());
        });
        m_upstream->connectToHost(proxy.host, proxy.port);
    }

    void upstreamConnected()
    {
        // Names go to the firewall unresolved; a literal address is its own answer.
        const QHostAddress literal(m_host);
        m_owner.WriteLine(
            tag + QStringLiteral("host ") + m_host + QStringLiteral(" -> IP(") +
            (literal.isNull() ? QStringLiteral("resolved by the firewall") : literal.toString()) + u')');
        const irc::ProxyHandshake::Step step = m_handshake->start();
        if (step.state == irc::ProxyHandshake::State::Failed)
            return failConnect(step.error);
        m_phase = Phase::Handshake;
        m_upstream->write(step.send);
    }

    void upstreamData()
    {
        if (m_ended || !m_upstream)
            return;
        if (m_phase == Phase::Relaying) {
            relay(*m_upstream, *m_local);
            return;
        }
        if (m_phase != Phase::Handshake)
            return;
        const irc::ProxyHandshake::Step step = m_handshake->feed(m_upstream->readAll());
        if (!step.send.isEmpty())
            m_upstream->write(step.send);
        if (step.state == irc::ProxyHandshake::State::Failed)
            return failConnect(step.error);
        if (step.state != irc::ProxyHandshake::State::Done)
            return;
        m_phase = Phase::Relaying;
        m_timer.start(m_owner.IdleTimeoutMs);
        if (!step.rest.isEmpty())
            m_local->write(step.rest);
        if (!m_early.isEmpty())
            m_upstream->write(std::exchange(m_early, QByteArray()));
        relay(*m_local, *m_upstream);
        relay(*m_upstream, *m_local);
    }

    // Moves what `from` has to `to`, as far as `to` takes it: a side that reads nothing
    // holds the other back instead of filling memory.
    void relay(QTcpSocket &from, QTcpSocket &to)
    {
        if (m_ended)
            return;
        m_timer.start(m_owner.IdleTimeoutMs);
        const qint64 room = FirewallProxy::kMaxPending - to.bytesToWrite();
        if (room <= 0 || from.bytesAvailable() == 0)
            return;
        to.write(from.read(room));
    }

    void upstreamClosed()
    {
        if (m_ended)
            return;
        if (m_phase != Phase::Relaying)
            return failConnect(QStringLiteral("the firewall closed the connection"));
        relay(*m_upstream, *m_local);
        finish();
    }

    void upstreamFailed(const QString &error)
    {
        if (m_ended)
            return;
        if (m_phase == Phase::Relaying) {
            m_owner.WriteLine(QStringLiteral("[firewall exception]: ") + error);
            finish();
            return;
        }
        failConnect(error);
    }

    void failConnect(const QString &reason)
    {
        if (m_ended)
            return;
        m_local->write("PROXY_ENG: CONNECT FAIL:\r\n");
        m_owner.WriteLine(tag + QStringLiteral("failed to connect"));
        m_owner.WriteLine(QStringLiteral("[firewall exception]: ") + reason);
        closeSockets();
    }

    FirewallProxy &m_owner;
    QTcpSocket *m_local;
    QTcpSocket *m_upstream = nullptr;
    QTimer m_timer;
    QByteArray m_buffer;
    QByteArray m_early;
    QString m_host;
    quint16 m_port = 0;
    std::optional<irc::ProxyHandshake> m_handshake;
    Phase m_phase = Phase::Lines;
    bool m_ended = false;
};

FirewallProxy::FirewallProxy(const settings &record, std::function<void(const QString &)> writeLine,
                             QObject *parent)
    : QObject(parent), m_record(record), m_writeLine(std::move(writeLine))
{
    connect(&m_server, &QTcpServer::newConnection, this, &FirewallProxy::accept);
}

FirewallProxy::~FirewallProxy()
{
    const QList<FirewallProxySession *> sessions = m_sessions;
    m_sessions.clear();
    for (FirewallProxySession *session : sessions)
        delete session;
}

bool FirewallProxy::Start(quint16 port, const QHostAddress &address)
{
    Stop();
    if (!address.isLoopback()) {
        m_error = QAbstractSocket::UnsupportedSocketOperationError;
        return false;
    }
    if (m_server.listen(address, port))
        return true;
    m_error = m_server.serverError();
    return false;
}

void FirewallProxy::Stop()
{
    m_server.close();
    const QList<FirewallProxySession *> sessions = m_sessions;
    for (FirewallProxySession *session : sessions)
        session->closeSockets();
}

void FirewallProxy::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        const QHostAddress peer = socket->peerAddress();
        const bool local = peer.isLoopback();
        if (!local || m_sessions.size() >= kMaxSessions) {
            m_writeLine(tag + QStringLiteral("refused a request from ") + peer.toString() +
                        (local ? QStringLiteral(": too many requests at once.")
                               : QStringLiteral(": not a program on this computer.")));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_writeLine(tag + QStringLiteral("incoming request."));
        m_sessions.append(new FirewallProxySession(*this, socket));
    }
}

} // namespace kivo::services

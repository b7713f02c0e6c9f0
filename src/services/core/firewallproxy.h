#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>

namespace kivo {
struct settings;
}

namespace kivo::irc {
struct ProxyEndpoint;
}

namespace kivo::services {

class FirewallProxySession;

// The proxy the settings name (proxy_type, proxy_host, proxy_port; the user and password for
// SOCKS 5 and HTTP, while SOCKS 4 sends an empty user id).
irc::ProxyEndpoint proxyFromSettings(const settings &s);

// The "firewall" proxy: a local service with a line protocol that lets a program on this
// computer name a destination and have it reached through the configured proxy (proxy_type,
// proxy_host, proxy_port, proxy_user, proxy_password).
//
//   service: "PROXY_ENG: READY.."
//   client:  HOST name | PORT number | CONNECT | QUIT   (one per line, LF; word and argument
//            as delimited list text, commas and blanks separating; other words are ignored)
//   service: "PROXY_ENG: CONNECT: " host ":" port, then either the proxy's tunnel, relayed in
//            both directions, or "PROXY_ENG: CONNECT FAIL:" and the end.
//
// The handshake with the proxy matches its type (SOCKS 4, 4a for names; SOCKS 5 with no login
// or a user and password; HTTP CONNECT) and its answer is checked before anything is relayed.
// Names go to the proxy unresolved.
//
// It listens on loopback only and serves no peer that is not on loopback: it would otherwise
// relay for anyone. Every wait has a time-out: LineTimeoutMs for each line before CONNECT,
// ConnectTimeoutMs for the proxy's connection and answer, IdleTimeoutMs without traffic
// while relaying. Output for a side that reads nothing is bounded (kMaxPending). Console lines
// carry "[firewall]: " (and "[firewall exception]: " for errors). User-interface thread only.
class FirewallProxy : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 16100;
    static constexpr qsizetype kMaxLineBytes = 1024;
    static constexpr qint64 kMaxPending = 1024 * 1024;
    static constexpr int kMaxSessions = 32;

    FirewallProxy(const settings &record, std::function<void(const QString &)> writeLine,
                  QObject *parent = nullptr);
    ~FirewallProxy() override;

    // Listens on `address` (loopback only: anything else is refused) and `port`.
    bool Start(quint16 port = kDefaultPort, const QHostAddress &address = QHostAddress::LocalHost);
    void Stop();
    bool IsActive() const { return m_server.isListening(); }
    quint16 Port() const { return m_server.serverPort(); }
    QAbstractSocket::SocketError Error() const { return m_error; }

    int LineTimeoutMs = 60 * 1000;
    int ConnectTimeoutMs = 30 * 1000;
    int IdleTimeoutMs = 10 * 60 * 1000;

    // ---- for the sessions ----
    const settings &Record() const { return m_record; }
    void WriteLine(const QString &line) const { m_writeLine(line); }
    void SessionEnded(FirewallProxySession *session) { m_sessions.removeOne(session); }

private:
    void accept();

    const settings &m_record;
    std::function<void(const QString &)> m_writeLine;
    QTcpServer m_server;
    QList<FirewallProxySession *> m_sessions;
    QAbstractSocket::SocketError m_error = QAbstractSocket::UnknownSocketError;
};

} // namespace kivo::services

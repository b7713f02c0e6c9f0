#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <memory>

namespace kivo {
struct settings;
}

namespace kivo::services {

// The ident server (RFC 1413): an IRC server asks which user owns the connection between
// its port and the client's, and the answer is
//   <server port>, <client port> : USERID : <IDENTD_OS> : <IDENTD_username>
// but only for a live IRC connection of this client with that pair of ports whose far end is
// the asking address (Owns); every other pair gets "... : ERROR : NO-USER", ports that are no
// numbers in 1..65535 "... : ERROR : INVALID-PORT". A user name that is not ASCII is sent as
// UTF-8 and says so (", UTF-8" after the system name).
//
// One query per connection, one line of at most kMaxQueryBytes that must arrive within
// QueryTimeoutMs; at most kMaxConnections at a time. User-interface thread only.
class IdentServer : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype kMaxQueryBytes = 1000;
    static constexpr int kMaxConnections = 16;

    IdentServer(const settings &record, QObject *parent = nullptr);
    ~IdentServer() override;

    // Whether the client has a live IRC connection from local port `clientPort` to
    // `peer`:`serverPort`. Unset: it has none.
    std::function<bool(const QHostAddress &peer, quint16 serverPort, quint16 clientPort)> Owns;

    // Listens on `address`:`port` (IDENTD_port when negative; every interface unless told).
    // False on failure.
    bool Start(const QHostAddress &address = QHostAddress::Any, int port = -1);
    void Stop();
    bool IsActive() const { return m_server.isListening(); }
    quint16 Port() const { return m_server.serverPort(); }
    QAbstractSocket::SocketError Error() const { return m_error; }

    int QueryTimeoutMs = 30 * 1000;

    // The reply line (without CR LF) to one query line from `peer`.
    QByteArray Reply(const QByteArray &query, const QHostAddress &peer) const;

private:
    void accept();

    const settings &m_record;
    QTcpServer m_server;
    QAbstractSocket::SocketError m_error = QAbstractSocket::UnknownSocketError;
    int m_open = 0;
};

} // namespace kivo::services

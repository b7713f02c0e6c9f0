#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

namespace kivo::test {

// A recording relay on 127.0.0.1: every connection to port() is passed on to the target,
// and the bytes of both directions are kept, so a test sees exactly what a server received.
class TcpTap
{
public:
    TcpTap(const QHostAddress &targetAddress, quint16 targetPort);
    ~TcpTap();
    TcpTap(const TcpTap &) = delete;
    TcpTap &operator=(const TcpTap &) = delete;

    quint16 port() const { return m_server.serverPort(); }
    // What the clients sent (towards the target) and what they were sent, all connections.
    const QByteArray &sent() const { return m_sent; }
    const QByteArray &received() const { return m_received; }

private:
    struct Pair
    {
        std::unique_ptr<QTcpSocket> client;
        std::unique_ptr<QTcpSocket> upstream;
        QByteArray pending; // client bytes waiting for the upstream connection
    };
    void accept();

    QTcpServer m_server;
    QHostAddress m_targetAddress;
    quint16 m_targetPort;
    std::vector<std::unique_ptr<Pair>> m_pairs;
    QByteArray m_sent;
    QByteArray m_received;
};

} // namespace kivo::test

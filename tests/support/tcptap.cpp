#include "support/tcptap.h"

namespace kivo::test {

TcpTap::TcpTap(const QHostAddress &targetAddress, quint16 targetPort)
    : m_targetAddress(targetAddress), m_targetPort(targetPort)
{
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] { accept(); });
    m_server.listen(QHostAddress::LocalHost, 0);
}

TcpTap::~TcpTap()
{
    for (auto &pair : m_pairs) {
        pair->client->disconnect();
        pair->upstream->disconnect();
    }
}

void TcpTap::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto pair = std::make_unique<Pair>();
        Pair *p = pair.get();
        p->client.reset(socket);
        socket->setParent(nullptr);
        p->upstream = std::make_unique<QTcpSocket>();
        QObject::connect(p->client.get(), &QTcpSocket::readyRead, [this, p] {
            const QByteArray bytes = p->client->readAll();
            m_sent += bytes;
            if (p->upstream->state() == QAbstractSocket::ConnectedState)
                p->upstream->write(bytes);
            else
                p->pending += bytes;
        });
        QObject::connect(p->upstream.get(), &QTcpSocket::connected, [p] {
            p->upstream->write(p->pending);
            p->pending.clear();
        });
        QObject::connect(p->upstream.get(), &QTcpSocket::readyRead, [this, p] {
            const QByteArray bytes = p->upstream->readAll();
            m_received += bytes;
            p->client->write(bytes);
        });
        QObject::connect(p->client.get(), &QTcpSocket::disconnected,
                         [p] { p->upstream->disconnectFromHost(); });
        QObject::connect(p->upstream.get(), &QTcpSocket::disconnected,
                         [p] { p->client->disconnectFromHost(); });
        p->upstream->connectToHost(m_targetAddress, m_targetPort);
        m_pairs.push_back(std::move(pair));
    }
}

} // namespace kivo::test

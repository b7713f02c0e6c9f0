#include "app/core/instanceserver.h"

#include "app/core/instancename.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <algorithm>

namespace kivo {

QByteArray InstanceArgumentFraming::Encode(const QString &argument)
{
    QByteArray bytes = argument.toUtf8();
    // An argument cannot hold a zero byte: it ends the argument, as it ends a C string.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    bytes.append('\0');
    return bytes;
}

QList<QByteArray> InstanceArgumentFraming::Feed(QByteArrayView bytes)
{
    QList<QByteArray> complete;
    for (char c : bytes) {
        if (c == '\0') {
            complete.append(m_partial);
            m_partial.clear();
        } else if (m_partial.size() < maxBytes) {
            m_partial.append(c);
        }
    }
    return complete;
}

// One sending instance: the argument being received and the complete ones waiting to run.
struct InstanceServer::Connection
{
    QLocalSocket *socket = nullptr;
    InstanceArgumentFraming framing;
    std::deque<QByteArray> complete;
};

InstanceServer::InstanceServer(QObject *parent) : QObject(parent) {}

InstanceServer::~InstanceServer()
{
    for (auto &connection : m_connections) {
        connection->socket->disconnect(this);
        connection->socket->abort();
    }
}

bool InstanceServer::Listen(const QString &name)
{
    m_name = name;
    // With access options the server is made beside the name and moved over it, which would
    // silently take the name from a live instance: ask first whether one answers there.
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(1000))
            return false;
    }
    // Nobody answers: whatever is there was left by an instance that is gone.
    QLocalServer::removeServer(name);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name))
        return false;
    connect(m_server.get(), &QLocalServer::newConnection, this, &InstanceServer::accept);
    return true;
}

bool InstanceServer::IsListening() const
{
    return m_server && m_server->isListening();
}

QString InstanceServer::DecodeArgument(const QByteArray &bytes)
{
    QByteArray cut = bytes.left(maxArgumentBytes);
    // Drop a multi-byte sequence that the cut left incomplete.
    int lead = int(cut.size()) - 1;
    int continuation = 0;
    while (lead >= 0 && (uchar(cut[lead]) & 0xC0) == 0x80 && continuation < 3) {
        --lead;
        ++continuation;
    }
    if (lead >= 0) {
        const uchar c = uchar(cut[lead]);
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (length > 1 && continuation + 1 < length)
            cut.truncate(lead);
    }
    return QString::fromUtf8(cut);
}

void InstanceServer::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        Connection *raw = connection.get();
        m_connections.push_back(std::move(connection));
        connect(socket, &QLocalSocket::readyRead, this, [this, raw] { read(*raw); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
        read(*raw);
    }
}

void InstanceServer::read(Connection &connection)
{
    for (QByteArray &argument : connection.framing.Feed(connection.socket->readAll()))
        connection.complete.push_back(std::move(argument));
    runPending();
}

void InstanceServer::runPending()
{
    // A command may wait in a dialog, which runs the event loop and may bring more arguments:
    // those wait here until the running one has returned.
    if (m_running)
        return;
    m_running = true;
    for (bool ran = true; ran;) {
        ran = false;
        for (auto &connection : m_connections) {
            if (connection->complete.empty())
                continue;
            const QByteArray argument = connection->complete.front();
            connection->complete.pop_front();
            QLocalSocket *socket = connection->socket;
            if (RunCommand)
                RunCommand(DecodeArgument(argument));
            // The connection may have gone while the command ran.
            const bool alive = std::any_of(m_connections.begin(), m_connections.end(),
                                           [socket](const auto &c) { return c->socket == socket; });
            if (alive && socket->state() == QLocalSocket::ConnectedState) {
                socket->write(&acknowledgement, 1);
                socket->flush();
            }
            ran = true;
            break;
        }
    }
    m_running = false;
}

void InstanceServer::drop(QLocalSocket *socket)
{
    auto it = std::find_if(m_connections.begin(), m_connections.end(),
                           [socket](const auto &c) { return c->socket == socket; });
    if (it == m_connections.end())
        return;
    // Arguments of a sender that has gone are not run: it can no longer learn that they ran.
    m_connections.erase(it);
    socket->deleteLater();
}

} // namespace kivo

#include "support/loopbackwebserver.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace kivo::test {

namespace {

// The size of a request whose header ends at `headerEnd` (the blank line), body included.
qsizetype requestSize(const QByteArray &request, qsizetype headerEnd)
{
    const QByteArray lengthKey = "content-length:";
    // Header names ignore case, so the header is lowered to match the lower-case key.
    const QByteArray header = request.left(headerEnd).toLower();
    const qsizetype at = header.indexOf(lengthKey);
    qsizetype length = 0;
    if (at >= 0) {
        const qsizetype start = at + lengthKey.size();
        const qsizetype end = header.indexOf("\r\n", start);
        // The header was cut before its blank line, so a last field has no line end and is read to
        // the end. A missing or unreadable length counts as 0.
        length = header.mid(start, end < 0 ? -1 : end - start).trimmed().toLongLong();
    }
    // The 4 is the blank line's "\r\n\r\n": a header ending at 100 with a length of 5 makes 109
    // bytes.
    return headerEnd + 4 + length;
}

} // namespace

LoopbackWebServer::LoopbackWebServer(QByteArray response) : m_response(std::move(response))
{
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            auto *server = new QTcpServer(m_context);
            server->listen(QHostAddress::LocalHost, 0);
            m_port = server->serverPort();
            QObject::connect(server, &QTcpServer::newConnection, server, [this, server] {
                QTcpSocket *socket = server->nextPendingConnection();
                // The request so far lives with its connection.
                auto *pending = new QByteArray;
                QObject::connect(socket, &QObject::destroyed, [pending] { delete pending; });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pending] {
                    *pending += socket->readAll();
                    const qsizetype headerEnd = pending->indexOf("\r\n\r\n");
                    if (headerEnd < 0 || pending->size() < requestSize(*pending, headerEnd))
                        return;
                    {
                        QMutexLocker lock(&m_mutex);
                        m_requests.append(*pending);
                    }
                    pending->clear();
                    socket->write(m_response);
                    socket->disconnectFromHost();
                });
            });
        },
        Qt::BlockingQueuedConnection);
}

LoopbackWebServer::~LoopbackWebServer()
{
    QMetaObject::invokeMethod(
        m_context, [this] { delete m_context; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QByteArrayList LoopbackWebServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

QByteArray LoopbackWebServer::okResponse(const QByteArray &body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

QString LoopbackWebServer::url(const char *path) const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(m_port) + QLatin1String(path);
}

} // namespace kivo::test

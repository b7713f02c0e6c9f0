#include "support/loopbackhttpsserver.h"
#include "support/selfsigned.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>

namespace kivo::test {

LoopbackHttpsServer::LoopbackHttpsServer() = default;

LoopbackHttpsServer::~LoopbackHttpsServer()
{
    close();
}

bool LoopbackHttpsServer::start()
{
    const SelfSigned made = MakeSelfSigned(m_dir.path(), QStringLiteral("127.0.0.1"),
                                           QStringLiteral("IP:127.0.0.1,DNS:localhost"));
    QFile keyFile(made.keyFile);
    if (!made.error.isEmpty() || !keyFile.open(QIODevice::ReadOnly)) {
        m_error = made.error.isEmpty() ? QStringLiteral("could not read what openssl made") : made.error;
        return false;
    }
    m_certificate = made.certificate;
    m_key = QSslKey(keyFile.readAll(), QSsl::Rsa);
    if (!listen(QHostAddress::LocalHost, 0)) {
        m_error = QTcpServer::errorString();
        return false;
    }
    return true;
}

QString LoopbackHttpsServer::url(const QString &path) const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(serverPort()) + path;
}

void LoopbackHttpsServer::redirect(const QByteArray &path, const QByteArray &location)
{
    Route r;
    r.status = "302 Found";
    r.headers = {"Location: " + location};
    route(path, r);
}

void LoopbackHttpsServer::release()
{
    const auto owed = std::exchange(m_owed, {});
    for (const auto &[socket, bytes] : owed) {
        socket->write(bytes);
        socket->disconnectFromHost();
    }
}

void LoopbackHttpsServer::incomingConnection(qintptr handle)
{
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { answer(socket); });
    socket->startServerEncryption();
}

void LoopbackHttpsServer::answer(QSslSocket *socket)
{
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n"))
        return;
    socket->setProperty("request", QByteArray());
    const QByteArray line = request.left(request.indexOf("\r\n"));
    const QByteArrayList parts = line.split(' ');
    const QByteArray path = parts.size() > 1 ? parts.at(1) : QByteArray();
    m_requested.append(path);
    const auto found = m_routes.constFind(path);
    Route r = found != m_routes.cend() ? found.value() : Route{"404 Not Found", {}, "not here", 0};
    QByteArray head = "HTTP/1.1 " + r.status +
                      "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(r.body.size()) +
                      "\r\n";
    for (const QByteArray &header : r.headers)
        head += header + "\r\n";
    head += "\r\n";
    const qsizetype now = r.body.size() - std::min(r.heldBack, r.body.size());
    socket->write(head + r.body.left(now));
    if (r.heldBack > 0)
        m_owed.append({socket, r.body.mid(now)});
    else
        socket->disconnectFromHost();
}

} // namespace kivo::test

#include "services/core/identserver.h"

#include "settings/settings.h"

#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

namespace kivo::services {

namespace {

// port -> blanks digits blanks; nothing unless it is a port number 1..65535.
std::optional<quint16> portNumber(QByteArrayView text)
{
    const QByteArray digits = text.trimmed().toByteArray();
    if (digits.isEmpty() || digits.size() > 5)
        return std::nullopt;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    const int n = digits.toInt();
    if (n < 1 || n > 65535)
        return std::nullopt;
    return quint16(n);
}

// A reply field from a setting: no line ends, NULs or colons (they would end the field).
QByteArray field(const QString &text, bool colonsAllowed)
{
    QByteArray out = text.trimmed().toUtf8();
    out.replace('\r', ' ').replace('\n', ' ').replace('\0', ' ');
    if (!colonsAllowed)
        out.replace(':', ' ').replace(',', ' ');
    return out.trimmed();
}

} // namespace

IdentServer::IdentServer(const settings &record, QObject *parent) : QObject(parent), m_record(record)
{
    connect(&m_server, &QTcpServer::newConnection, this, &IdentServer::accept);
}

IdentServer::~IdentServer() = default;

bool IdentServer::Start(const QHostAddress &address, int wanted)
{
    Stop();
    const int port = wanted < 0 ? m_record.IDENTD_port : wanted;
    if (port < 0 || port > 65535) {
        m_error = QAbstractSocket::UnsupportedSocketOperationError;
        return false;
    }
    if (m_server.listen(address, quint16(port)))
        return true;
    m_error = m_server.serverError();
    return false;
}

void IdentServer::Stop()
{
    m_server.close();
}

// query -> port "," port [CR] LF
QByteArray IdentServer::Reply(const QByteArray &query, const QHostAddress &peer) const
{
    QByteArray line = query;
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    const qsizetype comma = line.indexOf(',');
    const std::optional<quint16> serverPort =
        comma < 0 ? std::nullopt : portNumber(QByteArrayView(line).first(comma));
    const std::optional<quint16> clientPort =
        comma < 0 ? std::nullopt : portNumber(QByteArrayView(line).sliced(comma + 1));
    if (!serverPort || !clientPort) {
        // The pair as it was given, when it is short and printable; else as "0, 0".
        QByteArray pair = line.trimmed();
        const bool printable = std::all_of(pair.begin(), pair.end(), [](char c) {
            return (c >= '0' && c <= '9') || c == ',' || c == ' ' || c == '-' || c == '.';
        });
        if (!printable || pair.isEmpty() || pair.size() > 40)
            pair = "0, 0";
        return pair + " : ERROR : INVALID-PORT";
    }
    const QByteArray pair = QByteArray::number(*serverPort) + ", " + QByteArray::number(*clientPort);
    if (!Owns || !Owns(peer, *serverPort, *clientPort))
        return pair + " : ERROR : NO-USER";
    QByteArray os = field(m_record.IDENTD_OS, false);
    if (os.isEmpty())
        os = "UNIX";
    QByteArray user = field(m_record.IDENTD_username, true);
    if (user.isEmpty())
        return pair + " : ERROR : HIDDEN-USER";
    const bool ascii = std::all_of(user.begin(), user.end(), [](char c) { return uchar(c) < 0x80; });
    if (!ascii)
        os += " , UTF-8";
    return pair + " : USERID : " + os + " : " + user;
}

void IdentServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        if (m_open >= kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_open;
        auto *timer = new QTimer(socket);
        timer->setSingleShot(true);
        auto done = std::make_shared<bool>(false);
        auto buffer = std::make_shared<QByteArray>();
        // Ends the connection: the reply is handed over, then the socket goes (at the latest
        // when the timer fires once more).
        const auto finish = [this, socket, timer, done] {
            if (*done) {
                socket->abort();
                socket->deleteLater();
                return;
            }
            *done = true;
            --m_open;
            socket->disconnectFromHost();
            if (socket->state() == QAbstractSocket::UnconnectedState)
                socket->deleteLater();
            else
                timer->start(QueryTimeoutMs);
        };
        connect(timer, &QTimer::timeout, socket, finish);
        connect(socket, &QTcpSocket::disconnected, socket, [socket, finish, done] {
            if (*done)
                socket->deleteLater();
            else
                finish();
        });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, finish, done, buffer] {
            if (*done) {
                socket->readAll();
                return;
            }
            *buffer += socket->read(kMaxQueryBytes + 1 - buffer->size());
            const qsizetype end = buffer->indexOf('\n');
            if (end < 0 && buffer->size() <= kMaxQueryBytes)
                return;
            const QByteArray reply = end < 0 ? QByteArray("0, 0 : ERROR : UNKNOWN-ERROR")
                                             : Reply(buffer->left(end), socket->peerAddress());
            socket->write(reply + "\r\n");
            finish();
        });
        timer->start(QueryTimeoutMs);
    }
}

} // namespace kivo::services

#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QTcpSocket>

namespace kivo::test {

// A plain IRC client on a loopback socket, for a second user beside the client under test: it
// keeps every line it reads, answers PING, and sends lines as they are given.
class RawIrcClient
{
public:
    explicit RawIrcClient(quint16 port);

    void send(const QByteArray &line);
    bool saw(const QByteArray &part) const { return count(part) > 0; }
    qsizetype count(const QByteArray &part) const;
    // Waits (polling the event loop) until a line containing `part` was read.
    bool waitFor(const QByteArray &part, int timeoutMs = 10000) const;
    // Registered as `nick`, in `channel` when given.
    bool registerAs(const QByteArray &nick, const QByteArray &channel = {});

    QByteArrayList lines;

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
};

} // namespace kivo::test

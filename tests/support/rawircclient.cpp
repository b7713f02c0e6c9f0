/*
 * Runs a line-based IRC connection from the event loop: the readyRead handler cuts the incoming
 * stream into stored lines, and the wait functions poll those lines. Nothing here removes a stored
 * line, so a wait also succeeds on text that arrived before it was called.
 */
#include "support/rawircclient.h"

#include "support/wait.h"

#include <QHostAddress>

#include <algorithm>

namespace kivo::test {

RawIrcClient::RawIrcClient(quint16 port)
{
    QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] {
        m_buffer += m_socket.readAll();
        qsizetype end;
        // A read may end in the middle of a line; whatever follows the last newline stays in
        // m_buffer until more bytes arrive.
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            const QByteArray line = m_buffer.left(end).trimmed();
            m_buffer.remove(0, end + 1);
            lines << line;
            if (line.startsWith("PING "))
                send("PONG " + line.mid(5));
        }
    });
    m_socket.connectToHost(QHostAddress::LocalHost, port);
}

void RawIrcClient::send(const QByteArray &line)
{
    m_socket.write(line + "\r\n");
}

qsizetype RawIrcClient::count(const QByteArray &part) const
{
    return std::count_if(lines.begin(), lines.end(), [&](const QByteArray &l) { return l.contains(part); });
}

bool RawIrcClient::waitFor(const QByteArray &part, int timeoutMs) const
{
    return waitUntil([&] { return saw(part); }, timeoutMs);
}

bool RawIrcClient::registerAs(const QByteArray &nick, const QByteArray &channel)
{
    send("NICK " + nick);
    send("USER " + nick + " 0 * :" + nick);
    if (!waitFor(" 001 " + nick + " "))
        return false;
    if (channel.isEmpty())
        return true;
    send("JOIN " + channel);
    // 366 ends the names list sent after a join, so the member list has arrived by then.
    return waitFor(" 366 " + nick + " " + channel + " ");
}

} // namespace kivo::test

/*
 * Plays the network side in memory. open() leaves a request pending and accept() or refuse()
 * settles it once, since both return early when nothing is pending. Written bytes gather in
 * m_partial until CR LF completes a line for m_sent, while feed() reaches onData only when
 * connected. Both directions are also logged in m_log.
 */
#include "irc/support/fakeirctransport.h"

namespace kivo::test {

void FakeIrcTransport::open(const QString &host, quint16 port, const QString &bindAddress)
{
    openedHost = host;
    openedPort = port;
    openedBind = bindAddress;
    ++openCount;
    m_connected = false;
    m_pending = true;
    m_log += "-- open " + host.toUtf8() + ':' + QByteArray::number(port) + '\n';
    if (!manualAccept)
        accept();
}

void FakeIrcTransport::accept()
{
    if (!m_pending)
        return;
    // The flags are settled before the callback runs, so a handler that calls close() or open()
    // has the last word.
    m_pending = false;
    m_connected = true;
    if (onConnected)
        onConnected();
}

void FakeIrcTransport::refuse(const QString &error)
{
    if (!m_pending)
        return;
    m_pending = false;
    if (onConnectFailed)
        onConnectFailed(error);
}

void FakeIrcTransport::close()
{
    if (m_connected || m_pending)
        ++closeCount;
    m_connected = false;
    m_pending = false;
    m_log += "-- close\n";
}

void FakeIrcTransport::write(QByteArrayView data)
{
    // A write may end inside a line: "NICK a\r\nUS" yields "NICK a" and leaves "US" for the next
    // call.
    m_partial.append(data.data(), data.size());
    qsizetype end;
    while ((end = m_partial.indexOf("\r\n")) >= 0) {
        const QByteArray line = m_partial.left(end);
        m_partial.remove(0, end + 2);
        m_sent.append(line);
        m_log += ">> " + line + '\n';
    }
}

void FakeIrcTransport::feed(QByteArrayView line)
{
    // Logged even when feedRaw() then drops the line for want of a connection.
    m_log += "<< " + line.toByteArray() + '\n';
    feedRaw(QByteArray(line.toByteArray() + "\r\n"));
}

void FakeIrcTransport::feedRaw(QByteArrayView bytes)
{
    if (m_connected && onData)
        onData(bytes);
}

void FakeIrcTransport::peerClose(const QString &error)
{
    if (!m_connected)
        return;
    m_connected = false;
    m_log += "-- peer closed\n";
    if (onClosed)
        onClosed(error);
}

QByteArrayList FakeIrcTransport::takeSent()
{
    QByteArrayList out;
    out.swap(m_sent);
    return out;
}

} // namespace kivo::test

#include "irc/proxyhandshake.h"

#include <QHostAddress>

namespace kivo::irc {

namespace {

void appendPort(QByteArray &out, quint16 port)
{
    out.append(char(port >> 8));
    out.append(char(port & 0xff));
}

void appendIPv4(QByteArray &out, quint32 address)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((address >> shift) & 0xff));
}

// The status line of an HTTP answer as a printable text of bounded length.
QString printable(QByteArrayView line)
{
    QString out;
    for (char c : line.first(std::min<qsizetype>(line.size(), 120))) {
        const uchar u = uchar(c);
        out.append(u >= 0x20 && u < 0x7f ? QChar(char16_t(u)) : QChar(u'?'));
    }
    return out;
}

QString socks5ReplyText(uchar reply)
{
    switch (reply) {
    case 1:
        return QStringLiteral("The proxy failed to connect (general SOCKS server failure)");
    case 2:
        return QStringLiteral("The proxy's rules do not allow this connection");
    case 3:
        return QStringLiteral("Network unreachable (reported by the proxy)");
    case 4:
        return QStringLiteral("Host unreachable (reported by the proxy)");
    case 5:
        return QStringLiteral("Connection refused (reported by the proxy)");
    case 6:
        return QStringLiteral("Connection timed out (reported by the proxy)");
    case 7:
        return QStringLiteral("The proxy does not support connecting (SOCKS command not supported)");
    case 8:
        return QStringLiteral("The proxy does not support this kind of address");
    default:
        return QStringLiteral("The proxy refused the connection (SOCKS 5 reply ") + QString::number(reply) +
               u')';
    }
}

} // namespace

ProxyHandshake::ProxyHandshake(const ProxyEndpoint &proxy, const QString &host, quint16 port)
    : m_proxy(proxy), m_host(host), m_port(port)
{}

ProxyHandshake::Step ProxyHandshake::fail(const QString &error)
{
    m_state = State::Failed;
    m_phase = Phase::Over;
    m_buffer.clear();
    Step s;
    s.state = State::Failed;
    s.error = error;
    return s;
}

ProxyHandshake::Step ProxyHandshake::start()
{
    m_buffer.clear();
    m_state = State::Running;
    const QHostAddress literal(m_host);
    const bool isV4 = literal.protocol() == QAbstractSocket::IPv4Protocol;
    const bool isV6 = literal.protocol() == QAbstractSocket::IPv6Protocol;
    const QByteArray name = m_host.toUtf8();
    if (m_host.isEmpty())
        return fail(QStringLiteral("No destination host for the proxy"));
    Step s;
    switch (m_proxy.type) {
    case ProxyEndpoint::Socks4: {
        if (isV6)
            return fail(QStringLiteral("A SOCKS 4 proxy cannot connect to an IPv6 address"));
        if (name.contains('\0') || name.size() > 255)
            return fail(QStringLiteral("The host name is too long for the proxy"));
        s.send.append(char(4));
        s.send.append(char(1));
        appendPort(s.send, m_port);
        // SOCKS 4a: the address 0.0.0.1 says that the name follows the (empty) user id.
        appendIPv4(s.send, isV4 ? literal.toIPv4Address() : 1u);
        s.send.append('\0');
        if (!isV4) {
            s.send.append(name);
            s.send.append('\0');
        }
        m_phase = Phase::Socks4Reply;
        return s;
    }
    case ProxyEndpoint::Socks5: {
        if (!isV4 && !isV6 && (name.isEmpty() || name.size() > 255))
            return fail(QStringLiteral("The host name is too long for the proxy"));
        const QByteArray user = m_proxy.user.toUtf8();
        const QByteArray password = m_proxy.password.toUtf8();
        if (user.size() > 255 || password.size() > 255)
            return fail(QStringLiteral("The proxy user name or password is too long for SOCKS 5"));
        s.send.append(char(5));
        if (user.isEmpty()) {
            s.send.append(char(1));
            s.send.append(char(0));
        } else {
            s.send.append(char(2));
            s.send.append(char(0));
            s.send.append(char(2));
        }
        m_phase = Phase::Socks5Method;
        return s;
    }
    case ProxyEndpoint::Http: {
        if (name.contains('\r') || name.contains('\n') || name.contains(' '))
            return fail(QStringLiteral("The host name cannot be sent to the proxy"));
        const QByteArray authority = (isV6 ? '[' + name + ']' : name) + ':' + QByteArray::number(m_port);
        s.send = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
        if (!m_proxy.user.isEmpty()) {
            const QByteArray credentials = (m_proxy.user + u':' + m_proxy.password).toUtf8();
            s.send += "Proxy-Authorization: Basic " + credentials.toBase64() + "\r\n";
        }
        s.send += "\r\n";
        m_phase = Phase::HttpReply;
        return s;
    }
    }
    return fail(QStringLiteral("Unknown proxy type"));
}

ProxyHandshake::Step ProxyHandshake::socks5Request()
{
    Step s;
    s.send.append(char(5));
    s.send.append(char(1));
    s.send.append(char(0));
    const QHostAddress literal(m_host);
    if (literal.protocol() == QAbstractSocket::IPv4Protocol) {
        s.send.append(char(1));
        appendIPv4(s.send, literal.toIPv4Address());
    } else if (literal.protocol() == QAbstractSocket::IPv6Protocol) {
        s.send.append(char(4));
        const Q_IPV6ADDR v6 = literal.toIPv6Address();
        s.send.append(reinterpret_cast<const char *>(v6.c), 16);
    } else {
        const QByteArray name = m_host.toUtf8();
        s.send.append(char(3));
        s.send.append(char(name.size()));
        s.send.append(name);
    }
    appendPort(s.send, m_port);
    m_phase = Phase::Socks5Reply;
    return s;
}

ProxyHandshake::Step ProxyHandshake::feed(QByteArrayView bytes)
{
    if (m_state != State::Running)
        return fail(QStringLiteral("The proxy sent more than its answer"));
    m_buffer.append(bytes.data(), bytes.size());
    Step total;
    // One piece of input may hold several answers (the method choice and the reply).
    for (;;) {
        const Phase before = m_phase;
        Step s = step();
        total.send += s.send;
        if (s.state != State::Running) {
            s.send = total.send;
            return s;
        }
        if (m_phase == before)
            return total; // waiting for more bytes
    }
}

ProxyHandshake::Step ProxyHandshake::step()
{
    const auto u = [this](qsizetype i) { return uchar(m_buffer.at(i)); };
    const auto done = [this](qsizetype used) {
        m_state = State::Done;
        m_phase = Phase::Over;
        Step s;
        s.state = State::Done;
        s.rest = m_buffer.mid(used);
        m_buffer.clear();
        return s;
    };
    switch (m_phase) {
    case Phase::Socks4Reply:
        if (m_buffer.size() < 8)
            return {};
        if (u(0) != 0)
            return fail(QStringLiteral("The proxy's answer is not SOCKS 4"));
        if (u(1) == 90)
            return done(8);
        if (u(1) == 92 || u(1) == 93)
            return fail(QStringLiteral("The proxy refused the connection (it could not check the user "
                                       "with ident)"));
        return fail(QStringLiteral("The proxy refused the connection (SOCKS 4 request rejected or failed)"));
    case Phase::Socks5Method: {
        if (m_buffer.size() < 2)
            return {};
        if (u(0) != 5)
            return fail(QStringLiteral("The proxy's answer is not SOCKS 5"));
        const uchar method = u(1);
        m_buffer.remove(0, 2);
        if (method == 0)
            return socks5Request();
        if (method == 2 && !m_proxy.user.isEmpty()) {
            const QByteArray user = m_proxy.user.toUtf8();
            const QByteArray password = m_proxy.password.toUtf8();
            Step s;
            s.send.append(char(1));
            s.send.append(char(user.size()));
            s.send.append(user);
            s.send.append(char(password.size()));
            s.send.append(password);
            m_phase = Phase::Socks5Auth;
            return s;
        }
        if (m_proxy.user.isEmpty())
            return fail(QStringLiteral("The proxy asks for a user name and password"));
        return fail(QStringLiteral("The proxy accepts none of the offered ways to log in"));
    }
    case Phase::Socks5Auth:
        if (m_buffer.size() < 2)
            return {};
        if (u(1) != 0)
            return fail(QStringLiteral("The proxy refused the user name or password"));
        m_buffer.remove(0, 2);
        return socks5Request();
    case Phase::Socks5Reply: {
        if (m_buffer.size() < 5)
            return {};
        if (u(0) != 5)
            return fail(QStringLiteral("The proxy's answer is not SOCKS 5"));
        if (u(1) != 0)
            return fail(socks5ReplyText(u(1)));
        qsizetype length = 0;
        switch (u(3)) {
        case 1:
            length = 4 + 4 + 2;
            break;
        case 4:
            length = 4 + 16 + 2;
            break;
        case 3:
            length = 4 + 1 + u(4) + 2;
            break;
        default:
            return fail(QStringLiteral("The proxy's answer is not SOCKS 5"));
        }
        if (m_buffer.size() < length)
            return {};
        return done(length);
    }
    case Phase::HttpReply: {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_buffer.size() > kMaxHttpReply)
                return fail(QStringLiteral("The proxy's answer is too long"));
            return {};
        }
        if (end + 4 > kMaxHttpReply)
            return fail(QStringLiteral("The proxy's answer is too long"));
        const QByteArray status = m_buffer.left(m_buffer.indexOf("\r\n"));
        // "HTTP/1.x 200 reason"
        const QList<QByteArray> parts = status.split(' ');
        if (!status.startsWith("HTTP/1.") || parts.size() < 2)
            return fail(QStringLiteral("The proxy's answer is not HTTP"));
        if (parts[1] != "200")
            return fail(QStringLiteral("The proxy answered: ") + printable(status));
        return done(end + 4);
    }
    case Phase::Over:
        break;
    }
    return fail(QStringLiteral("The proxy sent more than its answer"));
}

} // namespace kivo::irc

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace kivo::irc {

// A proxy between the client and a destination, as the settings name it.
struct ProxyEndpoint
{
    enum Type { Socks4 = 0, Socks5 = 1, Http = 2 };
    Type type = Socks4;
    QString host;
    quint16 port = 0;
    QString user;     // SOCKS 5 and HTTP: sent when not empty
    QString password; // with the user
};

// The client side of a proxy's connect handshake, without a socket: start() gives the bytes to
// send first, feed() takes what the proxy answers and says what to send next and when the
// tunnel is up. The destination host is never resolved here: a name goes to the proxy as a
// name (SOCKS 4a, SOCKS 5 domain name, HTTP CONNECT), so a proxy such as Tor resolves it.
//
//   SOCKS 4:  VER=4 CMD=1 DSTPORT(2) DSTIP(4) USERID=empty NUL [HOST NUL when DSTIP=0.0.0.1]
//             reply VN=0 CD(1) PORT(2) IP(4); CD 90 granted
//   SOCKS 5:  VER=5 NMETHODS METHODS (0 none, 2 user/password when a user is set)
//             reply VER=5 METHOD; METHOD 2: VER=1 ULEN USER PLEN PASS, reply VER=1 STATUS=0
//             request VER=5 CMD=1 RSV=0 ATYP(1 IPv4, 3 name, 4 IPv6) ADDR PORT(2)
//             reply VER=5 REP RSV ATYP BNDADDR BNDPORT; REP 0 succeeded
//   HTTP:     "CONNECT host:port HTTP/1.1" Host [Proxy-Authorization: Basic] CRLF CRLF
//             reply "HTTP/1.x 200 ..." and header lines up to an empty line
//
// Answers are bounded: a reply longer than its form allows (an HTTP header past
// kMaxHttpReply bytes) fails the handshake.
class ProxyHandshake
{
public:
    static constexpr qsizetype kMaxHttpReply = 16 * 1024;

    enum class State { Running, Done, Failed };
    struct Step
    {
        State state = State::Running;
        QByteArray send; // bytes to send to the proxy now
        QByteArray rest; // Done: bytes past the proxy's answer (the destination's first bytes)
        QString error;   // Failed: why, as a connection error text
    };

    ProxyHandshake(const ProxyEndpoint &proxy, const QString &host, quint16 port);

    // The first bytes for the proxy. Failed when the request cannot be made (a user name or
    // a host name too long for the protocol, an IPv6 destination for SOCKS 4).
    Step start();
    // Bytes the proxy sent; more may follow in later calls.
    Step feed(QByteArrayView bytes);
    State state() const { return m_state; }

private:
    enum class Phase { Socks4Reply, Socks5Method, Socks5Auth, Socks5Reply, HttpReply, Over };
    Step fail(const QString &error);
    Step socks5Request();
    Step step();

    ProxyEndpoint m_proxy;
    QString m_host;
    quint16 m_port;
    Phase m_phase = Phase::Over;
    State m_state = State::Running;
    QByteArray m_buffer;
};

} // namespace kivo::irc

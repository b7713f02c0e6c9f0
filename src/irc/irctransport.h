#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSslCertificate>
#include <QSslError>
#include <QSslKey>
#include <QString>

#include <functional>

namespace kivo::irc {

// The byte stream under the engine: a TCP (or TLS) connection, or a fake in tests.
//
// The transport reports through the callbacks the engine sets; all of them run on the
// thread that owns the engine (the UI thread).
class IrcTransport
{
public:
    virtual ~IrcTransport();

    // Starts connecting; onConnected or onConnectFailed follows.
    virtual void open(const QString &host, quint16 port, const QString &bindAddress) = 0;
    // Closes the connection without reporting onClosed. What was written before still goes
    // out (a QUIT just before the close): the transport waits for it a short, bounded time.
    virtual void close() = 0;
    virtual bool isConnected() const = 0;
    virtual void write(QByteArrayView data) = 0;
    // The local end's address as text (what the registration's USER line carries).
    virtual QString localAddress() const = 0;
    // The peer's certificate of a TLS connection (null for plain connections).
    virtual QSslCertificate peerCertificate() const { return QSslCertificate(); }
    // The certificate (and its key) a TLS connection opened from now on shows the server; a
    // null certificate shows none. Plain connections ignore it.
    virtual void setClientCertificate(const QSslCertificate &certificate, const QSslKey &key)
    {
        (void)certificate;
        (void)key;
    }

    std::function<void()> onConnected;                         // ready to write (TLS: encrypted)
    std::function<void(const QString &error)> onConnectFailed; // the connection never came up
    std::function<void(QByteArrayView bytes)> onData;          // bytes received
    std::function<void(const QString &error)> onClosed;        // the peer closed, or a read error
    // TLS certificate problems. The handshake waits, without blocking anything, until `answer`
    // is called: true goes on with the connection anyway, false refuses it (onConnectFailed
    // follows). The answer may come at once or later from the event loop; an answer for a
    // connection that was closed or replaced meanwhile does nothing. Unassigned: refused.
    using SslAnswer = std::function<void(bool go)>;
    std::function<void(const QSslCertificate &peer, const QList<QSslError> &errors, SslAnswer answer)>
        onSslErrors;
};

} // namespace kivo::irc

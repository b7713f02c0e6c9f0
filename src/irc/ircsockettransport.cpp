#include "irc/ircsockettransport.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>

#include <utility>

#include <sys/socket.h>

namespace kivo::irc {

IrcSocketTransport::IrcSocketTransport(bool useTls, const std::optional<QSslConfiguration> &tls,
                                       QObject *parent)
    : QObject(parent), m_tls(useTls)
{
    // A plain connection never touches the TLS library (loading it costs megabytes).
    if (m_tls) {
        auto ssl = std::make_unique<QSslSocket>();
        m_ssl = ssl.get();
        if (tls)
            m_ssl->setSslConfiguration(*tls);
        // Certificate problems hold the handshake until the question about them is answered.
        m_ssl->setPauseMode(QAbstractSocket::PauseOnSslErrors);
        connect(m_ssl, &QSslSocket::encrypted, this, &IrcSocketTransport::onReady);
        connect(m_ssl, &QSslSocket::sslErrors, this, &IrcSocketTransport::onSslErrorsReported);
        m_socket = std::move(ssl);
    } else {
        m_socket = std::make_unique<QTcpSocket>();
    }
    connect(m_socket.get(), &QTcpSocket::connected, this, &IrcSocketTransport::onSocketConnected);
    m_socket->setReadBufferSize(kReadBufferSize);
    connect(m_socket.get(), &QTcpSocket::readyRead, this, &IrcSocketTransport::onReadyRead);
    connect(m_socket.get(), &QTcpSocket::disconnected, this, &IrcSocketTransport::onDisconnected);
    connect(m_socket.get(), &QTcpSocket::errorOccurred, this, &IrcSocketTransport::onError);
}

IrcSocketTransport::~IrcSocketTransport()
{
    close();
}

void IrcSocketTransport::open(const QString &host, quint16 port, const QString &bindAddress)
{
    ++m_attempt;
    m_closing = false;
    m_ready = false;
    m_handshake.reset();
    m_early.clear();
    m_proxied = false;
    m_host = host;
    if (!bindAddress.isEmpty())
        m_socket->bind(QHostAddress(bindAddress));
    if (m_proxy) {
        // The socket first talks to the proxy in the clear; TLS starts inside the tunnel.
        m_proxied = true;
        m_handshake.emplace(*m_proxy, host, port);
        m_socket->connectToHost(m_proxy->host, m_proxy->port);
        return;
    }
    if (m_ssl)
        m_ssl->connectToHostEncrypted(host, port);
    else
        m_socket->connectToHost(host, port);
}

void IrcSocketTransport::setClientCertificate(const QSslCertificate &certificate, const QSslKey &key)
{
    if (!m_ssl)
        return;
    m_ssl->setLocalCertificate(certificate);
    m_ssl->setPrivateKey(key);
}

void IrcSocketTransport::close()
{
    const bool wasReady = m_ready;
    ++m_attempt;
    m_closing = true;
    m_ready = false;
    if (wasReady)
        deliverWritten();
    m_socket->abort();
}

// Written bytes wait in the socket's buffer until the event loop runs again, and abort()
// drops them: a QUIT written just before the close would never leave. They are handed to
// the system first, waiting at most kDeliverTimeoutMs, so a peer that reads nothing cannot
// hold the caller. Signals raised meanwhile are ignored (m_closing is set).
void IrcSocketTransport::deliverWritten()
{
    const QDeadlineTimer deadline(kDeliverTimeoutMs);
    while (m_socket->state() == QAbstractSocket::ConnectedState &&
           m_socket->bytesToWrite() + (m_ssl ? m_ssl->encryptedBytesToWrite() : 0) > 0 &&
           !deadline.hasExpired()) {
        if (!m_socket->waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            break;
    }
    // Closing a socket with received bytes still unread makes the system reset the
    // connection rather than end it, and a reset can make the peer drop what it has not
    // read yet, the QUIT among it. Those bytes are of no use any more: read them away.
    const qintptr fd = m_socket->socketDescriptor();
    if (fd >= 0) {
        char sink[4096];
        for (int i = 0; i < 64 && ::recv(static_cast<int>(fd), sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
        }
    }
}

bool IrcSocketTransport::isConnected() const
{
    return m_ready && m_socket->state() == QAbstractSocket::ConnectedState;
}

void IrcSocketTransport::write(QByteArrayView data)
{
    m_socket->write(data.data(), data.size());
}

QString IrcSocketTransport::localAddress() const
{
    return m_socket->localAddress().toString();
}

QSslCertificate IrcSocketTransport::peerCertificate() const
{
    return m_ssl ? m_ssl->peerCertificate() : QSslCertificate();
}

void IrcSocketTransport::onSocketConnected()
{
    if (m_handshake) {
        const ProxyHandshake::Step step = m_handshake->start();
        if (step.state == ProxyHandshake::State::Failed)
            return proxyFailed(step.error);
        m_socket->write(step.send);
        return;
    }
    if (!m_ssl)
        onReady();
}

void IrcSocketTransport::proxyData()
{
    const ProxyHandshake::Step step = m_handshake->feed(m_socket->readAll());
    if (!step.send.isEmpty())
        m_socket->write(step.send);
    if (step.state == ProxyHandshake::State::Failed)
        return proxyFailed(step.error);
    if (step.state != ProxyHandshake::State::Done)
        return;
    m_handshake.reset();
    if (m_ssl) {
        // A TLS server says nothing before the client's hello: early bytes are not its own.
        if (!step.rest.isEmpty())
            return proxyFailed(QStringLiteral("The proxy sent more than its answer"));
        m_ssl->setPeerVerifyName(m_host);
        m_ssl->startClientEncryption();
        return;
    }
    m_early = step.rest;
    onReady();
}

void IrcSocketTransport::proxyFailed(const QString &error)
{
    m_handshake.reset();
    m_closing = true; // report once
    m_socket->abort();
    if (onConnectFailed)
        onConnectFailed(error);
}

void IrcSocketTransport::onReady()
{
    m_ready = true;
    if (onConnected)
        onConnected();
    // Bytes that came with the handshake are waiting already.
    if (m_ready && (m_socket->bytesAvailable() > 0 || !m_early.isEmpty()))
        onReadyRead();
}

void IrcSocketTransport::onReadyRead()
{
    if (m_handshake && !m_closing)
        return proxyData();
    if (!m_ready || m_closing)
        return;
    QByteArray bytes = m_socket->readAll();
    if (!m_early.isEmpty())
        bytes.prepend(std::exchange(m_early, QByteArray()));
    if (!bytes.isEmpty() && onData)
        onData(bytes);
}

void IrcSocketTransport::onDisconnected()
{
    if (m_closing)
        return;
    const bool wasReady = m_ready;
    m_ready = false;
    if (wasReady) {
        if (onClosed)
            onClosed(QStringLiteral("Connection closed by peer."));
    } else if (onConnectFailed) {
        onConnectFailed(m_handshake ? QStringLiteral("The proxy closed the connection")
                                    : m_socket->errorString());
    }
}

void IrcSocketTransport::onError(QAbstractSocket::SocketError error)
{
    if (m_closing)
        return;
    if (error == QAbstractSocket::RemoteHostClosedError &&
        m_socket->state() != QAbstractSocket::UnconnectedState)
        return; // disconnected() follows
    const QString text = m_socket->errorString();
    const bool wasReady = m_ready;
    m_closing = true; // report once
    m_ready = false;
    m_socket->abort();
    if (wasReady) {
        if (onClosed)
            onClosed(text);
    } else if (onConnectFailed) {
        onConnectFailed(text);
    }
}

void IrcSocketTransport::onSslErrorsReported(const QList<QSslError> &errors)
{
    // The socket pauses once this signal returns unless the errors were ignored. The answer
    // takes effect from the event loop, so it finds the socket paused however soon it comes:
    // resuming with the errors ignored goes on with the handshake, resuming without ends it
    // with the handshake's error (onConnectFailed).
    if (!m_ssl)
        return;
    const quint64 attempt = m_attempt;
    QPointer<IrcSocketTransport> self(this);
    const auto decide = [self, attempt, errors](bool go) {
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, attempt, errors, go] {
                if (!self || self->m_attempt != attempt || !self->m_ssl)
                    return;
                if (go)
                    self->m_ssl->ignoreSslErrors(errors);
                self->m_ssl->resume();
            },
            Qt::QueuedConnection);
    };
    if (onSslErrors)
        onSslErrors(m_ssl->peerCertificate(), errors, decide);
    else
        decide(false);
}

} // namespace kivo::irc

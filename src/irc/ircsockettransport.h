#pragma once

#include "irc/irctransport.h"
#include "irc/proxyhandshake.h"

#include <QObject>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

#include <memory>
#include <optional>

namespace kivo::irc {

// The real transport: a TCP socket, or a QSslSocket for TLS, driven by the event loop of the thread
// that owns it. Received bytes are handed to the engine from readyRead, so every line is
// handled on that thread in arrival order. A TLS handshake with certificate problems pauses
// (the socket's PauseOnSslErrors) until onSslErrors is answered.
class IrcSocketTransport : public QObject, public IrcTransport
{
    Q_OBJECT
public:
    // Without a TLS configuration the system's default one applies.
    explicit IrcSocketTransport(bool useTls, const std::optional<QSslConfiguration> &tls = std::nullopt,
                                QObject *parent = nullptr);
    ~IrcSocketTransport() override;

    // The longest close() waits for written bytes to leave.
    static constexpr int kDeliverTimeoutMs = 1000;
    // Bytes taken from the socket at a time. A server that floods the client waits in the
    // kernel's buffer (and TCP's window) instead of piling up in ours, and the event loop gets
    // a turn between two pieces.
    static constexpr qint64 kReadBufferSize = 64 * 1024;

    void open(const QString &host, quint16 port, const QString &bindAddress) override;
    // Hands what was written to the system (bounded by kDeliverTimeoutMs), then closes.
    void close() override;
    bool isConnected() const override;
    void write(QByteArrayView data) override;
    QString localAddress() const override;
    QSslCertificate peerCertificate() const override;
    void setClientCertificate(const QSslCertificate &certificate, const QSslKey &key) override;

    // Connections opened from now on go through this proxy (nothing: straight to the host).
    // The host's name goes to the proxy unresolved; TLS runs inside the tunnel, checked
    // against the host's name. Proxy failures are reported as any connect failure.
    void setProxy(std::optional<ProxyEndpoint> proxy) { m_proxy = std::move(proxy); }
    bool isProxied() const { return m_proxied; }
    // The socket's ends (for the ident server; those of the proxy connection when proxied).
    quint16 localPort() const { return m_socket->localPort(); }
    QHostAddress peerAddress() const { return m_socket->peerAddress(); }
    quint16 peerPort() const { return m_socket->peerPort(); }

private:
    void deliverWritten();
    void onReady();
    void onSocketConnected();
    void proxyData();
    void proxyFailed(const QString &error);
    void onReadyRead();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    void onSslErrorsReported(const QList<QSslError> &errors);

    std::unique_ptr<QTcpSocket> m_socket; // a QSslSocket for TLS
    QSslSocket *m_ssl = nullptr;          // the same socket when it is one
    bool m_tls;
    bool m_ready = false;   // connected (and encrypted when TLS)
    bool m_closing = false; // close() in progress: report nothing
    std::optional<ProxyEndpoint> m_proxy;
    std::optional<ProxyHandshake> m_handshake; // while the proxy's handshake runs
    QString m_host;                            // the destination (TLS checks its name)
    QByteArray m_early;                        // destination bytes that came with the proxy's answer
    bool m_proxied = false;
    quint64 m_attempt = 0; // counts open() and close(): an answer about an older attempt is stale
};

} // namespace kivo::irc

#pragma once

#include "irc/irctransport.h"

#include <QObject>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

#include <memory>
#include <optional>

namespace kivo::irc {

// The real transport: a TCP socket, or a QSslSocket for TLS, driven by the event loop of the thread
// that owns it. Received bytes are handed to the engine from readyRead, so every line is
// handled on that thread in arrival order.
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

private:
    void deliverWritten();
    void onReady();
    void onReadyRead();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    void onSslErrorsReported(const QList<QSslError> &errors);

    std::unique_ptr<QTcpSocket> m_socket; // a QSslSocket for TLS
    QSslSocket *m_ssl = nullptr;          // the same socket when it is one
    bool m_tls;
    bool m_ready = false;   // connected (and encrypted when TLS)
    bool m_closing = false; // close() in progress: report nothing
};

} // namespace kivo::irc

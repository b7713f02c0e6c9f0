#pragma once

#include "irc/irctransport.h"

#include <memory>

namespace kivo {
class ConversationLog;
}

namespace kivo::server {

// A connection whose log lines are with the system before the client answers: it hands the
// conversation logs to the system (ConversationLog::Flush) before every write and after
// every chunk of received bytes has been handled. So when a PONG (or any other line) leaves,
// every line logged before it is in its file, and a kill of the process right after loses
// none of them. Everything else is the wrapped transport's.
class LogFlushingTransport : public irc::IrcTransport
{
public:
    // `log` must outlive this transport.
    LogFlushingTransport(std::unique_ptr<irc::IrcTransport> inner, ConversationLog &log);
    ~LogFlushingTransport() override;

    void open(const QString &host, quint16 port, const QString &bindAddress) override;
    void close() override;
    bool isConnected() const override;
    void write(QByteArrayView data) override;
    QString localAddress() const override;
    QSslCertificate peerCertificate() const override;
    void setClientCertificate(const QSslCertificate &certificate, const QSslKey &key) override;

    irc::IrcTransport &Inner() { return *m_inner; }

private:
    std::unique_ptr<irc::IrcTransport> m_inner;
    ConversationLog &m_log;
};

} // namespace kivo::server

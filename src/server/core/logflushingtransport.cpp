#include "server/core/logflushingtransport.h"

#include "base/userlistchecks.h"

namespace kivo::server {

LogFlushingTransport::LogFlushingTransport(std::unique_ptr<irc::IrcTransport> inner, ConversationLog &log)
    : m_inner(std::move(inner)), m_log(log)
{
    // The engine sets this transport's callbacks after construction (and may change them):
    // each is looked up when the wrapped transport reports.
    m_inner->onConnected = [this] {
        if (onConnected)
            onConnected();
    };
    m_inner->onConnectFailed = [this](const QString &error) {
        if (onConnectFailed)
            onConnectFailed(error);
    };
    m_inner->onData = [this, logs = &m_log](QByteArrayView bytes) {
        // Handling the bytes may end this transport (a script closes the window): only the
        // log, which outlives it, is used afterwards, from a copy on the stack.
        ConversationLog *const log = logs;
        if (onData)
            onData(bytes);
        log->Flush();
    };
    m_inner->onClosed = [this](const QString &error) {
        if (onClosed)
            onClosed(error);
    };
    m_inner->onSslErrors = [this](const QSslCertificate &peer, const QList<QSslError> &errors,
                                  SslAnswer answer) {
        if (onSslErrors)
            onSslErrors(peer, errors, std::move(answer));
        else
            answer(false);
    };
}

LogFlushingTransport::~LogFlushingTransport()
{
    m_inner->onConnected = nullptr;
    m_inner->onConnectFailed = nullptr;
    m_inner->onData = nullptr;
    m_inner->onClosed = nullptr;
    m_inner->onSslErrors = nullptr;
}

void LogFlushingTransport::open(const QString &host, quint16 port, const QString &bindAddress)
{
    m_inner->open(host, port, bindAddress);
}

void LogFlushingTransport::close()
{
    m_log.Flush();
    m_inner->close();
}

bool LogFlushingTransport::isConnected() const
{
    return m_inner->isConnected();
}

void LogFlushingTransport::write(QByteArrayView data)
{
    m_log.Flush();
    m_inner->write(data);
}

QString LogFlushingTransport::localAddress() const
{
    return m_inner->localAddress();
}

QSslCertificate LogFlushingTransport::peerCertificate() const
{
    return m_inner->peerCertificate();
}

void LogFlushingTransport::setClientCertificate(const QSslCertificate &certificate, const QSslKey &key)
{
    m_inner->setClientCertificate(certificate, key);
}

} // namespace kivo::server

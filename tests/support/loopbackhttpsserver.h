#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>

class QSslSocket;

namespace kivo::test {

// An HTTPS server on 127.0.0.1 (a free port) for tests of downloads, on the test's own event
// loop. Its certificate is made with openssl when the server starts (CN and subjectAltName
// 127.0.0.1); a client trusts it by adding certificate() to its CA certificates. Each path
// answers with its route: a status with headers and a body. A route may hold back the end of
// its body (`heldBack` bytes) until release(), so a test sees a download half done.
class LoopbackHttpsServer : public QTcpServer
{
public:
    struct Route
    {
        QByteArray status = "200 OK";
        QByteArrayList headers; // "Name: value"
        QByteArray body;
        qsizetype heldBack = 0;
    };

    LoopbackHttpsServer();
    ~LoopbackHttpsServer() override;
    bool start();
    QString errorString() const { return m_error; }
    QSslCertificate certificate() const { return m_certificate; }

    // "https://127.0.0.1:<port>" + path.
    QString url(const QString &path) const;
    void route(const QByteArray &path, Route route) { m_routes.insert(path, std::move(route)); }
    // "302 Found" to `location`.
    void redirect(const QByteArray &path, const QByteArray &location);
    // Sends what every held-back answer still owes.
    void release();
    // The paths asked for, in order.
    QByteArrayList requested() const { return m_requested; }

protected:
    void incomingConnection(qintptr handle) override;

private:
    void answer(QSslSocket *socket);

    QTemporaryDir m_dir;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QString m_error;
    QHash<QByteArray, Route> m_routes;
    QByteArrayList m_requested;
    QList<QPair<QSslSocket *, QByteArray>> m_owed;
};

} // namespace kivo::test

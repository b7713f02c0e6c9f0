#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QMutex>
#include <QString>
#include <QThread>

namespace kivo::test {

// A web server on 127.0.0.1 (a free port) for tests of HTTP clients: it reads each request up to
// the end of its body (by Content-Length), keeps it in `requests`, answers with one fixed
// response and closes the connection. Served on a thread of its own, so a client that waits
// without running its event loop is answered too.
class LoopbackWebServer
{
public:
    // `response` is sent as it is: status line, headers and body.
    explicit LoopbackWebServer(QByteArray response);
    ~LoopbackWebServer();
    LoopbackWebServer(const LoopbackWebServer &) = delete;
    LoopbackWebServer &operator=(const LoopbackWebServer &) = delete;
    // A response "200 OK" carrying `body` as plain text.
    static QByteArray okResponse(const QByteArray &body);

    // "http://127.0.0.1:<port>" + path.
    QString url(const char *path) const;
    // Every complete request so far, oldest first.
    QByteArrayList requests() const;

private:
    const QByteArray m_response;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QByteArrayList m_requests;
    QThread m_thread;
    QObject *m_context = nullptr; // lives on m_thread, owns the server and its connections
};

} // namespace kivo::test

#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QTcpServer>

namespace kivo::test {

// A web server on 127.0.0.1 (a free port) for tests of HTTP clients: it reads each request up to
// the end of its body (by Content-Length), keeps it in `requests`, answers with one fixed
// response and closes the connection. Served by the event loop of the thread that made it.
class LoopbackWebServer
{
public:
    // `response` is sent as it is: status line, headers and body.
    explicit LoopbackWebServer(QByteArray response);
    // A response "200 OK" carrying `body` as plain text.
    static QByteArray okResponse(const QByteArray &body);

    // "http://127.0.0.1:<port>" + path.
    QString url(const char *path) const;
    // Every complete request so far, oldest first.
    QByteArrayList requests;

private:
    QTcpServer m_server;
    QByteArray m_response;
};

} // namespace kivo::test

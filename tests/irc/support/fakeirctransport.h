#pragma once

#include "irc/irctransport.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

namespace kivo::test {

// A socketless transport for the engine: the test plays the server. feed() hands the engine
// a line as if the server had sent it, sent() is what the engine wrote, and dump() shows
// both in order for failure messages.
class FakeIrcTransport : public kivo::irc::IrcTransport
{
public:
    // open() records the request; the connection comes up at once unless manualAccept.
    void open(const QString &host, quint16 port, const QString &bindAddress) override;
    void close() override;
    bool isConnected() const override { return m_connected; }
    void write(QByteArrayView data) override;
    QString localAddress() const override { return m_localAddress; }
    void setClientCertificate(const QSslCertificate &certificate, const QSslKey &) override
    {
        clientCertificate = certificate;
    }

    // The server side.
    void accept();                      // completes a pending open()
    void refuse(const QString &error);  // fails a pending open()
    void feed(QByteArrayView line);     // one line, CR LF added
    void feedRaw(QByteArrayView bytes); // bytes exactly as given
    void peerClose(const QString &error = QStringLiteral("Connection closed by peer."));

    // What the engine sent, one entry per line without CR LF; takeSent() also forgets them.
    QByteArrayList sent() const { return m_sent; }
    QByteArrayList takeSent();
    QByteArray dump() const { return m_log; }

    bool manualAccept = false;
    QString m_localAddress = QStringLiteral("192.0.2.10");
    QString openedHost;
    quint16 openedPort = 0;
    QString openedBind;
    int openCount = 0;
    bool ssl = false; // made for a TLS connection (set by whoever makes it)
    int closeCount = 0;
    QSslCertificate clientCertificate; // as the last open() had it

private:
    bool m_connected = false;
    bool m_pending = false;
    QByteArray m_partial;
    QByteArrayList m_sent;
    QByteArray m_log;
};

} // namespace kivo::test

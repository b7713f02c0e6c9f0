#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace kivo::test {

// A real ngircd on 127.0.0.1, started by a test and stopped with it.
//
// The configuration is written into a temporary folder (nothing from /etc is read), the
// server runs in the foreground (`ngircd -n`) on a free loopback port (127.0.0.1, and ::1
// when asked), and start() returns once the port accepts connections. With `tls` set, a self-signed
// certificate for 127.0.0.1 is made with openssl and a second port speaks TLS; tests trust it through
// certificate().
class NgircdServer
{
public:
    struct Options
    {
        QByteArray password; // server password ([Global] Password), empty for none
        bool tls = false;    // also listen with TLS on tlsPort()
        bool ipv6 = false;   // listen on ::1 as well as on 127.0.0.1 (same ports)
        QByteArray operName; // an [Operator] block when non-empty
        QByteArray operPassword;
        QByteArray serverName = "irc.kivo.test";
        // False: no penalty time ([Limits] MaxPenaltyTime = 0), so the server passes on a
        // client's burst of commands as fast as it comes instead of pacing it.
        bool penalties = true;
    };

    NgircdServer();
    ~NgircdServer();
    NgircdServer(const NgircdServer &) = delete;
    NgircdServer &operator=(const NgircdServer &) = delete;

    // Starts the server; on failure returns false and errorString() says why.
    bool start(const Options &options);
    bool start() { return start(Options{}); }
    void stop();
    // Ends the server at once (SIGKILL): its clients see their connections drop without a word.
    void kill();

    bool isRunning() const;
    quint16 port() const { return m_port; }
    quint16 tlsPort() const { return m_tlsPort; }
    QByteArray serverName() const { return m_options.serverName; }
    QSslCertificate certificate() const { return m_certificate; }
    QString errorString() const { return m_error; }
    QByteArray output() const; // what ngircd printed, for failure messages

    static bool isAvailable(); // ngircd (and openssl, for TLS) are installed
    // A loopback port that was free a moment ago (on ::1 too with `ipv6`), 0 when none.
    static quint16 freePort(bool ipv6 = false);

private:
    bool makeCertificate();
    bool writeConfig();
    bool waitUntilAccepting(const QHostAddress &address, quint16 port, int timeoutMs);
    bool acceptingEverywhere();

    Options m_options;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
    QSslCertificate m_certificate;
    QString m_error;
};

} // namespace kivo::test

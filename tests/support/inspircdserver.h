#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace kivo::test {

// A real InspIRCd 3 on 127.0.0.1 with the IRCv3 modules of its package, started by a test and
// ended with it.
//
// The configuration is written into a temporary folder; the server runs in the foreground
// (--nofork --nopid) on a free loopback port, resolves no host names and looks up no idents,
// and start() returns once the port accepts connections. InspIRCd leaves a core file when it
// is terminated, so it runs without core files and is ended with SIGKILL.
class InspircdServer
{
public:
    struct Options
    {
        QByteArray serverName = "irc.kivo.test";
        QByteArray operName = "root"; // an operator who may use CHGHOST
        QByteArray operPassword = "rootpw";
        QByteArray extraConfig; // further tags, appended to the configuration
        // Also listen with TLS on tlsPort() (a self-signed certificate for 127.0.0.1 made with
        // openssl); with stsDuration set, plain connections are offered that port as an STS
        // policy, and TLS connections to the name "localhost" (InspIRCd reads the name from
        // the TLS handshake) a policy of that many seconds.
        bool tls = false;
        QByteArray stsDuration;
    };

    InspircdServer();
    ~InspircdServer();
    InspircdServer(const InspircdServer &) = delete;
    InspircdServer &operator=(const InspircdServer &) = delete;

    bool start(const Options &options);
    bool start() { return start(Options{}); }
    void stop(); // SIGKILL
    bool isRunning() const;

    quint16 port() const { return m_port; }
    quint16 tlsPort() const { return m_tlsPort; }
    QSslCertificate certificate() const { return m_certificate; } // of the TLS port
    QByteArray serverName() const { return m_options.serverName; }
    QString errorString() const { return m_error; }
    QByteArray output() const;

    static bool isAvailable();

private:
    bool writeConfig();
    bool makeCertificate();

    Options m_options;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
    QSslCertificate m_certificate;
    QString m_error;
};

} // namespace kivo::test

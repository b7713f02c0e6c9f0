#include "support/ngircdserver.h"
#include "support/selfsigned.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <unistd.h>

namespace kivo::test {

namespace {
QString ngircdPath()
{
    QString p = QStandardPaths::findExecutable(QStringLiteral("ngircd"));
    // The sbin folder is often not on an ordinary user's PATH, so it is tried separately.
    if (p.isEmpty())
        p = QStandardPaths::findExecutable(QStringLiteral("ngircd"), {QStringLiteral("/usr/sbin")});
    return p;
}
} // namespace

NgircdServer::NgircdServer() = default;

NgircdServer::~NgircdServer()
{
    stop();
}

bool NgircdServer::isAvailable()
{
    // openssl is required as well, because TLS servers get a certificate made on the spot.
    return !ngircdPath().isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty();
}

// Binding to port 0 lets the system choose a port. The probe is closed on return, so the number is
// only known to have been free a moment ago. 0 means that none was found.
quint16 NgircdServer::freePort(bool ipv6)
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    if (ipv6) {
        QTcpServer probe6;
        // Both address families must have the same number free, and the first probe still holds it
        // during this check.
        if (!probe6.listen(QHostAddress::LocalHostIPv6, probe.serverPort()))
            return 0;
    }
    return probe.serverPort();
}

bool NgircdServer::makeCertificate()
{
    const SelfSigned made = MakeSelfSigned(m_dir.path(), QStringLiteral("127.0.0.1"),
                                           QStringLiteral("IP:127.0.0.1,DNS:localhost"));
    m_error = made.error;
    m_certificate = made.certificate;
    return made.error.isEmpty();
}

bool NgircdServer::writeConfig()
{
    QByteArray conf;
    conf += "[Global]\n";
    conf += "Name = " + m_options.serverName + "\n";
    conf += "Info = Kivo test server\n";
    conf += m_options.ipv6 ? "Listen = 127.0.0.1,::1\n" : "Listen = 127.0.0.1\n";
    conf += "Ports = " + QByteArray::number(m_port) + "\n";
    conf += "MotdPhrase = Kivo test server\n";
    if (!m_options.password.isEmpty())
        conf += "Password = " + m_options.password + "\n";
    if (::geteuid() == 0)
        conf += "ServerUID = nobody\nServerGID = nogroup\n";
    conf += "[Limits]\n";
    conf += "MaxConnectionsIP = 0\nMaxJoins = 0\nMaxNickLength = 30\n";
    conf += "PingTimeout = 120\nPongTimeout = 60\n";
    if (!m_options.penalties)
        conf += "MaxPenaltyTime = 0\n";
    conf += "[Options]\n";
    conf += "PAM = no\nIdent = no\nDNS = no\n";
    conf += "IncludeDir = " + QFile::encodeName(m_dir.path()) + "/conf.d\n";
    if (m_options.tls) {
        conf += "[SSL]\n";
        conf += "CertFile = " + QFile::encodeName(m_dir.filePath(QStringLiteral("cert.pem"))) + "\n";
        conf += "KeyFile = " + QFile::encodeName(m_dir.filePath(QStringLiteral("key.pem"))) + "\n";
        conf += "Ports = " + QByteArray::number(m_tlsPort) + "\n";
    }
    if (!m_options.operName.isEmpty()) {
        conf += "[Operator]\n";
        conf += "Name = " + m_options.operName + "\n";
        conf += "Password = " + m_options.operPassword + "\n";
    }
    QFile f(m_dir.filePath(QStringLiteral("ngircd.conf")));
    if (!f.open(QIODevice::WriteOnly) || f.write(conf) != conf.size()) {
        m_error = QStringLiteral("could not write ngircd.conf");
        return false;
    }
    return true;
}

bool NgircdServer::waitUntilAccepting(const QHostAddress &address, quint16 port, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // A server that has already exited, for example because its port was taken, will never
        // accept, so there is no point in using up the deadline.
        if (m_process->state() == QProcess::NotRunning)
            return false;
        QTcpSocket probe;
        probe.connectToHost(address, port);
        if (probe.waitForConnected(200)) {
            // The probe only shows that the port accepts; it is dropped without registering.
            probe.abort();
            return true;
        }
        // The server is still starting; poll again shortly (bounded by the deadline).
        m_process->waitForFinished(20);
    }
    return false;
}

bool NgircdServer::start(const Options &options)
{
    // Ends a server left from an earlier start, so one object never runs two.
    stop();
    m_options = options;
    m_error.clear();
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString binary = ngircdPath();
    if (binary.isEmpty()) {
        m_error = QStringLiteral("ngircd is not installed");
        return false;
    }
    // Done before the loop, so one certificate serves all attempts.
    if (options.tls && !makeCertificate())
        return false;

    // A port found free can be taken by someone else before ngircd binds it: try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freePort(options.ipv6);
        m_tlsPort = options.tls ? freePort(options.ipv6) : 0;
        // The two ports are found by separate probes, and the second may be given the number just
        // released by the first. Such a pair uses up one attempt, and new ports are tried.
        if (m_port == 0 || m_port == m_tlsPort || (options.tls && m_tlsPort == 0)) {
            m_error = QStringLiteral("no free loopback port") +
                      (options.ipv6 ? QStringLiteral(" on both 127.0.0.1 and ::1") : QString());
            continue;
        }
        // Written again for each attempt because the ports are part of it.
        if (!writeConfig())
            return false;
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->start(binary, {QStringLiteral("-n"), QStringLiteral("-p"), QStringLiteral("-f"),
                                  m_dir.filePath(QStringLiteral("ngircd.conf"))});
        // A program that cannot be launched will not do better on another port, so this ends the
        // start instead of trying again.
        if (!m_process->waitForStarted(10000)) {
            m_error = QStringLiteral("ngircd did not start: ") + m_process->errorString();
            return false;
        }
        if (acceptingEverywhere())
            return true;
        // The output has to be read before stop(), which discards the process and its output with
        // it.
        m_error = QStringLiteral("ngircd did not accept connections: ") + QString::fromLocal8Bit(output());
        stop();
    }
    // Reached after five attempts; m_error still holds the reason for the last one.
    return false;
}

// Checks the plain port, and with TLS also the TLS port, on each address. Every probe has up to 15
// seconds, and the first failure ends the check.
bool NgircdServer::acceptingEverywhere()
{
    QList<QHostAddress> addresses{QHostAddress(QHostAddress::LocalHost)};
    if (m_options.ipv6)
        addresses << QHostAddress(QHostAddress::LocalHostIPv6);
    for (const QHostAddress &address : addresses) {
        if (!waitUntilAccepting(address, m_port, 15000))
            return false;
        if (m_options.tls && !waitUntilAccepting(address, m_tlsPort, 15000))
            return false;
    }
    return true;
}

QByteArray NgircdServer::output() const
{
    // Reading takes the text out of the process, so a second call returns only what was printed
    // since the first.
    return m_process ? m_process->readAll() : QByteArray();
}

bool NgircdServer::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

void NgircdServer::kill()
{
    if (!m_process)
        return;
    // Ends the server without giving it a chance to say goodbye, so clients see the connection
    // simply break.
    m_process->kill();
    m_process->waitForFinished(5000);
    m_process.reset();
}

void NgircdServer::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        // Asks politely first and forces the end only after five seconds, so a stuck server cannot
        // hold up the tests for long.
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

} // namespace kivo::test

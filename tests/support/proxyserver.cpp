#include "support/proxyserver.h"

#include "support/ngircdserver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpSocket>

#include <unistd.h>

namespace kivo::test {

ProxyServer::~ProxyServer()
{
    stop();
}

QString ProxyServer::programName(Kind kind)
{
    switch (kind) {
    case Microsocks:
        return QStringLiteral("microsocks");
    case Dante:
        return QStringLiteral("danted");
    case Tinyproxy:
        return QStringLiteral("tinyproxy");
    }
    return {};
}

bool ProxyServer::isAvailable(Kind kind)
{
    const QStringList paths{QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin"), QStringLiteral("/bin"),
                            QStringLiteral("/sbin")};
    return !QStandardPaths::findExecutable(programName(kind), paths).isEmpty();
}

QByteArray ProxyServer::output() const
{
    return m_process ? m_process->readAllStandardOutput() : QByteArray();
}

bool ProxyServer::start(const Options &options)
{
    stop();
    m_port = NgircdServer::freePort();
    if (m_port == 0 || !m_dir.isValid()) {
        m_error = QStringLiteral("no free port or temporary folder");
        return false;
    }
    const QString port = QString::number(m_port);
    QStringList arguments;
    const QString config = m_dir.filePath(QStringLiteral("proxy.conf"));
    QByteArray text;
    switch (options.kind) {
    case Microsocks:
        arguments << QStringLiteral("-i") << QStringLiteral("127.0.0.1") << QStringLiteral("-p") << port;
        if (!options.user.isEmpty())
            arguments << QStringLiteral("-u") << QString::fromUtf8(options.user) << QStringLiteral("-P")
                      << QString::fromUtf8(options.password);
        break;
    case Dante:
        text = "logoutput: stderr\ninternal: 127.0.0.1 port = " + port.toLatin1() +
               "\nexternal: 127.0.0.1\nsocksmethod: none\nclientmethod: none\n";
        if (::geteuid() == 0)
            text += "user.privileged: root\nuser.unprivileged: nobody\n";
        text += "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                "socks pass { from: 127.0.0.0/8 to: 127.0.0.0/8 protocol: tcp }\n";
        arguments << QStringLiteral("-f") << config << QStringLiteral("-N") << QStringLiteral("1");
        break;
    case Tinyproxy:
        text = "Port " + port.toLatin1() + "\nListen 127.0.0.1\nTimeout 60\nAllow 127.0.0.1\nMaxClients 20\n";
        for (quint16 p : options.connectPorts)
            text += "ConnectPort " + QByteArray::number(p) + "\n";
        arguments << QStringLiteral("-d") << QStringLiteral("-c") << config;
        break;
    }
    if (!text.isEmpty()) {
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            m_error = QStringLiteral("cannot write ") + config;
            return false;
        }
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    const QStringList paths{QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin")};
    m_process->start(QStandardPaths::findExecutable(programName(options.kind), paths), arguments);
    if (!m_process->waitForStarted(5000)) {
        m_error = programName(options.kind) + QStringLiteral(" does not start");
        return false;
    }
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (m_process->state() == QProcess::NotRunning)
            break;
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(200)) {
            probe.abort();
            return true;
        }
        m_process->waitForFinished(20);
    }
    m_error = programName(options.kind) + QStringLiteral(" does not listen: ") +
              QString::fromUtf8(m_process->readAll());
    return false;
}

void ProxyServer::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

} // namespace kivo::test

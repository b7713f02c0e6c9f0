#include "support/inspircdserver.h"
#include "support/selfsigned.h"

#include "support/ngircdserver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpSocket>

#include <sys/resource.h>
#include <unistd.h>

namespace kivo::test {

namespace {

QString inspircdPath()
{
    QString p = QStandardPaths::findExecutable(QStringLiteral("inspircd"));
    if (p.isEmpty())
        p = QStandardPaths::findExecutable(QStringLiteral("inspircd"), {QStringLiteral("/usr/sbin")});
    return p;
}

constexpr const char *kModules[] = {
    "cap",
    "ircv3",
    "ircv3_accounttag",
    "ircv3_batch",
    "ircv3_capnotify",
    "ircv3_chghost",
    "ircv3_ctctags",
    "ircv3_echomessage",
    "ircv3_invitenotify",
    "ircv3_labeledresponse",
    "ircv3_msgid",
    "ircv3_servertime",
    "namesx",
    "uhnames",
    "setname",
    "chghost",
    "monitor",
};

} // namespace

InspircdServer::InspircdServer() = default;

InspircdServer::~InspircdServer()
{
    stop();
}

bool InspircdServer::isAvailable()
{
    return !inspircdPath().isEmpty() && QFile::exists(QStringLiteral("/usr/lib/inspircd/modules/m_cap.so"));
}

bool InspircdServer::writeConfig()
{
    const QByteArray dir = QFile::encodeName(m_dir.path());
    QByteArray conf = "<config format=\"xml\">\n";
    conf += "<path configdir=\"" + dir + "\" datadir=\"" + dir + "\" logdir=\"" + dir +
            "\" moduledir=\"/usr/lib/inspircd/modules\">\n";
    conf += "<server name=\"" + m_options.serverName +
            "\" description=\"Kivo test server\" network=\"KivoNet\">\n";
    conf += "<admin name=\"Admin\" nick=\"admin\" email=\"admin@irc.kivo.test\">\n";
    conf += "<bind address=\"127.0.0.1\" port=\"" + QByteArray::number(m_port) + "\" type=\"clients\">\n";
    // Host names are never resolved; should anything ask, it asks loopback.
    conf += "<dns server=\"127.0.0.1\" timeout=\"1\">\n";
    conf += "<connect allow=\"*\" timeout=\"60\" flood=\"200\" threshold=\"100\" pingfreq=\"120\" "
            "sendq=\"1048576\" recvq=\"65536\" localmax=\"1000\" globalmax=\"1000\" limit=\"1000\" "
            "resolvehostnames=\"no\" useident=\"no\" maxchans=\"50\">\n";
    conf += "<class name=\"Admin\" commands=\"*\" privs=\"*\" usermodes=\"*\" chanmodes=\"*\">\n";
    conf += "<type name=\"NetAdmin\" classes=\"Admin\">\n";
    conf += "<oper name=\"" + m_options.operName + "\" password=\"" + m_options.operPassword +
            "\" host=\"*@*\" type=\"NetAdmin\">\n";
    conf += "<files motd=\"" + dir + "/motd.txt\">\n";
    conf += "<log method=\"file\" type=\"* -USERINPUT -USEROUTPUT\" level=\"default\" target=\"" + dir +
            "/ircd.log\">\n";
    for (const char *module : kModules)
        conf += "<module name=\"" + QByteArray(module) + "\">\n";
    if (m_options.tls) {
        conf += "<module name=\"ssl_gnutls\">\n";
        conf += "<sslprofile name=\"Clients\" provider=\"gnutls\" certfile=\"" + dir +
                "/cert.pem\" keyfile=\"" + dir + "/key.pem\" hash=\"sha256\" requestclientcert=\"yes\">\n";
        conf += "<bind address=\"127.0.0.1\" port=\"" + QByteArray::number(m_tlsPort) +
                "\" type=\"clients\" sslprofile=\"Clients\">\n";
        if (!m_options.stsDuration.isEmpty()) {
            conf += "<module name=\"ircv3_sts\">\n";
            conf += "<sts host=\"localhost\" port=\"" + QByteArray::number(m_tlsPort) + "\" duration=\"" +
                    m_options.stsDuration + "\">\n";
        }
    }
    conf += m_options.extraConfig;
    QFile motd(m_dir.filePath(QStringLiteral("motd.txt")));
    QFile f(m_dir.filePath(QStringLiteral("inspircd.conf")));
    if (!motd.open(QIODevice::WriteOnly) || motd.write("Kivo test server\n") < 0 ||
        !f.open(QIODevice::WriteOnly) || f.write(conf) != conf.size()) {
        m_error = QStringLiteral("could not write the configuration");
        return false;
    }
    return true;
}

bool InspircdServer::makeCertificate()
{
    const SelfSigned made =
        MakeSelfSigned(m_dir.path(), QStringLiteral("127.0.0.1"), QStringLiteral("IP:127.0.0.1"));
    m_error = made.error;
    m_certificate = made.certificate;
    return made.error.isEmpty();
}

bool InspircdServer::start(const Options &options)
{
    stop();
    m_options = options;
    m_error.clear();
    const QString binary = inspircdPath();
    if (binary.isEmpty() || !m_dir.isValid()) {
        m_error = QStringLiteral("inspircd is not installed, or no temporary folder");
        return false;
    }
    if (m_options.tls && !makeCertificate())
        return false;
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = NgircdServer::freePort();
        m_tlsPort = m_options.tls ? NgircdServer::freePort() : 0;
        if (m_port == 0 || (m_options.tls && (m_tlsPort == 0 || m_tlsPort == m_port)) || !writeConfig())
            continue;
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->setChildProcessModifier([] {
            const rlimit none{0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
        });
        QStringList args{QStringLiteral("--config=") + m_dir.filePath(QStringLiteral("inspircd.conf")),
                         QStringLiteral("--nofork"), QStringLiteral("--nopid")};
        if (::geteuid() == 0)
            args << QStringLiteral("--runasroot");
        m_process->start(binary, args);
        if (!m_process->waitForStarted(10000)) {
            m_error = QStringLiteral("inspircd did not start: ") + m_process->errorString();
            return false;
        }
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired() && m_process->state() == QProcess::Running) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, m_port);
            if (probe.waitForConnected(200)) {
                probe.abort();
                return true;
            }
            m_process->waitForFinished(20);
        }
        m_error = QStringLiteral("inspircd did not accept connections: ") + QString::fromLocal8Bit(output());
        stop();
    }
    return false;
}

QByteArray InspircdServer::output() const
{
    return m_process ? m_process->readAll() : QByteArray();
}

bool InspircdServer::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

void InspircdServer::stop()
{
    if (!m_process)
        return;
    m_process->kill();
    m_process->waitForFinished(5000);
    m_process.reset();
}

} // namespace kivo::test

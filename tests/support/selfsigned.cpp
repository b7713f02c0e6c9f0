#include "support/selfsigned.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace kivo::test {

SelfSigned MakeSelfSigned(const QString &folder, const QString &commonName, const QString &altNames)
{
    SelfSigned made;
    made.keyFile = QDir(folder).filePath(QStringLiteral("key.pem"));
    made.certFile = QDir(folder).filePath(QStringLiteral("cert.pem"));
    QStringList arguments{
        QStringLiteral("req"),      QStringLiteral("-x509"),  QStringLiteral("-newkey"),
        QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
        QStringLiteral("2"),        QStringLiteral("-subj"),  QStringLiteral("/CN=") + commonName};
    if (!altNames.isEmpty())
        arguments << QStringLiteral("-addext") << QStringLiteral("subjectAltName=") + altNames;
    arguments << QStringLiteral("-keyout") << made.keyFile << QStringLiteral("-out") << made.certFile;
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        made.error = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(openssl.readAll());
        return made;
    }
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(made.certFile);
    if (certificates.isEmpty())
        made.error = QStringLiteral("could not read the certificate openssl made");
    else
        made.certificate = certificates.first();
    return made;
}

QString MakeClientPem(const QString &folder, const QString &commonName)
{
    const SelfSigned made = MakeSelfSigned(folder, commonName);
    if (!made.error.isEmpty())
        return {};
    const QString pem = QDir(folder).filePath(QStringLiteral("client.pem"));
    QFile key(made.keyFile), cert(made.certFile), out(pem);
    if (!key.open(QIODevice::ReadOnly) || !cert.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return {};
    out.write(key.readAll() + cert.readAll());
    return pem;
}

} // namespace kivo::test

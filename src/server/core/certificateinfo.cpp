#include "server/core/certificateinfo.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QStringList>

namespace kivo::server {

namespace {

QString distinguishedName(const QSslCertificate &c, bool issuer)
{
    QStringList parts;
    const QList<QByteArray> attributes = issuer ? c.issuerInfoAttributes() : c.subjectInfoAttributes();
    for (const QByteArray &attribute : attributes) {
        const QStringList values = issuer ? c.issuerInfo(attribute) : c.subjectInfo(attribute);
        parts.append(QString::fromLatin1(attribute) + u'=' + values.join(u'+'));
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

CertificateInfo CertificateInfo::From(const QSslCertificate &certificate)
{
    CertificateInfo info;
    if (certificate.isNull())
        return info;
    info.issuer = distinguishedName(certificate, true);
    info.subject = distinguishedName(certificate, false);
    info.validFrom = certificate.effectiveDate();
    info.validUntil = certificate.expiryDate();
    const QByteArray hex = certificate.digest(QCryptographicHash::Sha256).toHex().toUpper();
    QStringList pairs;
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2)
        pairs.append(QString::fromLatin1(hex.mid(i, 2)));
    info.sha256Fingerprint = pairs.join(u':');
    return info;
}

QString CertificateInfo::PromptText() const
{
    const QLocale locale = QLocale::system();
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("You received a certificate!") + crlf + crlf + QStringLiteral("From: ") + issuer +
           crlf + QStringLiteral("Subject: ") + subject + QStringLiteral("Valid from: ") +
           locale.toString(validFrom.date(), QLocale::ShortFormat) + crlf + QStringLiteral("Valid until: ") +
           locale.toString(validUntil.date(), QLocale::ShortFormat) + crlf +
           QStringLiteral("Certificate fingerprint:") + crlf + sha256Fingerprint;
}

} // namespace kivo::server

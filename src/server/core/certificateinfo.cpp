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
    info.sha256Fingerprint = FingerprintText(certificate.digest(QCryptographicHash::Sha256));
    return info;
}

QString FingerprintText(const QByteArray &sha256)
{
    const QByteArray hex = sha256.toHex().toUpper();
    QStringList pairs;
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2)
        pairs.append(QString::fromLatin1(hex.mid(i, 2)));
    return pairs.join(u':');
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

namespace {

QStringList certificateNames(const QSslCertificate &c)
{
    QStringList names;
    const auto alternatives = c.subjectAlternativeNames();
    for (auto it = alternatives.cbegin(); it != alternatives.cend(); ++it) {
        if ((it.key() == QSsl::DnsEntry || it.key() == QSsl::IpAddressEntry) && !names.contains(it.value()))
            names.append(it.value());
    }
    if (names.isEmpty())
        names = c.subjectInfo(QSslCertificate::CommonName);
    return names;
}

} // namespace

CertificateQuestion CertificateQuestion::From(const QSslCertificate &peer, const QList<QSslError> &errors,
                                              const QString &host, quint16 port,
                                              const QByteArray &acceptedSha256)
{
    CertificateQuestion q;
    q.certificate = CertificateInfo::From(peer);
    q.host = host;
    q.port = port;
    q.names = certificateNames(peer);
    for (const QSslError &e : errors) {
        if (e.error() == QSslError::HostNameMismatch)
            q.hostMismatch = true;
        const QString text = e.errorString();
        if (!q.problems.contains(text))
            q.problems.append(text);
    }
    if (!acceptedSha256.isEmpty())
        q.acceptedFingerprint = FingerprintText(acceptedSha256);
    return q;
}

QString CertificateQuestion::PromptText() const
{
    const QString warnings = WarningText();
    return warnings.isEmpty() ? DetailText() : warnings + QStringLiteral("\r\n\r\n") + DetailText();
}

QString CertificateQuestion::WarningText() const
{
    const QString crlf = QStringLiteral("\r\n");
    QStringList warnings;
    if (changed()) {
        warnings << QStringLiteral("WARNING: the server's certificate CHANGED since you accepted one for ") +
                        host + u':' + QString::number(port) + u'.' + crlf +
                        QStringLiteral("Accepted before:") + crlf + acceptedFingerprint;
    }
    if (hostMismatch) {
        warnings << QStringLiteral("WARNING: this certificate is not made for ") + host +
                        QStringLiteral(" but for: ") +
                        (names.isEmpty() ? QStringLiteral("(no name)") : names.join(QStringLiteral(", "))) +
                        u'.' + crlf +
                        QStringLiteral(
                            "Another server may be posing as this one. Answer No unless you know why.");
    }
    return warnings.join(crlf + crlf);
}

QString CertificateQuestion::DetailText() const
{
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    if (!problems.isEmpty()) {
        text += QStringLiteral("The certificate is not trusted:") + crlf;
        for (const QString &p : problems)
            text += QStringLiteral("- ") + p + crlf;
        text += crlf;
    }
    text += certificate.PromptText() + crlf + crlf;
    text += QStringLiteral("Yes accepts it for ") + host + u':' + QString::number(port) +
            QStringLiteral(
                " and remembers it: later connections take it without asking while it stays the same.");
    return text;
}

} // namespace kivo::server

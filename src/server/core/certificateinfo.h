#pragma once

#include <QDateTime>
#include <QSslCertificate>
#include <QString>

namespace kivo::server {

// What the certificate prompt shows of a server's certificate.
struct CertificateInfo
{
    QString issuer; // "CN=..., O=..." in the certificate's order
    QString subject;
    QDateTime validFrom;
    QDateTime validUntil;
    QString sha256Fingerprint; // upper-case hex pairs separated by ":"

    static CertificateInfo From(const QSslCertificate &certificate);

    // The prompt's text: "You received a certificate!", issuer, subject, validity (short date
    // format of the system) and fingerprint, lines separated by CR LF.
    QString PromptText() const;
};

} // namespace kivo::server
